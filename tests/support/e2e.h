// End-to-end helpers: run the real vardolin binary in a temporary directory
// with a parameter file and answers on standard input.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// The banner every run of the program starts with.
inline const std::string banner =
    " *******************************************\n"
    "                VARDOLIN\n"
    "  Optics calculations for supported islands\n"
    "              January 1999\n"
    " *******************************************\n";

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "vardolin-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) std::abort();
    path_ = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline void write_file(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f << content;
}

inline std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline std::vector<std::string> read_lines(const fs::path& p) {
  std::vector<std::string> lines;
  std::ifstream f(p, std::ios::binary);
  std::string l;
  while (std::getline(f, l)) lines.push_back(l);
  return lines;
}

struct RunResult {
  int status = -1;         // exit status, or -1 when killed by a signal
  int signal = 0;          // the signal that ended the process, if one did
  bool timed_out = false;  // ended by the time limit
  std::string out;         // standard output
  std::string err;         // standard error
};

// Runs `program` (the vardolin binary by default) in `dir` with `input` on
// standard input. NO_STOP_MESSAGE is unset unless given in `env`; DISPLAY is
// removed unless given, so that plots fail fast unless a test asks for them.
// A positive `seconds` limits the run's time: the process is then ended by
// SIGALRM and the result says it timed out.
inline RunResult run(const fs::path& dir, const std::string& input,
                     const std::map<std::string, std::string>& env = {},
                     const std::string& program = VARDOLIN_BIN, unsigned seconds = 0) {
  const fs::path in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
  write_file(in, input);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    unsetenv("NO_STOP_MESSAGE");
    unsetenv("DISPLAY");
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    if (!freopen(in.c_str(), "r", stdin) || !freopen(out.c_str(), "w", stdout) ||
        !freopen(err.c_str(), "w", stderr))
      _exit(127);
    if (seconds > 0) alarm(seconds);  // kept across exec
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  RunResult r;
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  r.signal = WIFSIGNALED(ws) ? WTERMSIG(ws) : 0;
  r.timed_out = seconds > 0 && r.signal == SIGALRM;
  r.out = read_file(out);
  r.err = read_file(err);
  fs::remove(in);
  fs::remove(out);
  fs::remove(err);
  return r;
}

// The program under a pipe, in `dir` with the variables of `env` set: the
// test answers only after it has seen what it waits for, so that it can,
// say, edit the parameter file in between.
class Session {
 public:
  explicit Session(const fs::path& dir, const std::map<std::string, std::string>& env = {})
      : out_(dir / ".out") {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      alarm(120);
      if (chdir(dir.c_str()) != 0) _exit(127);
      dup2(fds[0], 0);
      close(fds[0]);
      close(fds[1]);
      const int o = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open((dir / ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, 1);
      dup2(e, 2);
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      execl(VARDOLIN_BIN, VARDOLIN_BIN, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[0]);
    in_ = fds[1];
  }
  ~Session() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // Waits until standard output holds `text` `n` times; false if the
  // program ended or 60 s passed first.
  bool wait_for(const std::string& text, std::size_t n) {
    for (int k = 0; k < 6000; ++k) {
      if (count(read_file(out_), text) >= n) return true;
      int ws;
      if (waitpid(pid_, &ws, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
        return count(read_file(out_), text) >= n;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void answer(const std::string& line) {
    if (write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::abort();
  }
  // Closes standard input, waits for the end; the exit status, -1 when the
  // program was ended by a signal.
  int finish() {
    close(in_);
    in_ = -1;
    if (pid_ > 0) {
      int ws = 0;
      waitpid(pid_, &ws, 0);
      status_ = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    pid_ = -1;
    return status_;
  }
  std::string out() const { return read_file(out_); }

 private:
  static std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
  }
  fs::path out_;
  pid_t pid_ = -1;
  int in_ = -1;
  int status_ = -1;
};

// The 31 lines of a parameter file: the program's defaults, with the data
// directory of the source tree. Index k holds file line k + 1.
inline std::array<std::string, 31> default_param_lines() {
  return {"'" VARDOLIN_DATA_DIR "'", "p", "1.5", "5.0", "0.7853981633974483", "island", "ag", "mgo",
          "ag", "none", "F", "8.8", "7.0", "1.0", "0.99", "square", "0.3922219", "19.245", "none",
          "constitutive", "DR", "F", "F", "30", "5", "none", "3.0", "results", "quadpack", "F",
          "experi"};
}

// Writes "Vardolin.inc" into dir from 31 lines, with line numbers (1-based)
// overridden by `changes`.
inline void write_params(const fs::path& dir, const std::map<int, std::string>& changes = {}) {
  auto lines = default_param_lines();
  for (const auto& [k, v] : changes) lines.at(k - 1) = v;
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  write_file(dir / "Vardolin.inc", s);
}

}  // namespace e2e

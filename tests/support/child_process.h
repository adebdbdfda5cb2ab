// Runs a piece of the program in a child process, for what only a whole
// process shows: how it ends (stop, finish, the error handler, a failed
// allocation), its exit status, and what has reached standard output,
// standard error and the files by then. Routines that merely raise an error
// are called in the test's own process instead (in_process.h).
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace child {

// The status of a child whose body returned: never one the program ends
// with, so that a stop or a normal end inside the body is told from it.
constexpr int returned = 99;

struct Result {
  int status = -1;  // exit status, -1 when ended by a signal
  std::string out;  // standard output
  std::string err;  // standard error
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Calls fn() in a child process with standard input read from `input`, in
// the working directory `dir` (the test's own when empty). NO_STOP_MESSAGE
// and DISPLAY are unset (the body sets them if it needs them). When fn
// returns, the child ends through the exit handlers with status `returned`.
template <class F>
Result run(F fn, const std::string& input = "", const std::filesystem::path& dir = {}) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vardolin-child-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) std::abort();
  const std::filesystem::path streams = buf.data();
  const auto in = streams / "in", out = streams / "out", err = streams / "err";
  {
    std::ofstream f(in, std::ios::binary);
    f << input;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(120);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    unsetenv("DISPLAY");
    unsetenv("NO_STOP_MESSAGE");
    if (!std::freopen(in.c_str(), "r", stdin) || !std::freopen(out.c_str(), "w", stdout) ||
        !std::freopen(err.c_str(), "w", stderr))
      _exit(127);
    fn();
    std::exit(returned);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  Result r;
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  std::error_code ec;
  std::filesystem::remove_all(streams, ec);
  return r;
}

}  // namespace child

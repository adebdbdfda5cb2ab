// Helpers of the runtime tests: an input unit over a text, and a child
// process that runs a piece of code with its standard streams captured.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "rt/io.h"

namespace rt_test {

// Lines of a text as an input unit.
class StringIn : public rt::InUnit {
 public:
  explicit StringIn(const std::string& text) {
    std::size_t b = 0;
    while (b < text.size()) {
      const std::size_t e = text.find('\n', b);
      if (e == std::string::npos) {
        lines_.push_back(text.substr(b));
        break;
      }
      lines_.push_back(text.substr(b, e - b));
      b = e + 1;
    }
  }
  bool next_line(std::string& line) override {
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }
  std::string name() const override { return "text"; }
  std::size_t lines_used() const { return next_; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void spit(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// A fresh temporary directory.
inline std::string temp_dir() {
  char tmpl[] = "/tmp/vardolin_rt_XXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? std::string(d) : std::string("/tmp");
}

struct ChildResult {
  int status = -1;       // exit status, or -1 when killed by a signal
  std::string out;       // standard output
  std::string err;       // standard error
};

// Runs `body` in a child process with standard input read from `input` and
// standard output and error captured. When `body` returns, the child ends
// with std::exit(`fallthrough_status`) (the exit handlers run).
inline ChildResult run_child(const std::function<void()>& body, const std::string& input = "",
                             int fallthrough_status = 0) {
  const std::string dir = temp_dir();
  const std::string in = dir + "/in", out = dir + "/out", err = dir + "/err";
  spit(in, input);
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(in.c_str(), "r", stdin) || !std::freopen(out.c_str(), "w", stdout) ||
        !std::freopen(err.c_str(), "w", stderr))
      _exit(120);
    body();
    std::exit(fallthrough_status);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  ChildResult r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::remove(err.c_str());
  rmdir(dir.c_str());
  return r;
}

}  // namespace rt_test

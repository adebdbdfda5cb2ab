// Runs a piece of the program in a child process inside a directory, with
// standard input from a text and standard output and error captured, so that
// routines that pause, stop or end the program can be checked from a test.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rt/io.h"

namespace child {

struct Result {
  int status = -1;  // exit status, -1 when killed by a signal
  std::string out;
  std::string err;
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Calls fn() in a child whose working directory is dir; the child ends with
// the program's normal end (status 0) when fn returns. No X display, and the
// stop notice is printed unless the test sets NO_STOP_MESSAGE itself.
template <class F>
Result run(const std::filesystem::path& dir, F fn, const std::string& input = "") {
  const auto in = dir / ".child_in", out = dir / ".child_out", err = dir / ".child_err";
  {
    std::ofstream f(in, std::ios::binary);
    f << input;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    unsetenv("DISPLAY");
    unsetenv("NO_STOP_MESSAGE");
    if (!std::freopen(in.c_str(), "r", stdin) || !std::freopen(out.c_str(), "w", stdout) ||
        !std::freopen(err.c_str(), "w", stderr))
      _exit(127);
    fn();
    rt::finish(0);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  Result r;
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

}  // namespace child

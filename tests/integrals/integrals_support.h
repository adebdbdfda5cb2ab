// Shared pieces of the island-integral tests: a parameter record with the
// derived island geometry, and a child process for code that writes
// "error_int.dat" or ends the program.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "e2e.h"
#include "model/model.h"
#include "rt/runtime.h"

namespace itest {

// The island of radii r_par, r_perp cut at the signed ratio t, as the
// parameter derivation leaves it; the quadrature settings at their defaults.
inline param_type island(double r_par, double r_perp, double t, int M, const char* method = "quadpack") {
  param_type p;
  p.radius_par = r_par;
  p.radius_perp = r_perp;
  p.radius_perp2 = r_perp;
  const bool oblate = r_perp < r_par;
  p.island_type = oblate ? "oblate" : "prolate";
  p.xi0 = oblate ? r_perp / std::sqrt(r_par * r_par - r_perp * r_perp)
                 : r_perp / std::sqrt(r_perp * r_perp - r_par * r_par);
  p.foci_distance = r_perp / p.xi0;
  p.truncation_height = t * r_perp;
  p.truncated_above = t >= 0;
  p.truncation = std::fabs(t);
  p.Mpole_order = M;
  p.integration = method;
  p.n_gauleg = 250;
  p.quad_limit = 30;
  p.quad_epsabs = 9.999999960041972e-13;
  p.quad_epsrel = 9.999999717180685e-10;
  return p;
}

struct child_result {
  int status = -1;  // exit status, -1 when killed by a signal
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs body() in a child process whose working directory is dir and whose
// standard output goes to a file; the child ends through the runtime's
// normal end (all files flushed and closed) with the status body() returns.
inline child_result in_child(const e2e::fs::path& dir, const std::function<int()>& body) {
  const auto out = dir / ".child_stdout", err = dir / ".child_stderr";
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || !std::freopen(out.c_str(), "w", stdout) ||
        !std::freopen(err.c_str(), "w", stderr))
      _exit(127);
    int status = 126;
    try {
      status = body();
    } catch (...) {
      _exit(126);
    }
    rt::finish(status);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  child_result r;
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  r.out = e2e::read_file(out);
  r.err = e2e::read_file(err);
  e2e::fs::remove(out);
  e2e::fs::remove(err);
  return r;
}

inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t k = text.find(what); k != std::string::npos; k = text.find(what, k + 1)) ++n;
  return n;
}

}  // namespace itest

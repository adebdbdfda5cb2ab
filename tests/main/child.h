// Helpers of the tests of the setup of a run (parameters, materials,
// storage): calls that may pause or stop the program run in a forked child
// with its own working directory, standard input, output and error; material
// tables written by hand.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e.h"
#include "record/param.h"
#include "rt/runtime.h"

namespace child {

namespace fs = std::filesystem;

struct Result {
  int status = -1;              // exit status, -1 when ended by a signal
  std::string out, err;         // standard output and error of the child
  std::vector<double> values;   // what the body handed back
};

// Runs `body` in a child process whose working directory is `dir` and whose
// standard input holds `input`. The body hands numbers back through its
// vector; a body that returns ends the child with status 0.
inline Result run(const fs::path& dir, const std::string& input,
                  const std::function<void(std::vector<double>&)>& body) {
  const fs::path in = dir / ".cin", out = dir / ".cout", err = dir / ".cerr", val = dir / ".cval";
  e2e::write_file(in, input);
  std::fflush(nullptr);
  rt::out().flush();
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(60);
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!std::freopen(in.c_str(), "r", stdin) || !std::freopen(out.c_str(), "w", stdout) ||
        !std::freopen(err.c_str(), "w", stderr))
      _exit(127);
    std::vector<double> values;
    body(values);
    if (std::FILE* f = std::fopen(val.c_str(), "wb")) {
      if (!values.empty()) std::fwrite(values.data(), sizeof(double), values.size(), f);
      std::fclose(f);
    }
    rt::finish(0);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  Result r;
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  r.out = e2e::read_file(out);
  r.err = e2e::read_file(err);
  const std::string raw = e2e::read_file(val);
  r.values.resize(raw.size() / sizeof(double));
  if (!r.values.empty()) std::memcpy(r.values.data(), raw.data(), r.values.size() * sizeof(double));
  for (const auto& p : {in, out, err, val}) fs::remove(p);
  return r;
}

// A dielectric table dir/name.nk: header "kind x1 x2 N", then one line of
// refractive index and extinction coefficient per record.
inline void write_table(const fs::path& dir, const std::string& name, int kind, const std::string& x1,
                        const std::string& x2, const std::vector<std::pair<double, double>>& nk,
                        int count = -1) {
  std::string s = std::to_string(kind) + " " + x1 + " " + x2 + " " +
                  std::to_string(count < 0 ? static_cast<int>(nk.size()) : count) + "\n";
  char line[80];
  for (const auto& [n, k] : nk) {
    std::snprintf(line, sizeof line, "%.17g %.17g\n", n, k);
    s += line;
  }
  e2e::write_file(dir / (name + ".nk"), s);
}

// A kind-1 table from x1 to x2 eV in `count` records with n and k linear in
// the energy: n = n0 + n1*E, k = k0 + k1*E.
inline void write_linear_table(const fs::path& dir, const std::string& name, double x1, double x2,
                               int count, double n0, double n1, double k0, double k1) {
  std::vector<std::pair<double, double>> nk;
  for (int j = 0; j < count; ++j) {
    const double e = x1 + j * (x2 - x1) / (count - 1);
    nk.emplace_back(n0 + n1 * e, k0 + k1 * e);
  }
  char a[40], b[40];
  std::snprintf(a, sizeof a, "%.17g", x1);
  std::snprintf(b, sizeof b, "%.17g", x2);
  write_table(dir, name, 1, a, b, nk);
}

// Hands back a complex array as pairs of doubles.
inline void put(std::vector<double>& v, const rt::FArray<cplx, 1>& a) {
  for (int i = a.lbound(0); i <= a.ubound(0); ++i) {
    v.push_back(a(i).real());
    v.push_back(a(i).imag());
  }
}

inline std::vector<cplx> complexes(const std::vector<double>& v, std::size_t from = 0) {
  std::vector<cplx> c;
  for (std::size_t i = from; i + 1 < v.size(); i += 2) c.emplace_back(v[i], v[i + 1]);
  return c;
}

inline rt::FArray<double, 1> grid(const std::vector<double>& e) {
  rt::FArray<double, 1> g({{{1, static_cast<int>(e.size())}}});
  for (std::size_t i = 0; i < e.size(); ++i) g(static_cast<int>(i) + 1) = e[i];
  return g;
}

}  // namespace child

// Shared set-up of the multipole tests: a parameter record and the model
// arrays of an island run with hand-filled tables, a working directory of
// its own, and values shared with a child process for the tests of what a
// whole process keeps (the fallback's precision).
#pragma once
#include <sys/mman.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "e2e.h"
#include "in_process.h"
#include "island_record.h"
#include "model/model.h"
#include "rt/runtime.h"
#include "setup/setup.h"

using vardolin::record::cplx;
using vardolin::record::int_X_type;
using vardolin::record::int_Z_type;
using vardolin::record::param_type;
using vardolin::record::set_default_values;
using vardolin::setup::set_normalisation;

namespace mpt {

constexpr double pi = std::numbers::pi;

// The residual tolerance of the solves, the program's default.
inline double default_solver_tol() {
  param_type p;
  set_default_values(p);
  return p.solver_tol;
}

// The normalisation table of the Legendre products (l, l' = 0..M, m = 0, 1)
// as a run makes it.
inline void fill_norm(rt::FArray<double, 3>& norm_ll, int M) {
  norm_ll.allocate({{{0, M}, {0, M}, {0, 1}}});
  param_type p;
  p.Mpole_order = M;
  set_normalisation(norm_ll, p);
}

// Gives `p` n photon energies from 1.5 eV in steps of 0.5 eV, with distinct
// island and substrate dielectric functions.
inline void set_distinct_grid(param_type& p, int n) {
  p.n_energy = n;
  p.energy.allocate({{{1, n}}});
  p.eps_island.allocate({{{1, n}}});
  p.eps_substrate.allocate({{{1, n}}});
  for (int i = 1; i <= n; ++i) {
    p.energy(i) = 1.5 + 0.5 * (i - 1);
    p.eps_island(i) = cplx(-10.0 + i, 0.5 * i);
    p.eps_substrate(i) = cplx(3.0 + 0.1 * i, 0.05 * i);
  }
}

// A parameter record for the multipole system alone, over the defaults: the
// system sees the island only through xi0, |t|, the side of the plane and the
// tables, so these are set freely here (no radii derive them), with n_energy
// photon energies of distinct dielectric functions.
inline param_type make_param(int M, double xi0, double t, bool above, int n_energy = 2) {
  param_type p;
  set_default_values(p);
  p.Mpole_order = M;
  p.xi0 = xi0;
  p.truncation = above ? t : -t;
  p.abs_truncation = t;
  p.truncated_above = above;
  p.island_type = "oblate";
  set_distinct_grid(p, n_energy);
  return p;
}

// Arbitrary but distinct table values (no structure the formulas could hide).
inline double synth(int a, int b, int c, int k) {
  return std::sin(1.0 + 0.37 * a + 0.91 * b + 1.3 * c + 0.53 * k) * (1.0 + 0.1 * k);
}

inline void fill_synthetic(rt::FArray<int_X_type, 3>& int_X, rt::FArray<int_Z_type, 2>& int_Z,
                           int M) {
  int_X.allocate({{{0, M}, {0, M}, {0, 1}}});
  int_Z.allocate({{{0, M}, {0, 1}}});
  for (int m = 0; m <= 1; ++m)
    for (int l = 0; l <= M; ++l) {
      for (int lp = 0; lp <= M; ++lp)
        int_X(l, lp, m) = {synth(l, lp, m, 0), synth(l, lp, m, 1), synth(l, lp, m, 2),
                           synth(l, lp, m, 3), synth(l, lp, m, 4)};
      int_Z(l, m) = {1.0 + synth(l, m, 7, 5) * 0.5, synth(l, m, 7, 6), 1.0 + synth(l, m, 7, 7) * 0.5,
                     synth(l, m, 7, 8)};
    }
}

// Makes a fresh temporary directory the working directory for its lifetime,
// so that logs written by in-process solves land there; every output
// connection is closed when it begins and ends.
class ScopedTempCwd {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  e2e::TempDir dir_;
  in_process::WorkingDir cwd_{dir_.path()};
};

// Complex values shared with a child process (results handed back).
class SharedValues {
 public:
  explicit SharedValues(std::size_t n) : n_(n) {
    void* p = mmap(nullptr, n * sizeof(cplx), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                   -1, 0);
    if (p == MAP_FAILED) std::abort();
    v_ = static_cast<cplx*>(p);
    for (std::size_t k = 0; k < n; ++k) v_[k] = cplx(0.0);
  }
  ~SharedValues() { munmap(v_, n_ * sizeof(cplx)); }
  SharedValues(const SharedValues&) = delete;
  SharedValues& operator=(const SharedValues&) = delete;
  cplx& operator[](std::size_t k) { return v_[k]; }
  cplx* data() { return v_; }

 private:
  std::size_t n_;
  cplx* v_;
};

inline std::string slurp(const std::filesystem::path& p) {
  std::string s;
  if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

inline std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> v;
  std::size_t p = 0;
  while (p < s.size()) {
    std::size_t q = s.find('\n', p);
    if (q == std::string::npos) q = s.size();
    v.push_back(s.substr(p, q - p));
    p = q + 1;
  }
  return v;
}

}  // namespace mpt

inline std::vector<std::string> e2e_lines(const std::filesystem::path& p) {
  return mpt::split_lines(mpt::slurp(p));
}

// Helpers of the tests of the setup of a run (parameters, materials,
// storage): material tables written by hand, energy grids and the values of
// a dielectric function. The routines run in the test's own process
// (in_process.h), in a working directory of their own.
#pragma once
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "e2e.h"
#include "in_process.h"
#include "record/param.h"
#include "rt/runtime.h"

using vardolin::record::cplx;

namespace tables {

namespace fs = std::filesystem;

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

// The values of a complex array in order.
inline std::vector<cplx> values(const rt::FArray<cplx, 1>& a) {
  std::vector<cplx> v;
  for (int i = a.lbound(0); i <= a.ubound(0); ++i) v.push_back(a(i));
  return v;
}

inline rt::FArray<double, 1> grid(const std::vector<double>& e) {
  rt::FArray<double, 1> g({{{1, static_cast<int>(e.size())}}});
  for (std::size_t i = 0; i < e.size(); ++i) g(static_cast<int>(i) + 1) = e[i];
  return g;
}

}  // namespace tables

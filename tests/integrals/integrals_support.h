// Shared pieces of the island-integral tests: a parameter record with the
// derived island geometry. The routines run in the test's own process
// (in_process.h), in a working directory of their own when they may write
// "error_int.dat".
#pragma once
#include <cmath>
#include <string>

#include "e2e.h"
#include "in_process.h"
#include "island_record.h"
#include "model/model.h"
#include "rt/runtime.h"

using vardolin::record::param_type;
using vardolin::record::parse_modes;

namespace itest {

// The island of radii r_par, r_perp cut at the signed ratio t, as the
// parameter derivation leaves it; the other settings at their defaults.
inline param_type island(double r_par, double r_perp, double t, int M, const char* method = "quadpack") {
  param_type p = island_record::island(r_par, r_perp, t);
  p.Mpole_order = M;
  p.integration = method;
  parse_modes(p);
  return p;
}

inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t k = text.find(what); k != std::string::npos; k = text.find(what, k + 1)) ++n;
  return n;
}

}  // namespace itest

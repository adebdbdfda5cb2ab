// Shared pieces of the island-integral tests: a parameter record with the
// derived island geometry. The routines run in the test's own process
// (in_process.h), in a working directory of their own when they may write
// "error_int.dat".
#pragma once
#include <cmath>
#include <string>

#include "e2e.h"
#include "in_process.h"
#include "model/model.h"
#include "rt/runtime.h"

namespace itest {

// The island of radii r_par, r_perp cut at the signed ratio t, as the
// parameter derivation leaves it; the quadrature settings at their defaults.
inline param_type island(double r_par, double r_perp, double t, int M, const char* method = "quadpack") {
  param_type p;
  p.radius_par = r_par;
  p.radius_perp = r_perp;
  const bool oblate = r_perp < r_par;
  p.island_type = oblate ? "oblate" : "prolate";
  p.xi0 = oblate ? r_perp / std::sqrt(r_par * r_par - r_perp * r_perp)
                 : r_perp / std::sqrt(r_perp * r_perp - r_par * r_par);
  p.foci_distance = r_perp / p.xi0;
  p.truncation_height = t * r_perp;
  p.truncated_above = t >= 0;
  p.truncation = t;
  p.abs_truncation = std::fabs(t);
  p.Mpole_order = M;
  p.integration = method;
  p.n_gauleg = 250;
  p.quad_limit = 30;
  p.quad_epsabs = 9.999999960041972e-13;
  p.quad_epsrel = 9.999999717180685e-10;
  return p;
}

inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t k = text.find(what); k != std::string::npos; k = text.find(what, k + 1)) ++n;
  return n;
}

}  // namespace itest

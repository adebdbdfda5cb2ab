// Truncation integrals of the island model: the int_X table over the
// truncated surface and the int_Z table of spheroidal functions at the
// surface, once per run, by the Gauss-Legendre or the adaptive route.
#include "legendre.h"
#include "spheroid_shape.h"
#include "spheroidal.h"

namespace vardolin::model {

// The normalising factor of P_l^m is the product of i/(2i-1) for i = 1..l, divided by l for order
// 1 when l > 0; for l = 2 it is 1 · 2/3 = 2/3 with m = 0 and 1/3 with m = 1.
double norm_P(int l, int m) {
  double f = (m == 1 && l > 0) ? 1.0 / l : 1.0;
  for (int i = 1; i <= l; ++i) f *= static_cast<double>(i) / static_cast<double>(2 * i - 1);
  return f;
}

// The factor of Q_l^m is the product of (2i+1)/i for i = 1..l, divided by l+1 for order 1; l = 2
// gives 3 · 5/2 = 7.5, or 2.5 with m = 1.
double norm_Q(int l, int m) {
  double f = m == 1 ? 1.0 / (l + 1) : 1.0;
  for (int i = 1; i <= l; ++i) f *= static_cast<double>(2 * i + 1) / static_cast<double>(i);
  return f;
}

void spheroid::illegal_order(kind k) {
  throw rt::fatal_error::stop(rt::list_format(
      {k == kind::P ? "ERROR : Illegal value for m in LegendreP !" : "ERROR : Illegal value for m in LegendreQ"}));
}

double integrand_PP(double eta, const quad_args_type& a) {
  return LegendreP_R(eta, a.quad_lp, a.quad_m) * LegendreP_R(eta, a.quad_l, a.quad_m);
}

double plane_height_oblate(const param_type& param) { return param.xi0 * param.abs_truncation; }
double plane_height_prolate(const param_type& param) {
  return std::fabs(param.truncation_height) / param.foci_distance;
}

void Get_Int_XZ(rt::FArray<int_X_type, 3>& int_X, rt::FArray<int_Z_type, 2>& int_Z, const param_type& param) {
  // Blanks on both sides are trimmed before the comparison, so a padded name still matches; any
  // other shape stops the program.
  const std::string shape = rt::trim_right(rt::trim_left(param.island_type.view()));
  const bool oblate = shape == "oblate";
  if (!oblate && shape != "prolate")
    throw rt::fatal_error::pause_and_stop(rt::list_format({"Error in Get_Int_XZ for param%island_type"}));

  // Only these two cases fill int_X; an integration mode with neither value leaves the table as it
  // was.
  switch (param.mode.integration) {
    case Integration::gauleg:
      if (oblate) Int_XZ_gauleg_oblate(int_X, param);
      else Int_XZ_gauleg_prolate(int_X, param);
      break;
    case Integration::quadpack:
      if (oblate) Int_XZ_quadpack_oblate(int_X, param);
      else Int_XZ_quadpack_prolate(int_X, param);
      break;
  }

  const int M = param.Mpole_order;
  // One argument (xi0), degrees 0..M, orders 0 and 1; the normalised functions at xi0 are then
  // copied into int_Z(lp, m).
  rt::FArray<int_Z_type, 3> T({{{1, 1}, {0, M}, {0, 1}}});
  const double x = param.xi0;
  if (oblate) Legendre_PQ_norm_oblate(T, &x, 1);
  else Legendre_PQ_norm_prolate(T, &x, 1);
  for (int m = 0; m <= 1; ++m)
    for (int lp = 0; lp <= M; ++lp) int_Z(lp, m) = T(1, lp, m);
}

}  // namespace vardolin::model

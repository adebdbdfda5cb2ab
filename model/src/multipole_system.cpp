// Multipole system of one photon energy: for the azimuthal orders 0 and 1,
// the continuity of the potential (rows 1..M) and of the normal displacement
// (rows M+1..2M) on the truncated island surface, projected on the Legendre
// functions, for the exterior amplitudes A_1..A_M (columns 1..M) and the
// interior amplitudes B_1..B_M (columns M+1..2M). The substrate enters
// through image multipoles; the island shape only through int_X and int_Z.
#include <cmath>
#include <numbers>
#include <vector>

#include "linsolver_mod.h"

namespace vardolin::model {

namespace {

// The dielectric ratios of one formula set.
struct Ratios {
  cplx r1, r2, r3, r4, u1, u2, u3, u4;
};

// The centre of the spheroid on or above the plane: exterior ratios of the
// ambient against the substrate, interior ratios of the island against it.
Ratios ratios_above(cplx ea, cplx es, cplx ei) {
  return {(ea - es) / (ea + es), 2.0 * ea / (ea + es), 2.0 * ea * es / (ea + es),
          ea * (ea - es) / (ea + es), (ei - es) / (ei + es), 2.0 * ei / (ei + es),
          2.0 * ei * es / (ei + es), ei * (ei - es) / (ei + es)};
}

// The centre below the plane: substrate and ambient exchanged outside,
// substrate and island exchanged inside.
Ratios ratios_below(cplx ea, cplx es, cplx ei) {
  return {(es - ea) / (es + ea), 2.0 * es / (es + ea), 2.0 * es * ea / (es + ea),
          es * (es - ea) / (es + ea), (es - ei) / (es + ei), 2.0 * es / (es + ei),
          2.0 * es * ei / (es + ei), es * (es - ei) / (es + ei)};
}

inline double minus_one_pow(int k) { return (k % 2 == 0) ? 1.0 : -1.0; }

void build_system(bool above, rt::FArray<cplx, 3>& Mpole_matrix, rt::FArray<cplx, 2>& Mpole_coef,
                  int i_energy, const param_type& param, const rt::FArray<int_X_type, 3>& int_X,
                  const rt::FArray<int_Z_type, 2>& int_Z, const rt::FArray<double, 3>& norm_ll) {
  const int M = param.Mpole_order;
  if (M < 1) return;
  const double x = param.xi0;
  const double t = param.abs_truncation;
  const cplx ea(param.eps_ambient, 0.0);
  const cplx es = param.eps_substrate(i_energy);
  const cplx ei = param.eps_island(i_energy);
  const double pi = std::numbers::pi;
  // Strengths of the m = 0 and m = 1 parts of the uniform exciting field.
  const double K0 = std::sqrt(4.0 * pi / 3.0) * std::cos(param.field_theta);
  const double K1 = std::sqrt(2.0 * pi / 3.0) * std::sin(param.field_theta) * std::cos(param.field_phi);
  const Ratios r = above ? ratios_above(ea, es, ei) : ratios_below(ea, es, ei);

  // Integer powers x^k (k = 0..M+2) and x^-k (k = 0..M).
  std::vector<double> xp(M + 3), xm(M + 1);
  xp[0] = 1.0;
  for (int k = 1; k <= M + 2; ++k) xp[k] = xp[k - 1] * x;
  const double xinv = 1.0 / x;
  xm[0] = 1.0;
  for (int k = 1; k <= M; ++k) xm[k] = xm[k - 1] * xinv;

  const double sqrt3 = std::sqrt(3.0);
  for (int m = 0; m <= 1; ++m) {
    const double p1 = int_Z(1, m).p;
    const double dp1 = int_Z(1, m).dp;
    for (int l = 1; l <= M; ++l) {
      const double delta1 = (l == 1) ? 1.0 : 0.0;
      const double sign_l1 = minus_one_pow(l + 1);
      // Right-hand side: the exciting field and its images.
      if (m == 0) {
        const double g = sqrt3 * t * norm_ll(l, 0, 0) * int_X(l, 0, 0).pp -
                         (p1 / x) * norm_ll(l, 1, 0) * int_X(l, 1, 0).pp;
        if (above)
          Mpole_coef(l, 0) = K0 * ((ea / es) * ((p1 / x) * delta1) + ((ea - es) / es) * g);
        else
          Mpole_coef(l, 0) = K0 * ((p1 / x) * delta1 + sign_l1 * ((es - ea) / es) * g);
        Mpole_coef(M + l, 0) = cplx(K0 * param.eps_ambient * dp1 * delta1, 0.0);
      } else {
        const double h = norm_ll(l, 1, 1) * int_X(l, 1, 1).pp;
        Mpole_coef(l, 1) = cplx(-K1 * (p1 / x) * delta1, 0.0);
        if (above)
          Mpole_coef(M + l, 1) = -K1 * dp1 * (es * delta1 + (ea - es) * h);
        else
          Mpole_coef(M + l, 1) = -K1 * dp1 * (ea * delta1 + sign_l1 * (es - ea) * h);
      }
      // Matrix elements of row l and row M+l.
      for (int lp = 1; lp <= M; ++lp) {
        const double delta = (l == lp) ? 1.0 : 0.0;
        const double N = norm_ll(l, lp, m);
        const int_X_type& X = int_X(l, lp, m);
        const int_Z_type& Z = int_Z(lp, m);
        const double s = minus_one_pow(m + lp);
        const double S = above ? 1.0 : minus_one_pow(l + lp);
        const double SN = S * N;
        Mpole_matrix(l, lp, m) =
            xp[lp + 1] * (r.r2 * (Z.q * delta) - r.r1 * (SN * (Z.q * X.pp - s * X.q_img)));
        Mpole_matrix(M + l, lp, m) =
            xp[lp + 2] * (r.r3 * (Z.dq * delta) + r.r4 * (SN * (Z.dq * X.pp + s * X.dq_img)));
        Mpole_matrix(l, M + lp, m) =
            xm[lp] * (r.u1 * (SN * (Z.p * X.pp - s * X.p_img)) - r.u2 * (Z.p * delta));
        Mpole_matrix(M + l, M + lp, m) =
            -xm[lp - 1] * (r.u3 * (Z.dp * delta) + r.u4 * (SN * (Z.dp * X.pp + s * X.dp_img)));
      }
    }
  }
}

}  // namespace

void Multipole_System_above(rt::FArray<cplx, 3>& Mpole_matrix, rt::FArray<cplx, 2>& Mpole_coef,
                            int i_energy, const param_type& param,
                            const rt::FArray<int_X_type, 3>& int_X,
                            const rt::FArray<int_Z_type, 2>& int_Z,
                            const rt::FArray<double, 3>& norm_ll) {
  build_system(true, Mpole_matrix, Mpole_coef, i_energy, param, int_X, int_Z, norm_ll);
}

void Multipole_System_below(rt::FArray<cplx, 3>& Mpole_matrix, rt::FArray<cplx, 2>& Mpole_coef,
                            int i_energy, const param_type& param,
                            const rt::FArray<int_X_type, 3>& int_X,
                            const rt::FArray<int_Z_type, 2>& int_Z,
                            const rt::FArray<double, 3>& norm_ll) {
  build_system(false, Mpole_matrix, Mpole_coef, i_energy, param, int_X, int_Z, norm_ll);
}

void Set_Multipole_System(rt::FArray<cplx, 3>& Mpole_matrix, rt::FArray<cplx, 2>& Mpole_coef,
                          int i_energy, const param_type& param,
                          const rt::FArray<int_X_type, 3>& int_X,
                          const rt::FArray<int_Z_type, 2>& int_Z,
                          const rt::FArray<double, 3>& norm_ll) {
  if (param.truncated_above)
    Multipole_System_above(Mpole_matrix, Mpole_coef, i_energy, param, int_X, int_Z, norm_ll);
  else
    Multipole_System_below(Mpole_matrix, Mpole_coef, i_energy, param, int_X, int_Z, norm_ll);
}

}  // namespace vardolin::model

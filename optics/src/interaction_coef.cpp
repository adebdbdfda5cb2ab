// Surface coefficients of the film with island-island interaction (dipole, or
// dipole and quadrupole), and the quadrupole responses of the island model.
// Both interaction routines correct the polarizabilities and then form the
// coefficients with the formulas of the film without interaction.
#include <cmath>
#include <complex>
#include <numbers>

#include "interaction_mod.h"
#include "optics/optics.h"

namespace vardolin::optics {

namespace {

constexpr double pi = std::numbers::pi;

bool continuum_network(const param_type& param) {
  return param.mode.network == Network::MFT || param.mode.network == Network::RPT;
}

// A film without islands (zero coverage: density 0, infinite lattice
// constant) has no interaction. Its sums are taken as zero instead of being
// formed over an infinite reach, which would turn the coefficients of the bare
// substrate into not-a-number.
double interaction_sum(double p, int n, const param_type& param) {
  return param.density > 0.0 ? lattice_sum(p, n, param) : 0.0;
}

}  // namespace

void surf_coef_dipole_interaction(rt::FArray<surf_coef_type, 1>& surf_coef,
                                  const rt::FArray<cplx, 2>& alpha, const param_type& param) {
  const int nE = param.n_energy;
  const double R = param.radius_perp;
  const double d = std::abs(param.truncation_height) / R;
  const double rho = R * R * param.density;
  const double Lr = continuum_network(param) ? 1.0 / std::sqrt(rho) : param.lattice_constant / R;
  const double S0 = interaction_sum(0.0, 2, param);
  const double S1 = interaction_sum(d, 2, param);

  // Parallel (a1) and perpendicular (a3) dipole polarizabilities of every
  // energy, renormalised for "RPT". The caller's alpha is left as it is: it
  // is a work copy that nothing reads afterwards.
  rt::FArray<cplx, 2> a({{{1, 2}, {1, nE}}});
  for (int i = 1; i <= nE; ++i) {
    a(1, i) = alpha(1, i);
    a(2, i) = alpha(3, i);
  }
  if (param.mode.network == Network::RPT) rpt_renormalize(d, param, a);

  // The coefficients without interaction of (a1', 0, a3', 0).
  rt::FArray<cplx, 2> alpha_eff({{{1, 4}, {1, nE}}});
  for (int i = 1; i <= nE; ++i) {
    cplx a1p, a3p;
    dipole_interaction_alpha(a(1, i), a(2, i), param.eps_ambient, param.eps_substrate(i),
                             param.truncated_above, S0, S1, Lr, a1p, a3p);
    alpha_eff(1, i) = a1p;
    alpha_eff(3, i) = a3p;
  }
  surf_coef_no_interaction(surf_coef, alpha_eff, param);
}

void quadrupole_response_island(rt::FArray<cplx, 2>& alpha_q, const rt::FArray<cplx, 2>& quad_amp,
                                const param_type& param) {
  const double G = std::sqrt(6.0 * pi / 5.0);
  const cplx iG(0.0, G);
  const cplx ea(param.eps_ambient, 0.0);
  for (int i = 1; i <= param.n_energy; ++i) {
    const cplx q1 = quad_amp(1, i);
    const cplx q2 = quad_amp(2, i);
    const cplx q3 = quad_amp(3, i);
    if (param.truncated_above) {
      const cplx eps = ea;
      alpha_q(1, i) = -pi * eps * q1 / (std::sqrt(2.0 / 3.0) * G) + 3.0 * pi * eps * q3 / iG;
      alpha_q(2, i) = -(4.0 * pi * eps * q2 / G) / cplx(1.0, -1.0) + 4.0 * pi * eps * q3 / iG;
      alpha_q(3, i) = -2.0 * pi * eps * q3 / iG;
    } else {
      const cplx eps = param.eps_substrate(i);
      alpha_q(1, i) = -pi * eps * q1 / (std::sqrt(2.0 / 3.0) * G) - 3.0 * pi * eps * q3 / iG;
      alpha_q(2, i) = -(4.0 * pi * eps * q2 / G) / cplx(1.0, 1.0) - 4.0 * pi * eps * q3 / iG;
      alpha_q(3, i) = 2.0 * pi * eps * q3 / iG;
    }
  }
}

void surf_coef_quadrupole_interaction(rt::FArray<surf_coef_type, 1>& surf_coef,
                                      const rt::FArray<cplx, 2>& alpha,
                                      const rt::FArray<cplx, 2>& alpha_q, const param_type& param) {
  const int nE = param.n_energy;
  const double R = param.radius_perp;
  const double d = std::abs(param.truncation_height) / R;
  const double eta = R * R * param.density;
  const double L = continuum_network(param) ? 1.0 / std::sqrt(eta) : param.lattice_constant / R;
  double S0[3], Sd[3];
  for (int k = 0; k < 3; ++k) {
    S0[k] = interaction_sum(0.0, k + 2, param);
    Sd[k] = interaction_sum(d, k + 2, param);
  }

  rt::FArray<cplx, 2> alpha_eff({{{1, 4}, {1, nE}}});
  for (int i = 1; i <= nE; ++i) {
    const cplx a[4] = {alpha(1, i), alpha(2, i), alpha(3, i), alpha(4, i)};
    const cplx aq[3] = {alpha_q(1, i), alpha_q(2, i), alpha_q(3, i)};
    cplx a_eff[4];
    quadrupole_interaction_alpha(a, aq, param.eps_ambient, param.eps_substrate(i),
                                 param.truncated_above, S0, Sd, L, a_eff);
    for (int l = 0; l < 4; ++l) alpha_eff(l + 1, i) = a_eff[l];
  }
  surf_coef_no_interaction(surf_coef, alpha_eff, param);
}

}  // namespace vardolin::optics

// Effective polarizabilities of one photon energy under the dipole and the
// dipole-quadrupole interaction of the islands and their substrate images.
#include <cmath>
#include <numbers>

#include "interaction_mod.h"

namespace vardolin::optics {

namespace {
constexpr double pi = std::numbers::pi;
}  // namespace

// Each polarizability is divided by one plus (for a3, minus twice) its product with the order-2
// sum over 4 pi eps Lr^3. G = sqrt(4 pi / 5) cancels the sqrt(5/(4 pi)) normalisation that the
// order-2 sums carry. With S0 = S1 = 0 both denominators are 1, so a1_eff = a1 and a3_eff = a3.
void dipole_interaction_alpha(cplx a1, cplx a3, double ea_r, cplx es, bool truncated_above,
                              double S0, double S1, double Lr, cplx& a1_eff, cplx& a3_eff) {
  const cplx ea(ea_r, 0.0);
  const double G = std::sqrt(4.0 * pi / 5.0);
  const double L3 = Lr * Lr * Lr;
  cplx eps, Dm;
  // The image factor flips sign with the side of truncation, and eps, the medium of the
  // normalisation, follows the same choice.
  if (truncated_above) {
    eps = ea;
    Dm = (ea - es) / (ea + es);
  } else {
    eps = es;
    Dm = (es - ea) / (es + ea);
  }
  // The parallel dipole adds the image-layer sum and the perpendicular one subtracts it; with ea
  // == es, Dm is 0 and both reduce to S0.
  const cplx Tp = S0 + Dm * S1;
  const cplx Tm = S0 - Dm * S1;
  a1_eff = a1 / (1.0 + G * a1 * Tp / (4.0 * pi * eps * L3));
  a3_eff = a3 / (1.0 - 2.0 * G * a3 * Tm / (4.0 * pi * eps * L3));
}

void quadrupole_interaction_alpha(const cplx a[4], const cplx aq[3], double ea_r, cplx es,
                                  bool truncated_above, const double S0[3], const double Sd[3],
                                  double L, cplx a_eff[4]) {
  const cplx ea(ea_r, 0.0);
  const double L3 = L * L * L;
  const double L4 = L3 * L;
  const double L5 = L4 * L;
  const double c15_7 = std::sqrt(15.0 * pi / 7.0);
  const double c1 = std::sqrt(pi);
  const double c1_5 = std::sqrt(pi / 5.0);
  const double c3_35 = std::sqrt(3.0 * pi / 35.0);
  const double c1_35 = std::sqrt(pi / 35.0);
  const double c5_7 = std::sqrt(5.0 * pi / 7.0);

  // Image factor and reference medium.
  const cplx beta = (ea - es) / (ea + es);
  // sigma gives beta the same sign flip as Dm in the dipole routine.
  const double sigma = truncated_above ? 1.0 : -1.0;
  const cplx eps = truncated_above ? ea : es;
  cplx Ap[3], Am[3];  // A_n+ and A_n- of n = 2, 3, 4
  for (int k = 0; k < 3; ++k) {
    Ap[k] = S0[k] + sigma * beta * Sd[k];
    Am[k] = S0[k] - sigma * beta * Sd[k];
  }
  const cplx A2p = Ap[0], A3p = Ap[1], A4p = Ap[2];
  const cplx A2m = Am[0], A3m = Am[1], A4m = Am[2];

  // Normalised responses.
  const cplx fe = 4.0 * pi * eps;
  // The responses are scaled to dimensionless p and q; the factors are undone exactly when a_eff
  // is formed at the end.
  const cplx p1 = a[0] / fe;
  const cplx p3 = a[2] / fe;
  const cplx p2 = 3.0 * a[1] / (4.0 * pi * std::sqrt(5.0) * eps);
  const cplx p4 = a[3] / (2.0 * pi * std::sqrt(5.0 / 3.0) * eps);
  const cplx q1 = 3.0 * (aq[1] + 2.0 * aq[2]) / fe;
  const cplx q2 = (2.0 * aq[0] + 3.0 * aq[2]) / (2.0 * pi * eps);
  const cplx g2 = (5.0 / 3.0) * p2;
  const cplx g4 = (5.0 / 3.0) * p4;

  // Perpendicular block: dipole a3 and quadrupole a4, (y1, y2) solving
  // (I - alpha S) y = (p3, p4) by Cramer's rule.
  const cplx F1 = 2.0 * c15_7 * p3 * A3p / L4 + 4.0 * c1 * g4 * A4p / L5;
  const cplx F2 = 4.0 * c1_5 * p4 * A2m / L3 + 6.0 * c3_35 * q2 * A3m / L4;
  const cplx F3 = 1.0 - 4.0 * c1_5 * p3 * A2m / L3 - 6.0 * c3_35 * g4 * A3m / L4;
  const cplx F4 = 1.0 + 2.0 * c15_7 * p4 * A3p / L4 + 4.0 * c1 * q2 * A4p / L5;
  // Cramer's rule for the matrix [[F3, F1], [-F2, F4]] acting on (y1, y2) = (p3, p4). With all
  // sums zero, F1 = F2 = 0 and F3 = F4 = 1, so y = p and a_eff = a.
  const cplx Dperp = F1 * F2 + F3 * F4;
  const cplx y1perp = (p3 * F4 - p4 * F1) / Dperp;
  const cplx y2perp = (p3 * F2 + p4 * F3) / Dperp;

  // Parallel block: dipole a1 and quadrupole a2.
  const cplx H1 = 1.0 - 2.0 * c5_7 * p2 * A3m / L4 - (8.0 / 3.0) * c1 * q1 * A4m / L5;
  const cplx H2 = 1.0 + 2.0 * c1_5 * p1 * A2p / L3 + 6.0 * c1_35 * g2 * A3p / L4;
  const cplx H3 = 2.0 * c1_5 * p2 * A2p / L3 + 6.0 * c1_35 * q1 * A3p / L4;
  const cplx H4 = 2.0 * c5_7 * p1 * A3m / L4 + (8.0 / 3.0) * c1 * g2 * A4m / L5;
  // Cramer's rule again, here for the matrix [[H2, -H4], [H3, H1]] acting on (y1, y2) = (p1, p2).
  const cplx Dpar = H1 * H2 + H3 * H4;
  const cplx y1par = (p1 * H1 + p2 * H4) / Dpar;
  const cplx y2par = (p2 * H2 - p1 * H3) / Dpar;

  // The factor of each entry is the inverse of the one used to form p1 through p4.
  a_eff[0] = fe * y1par;
  a_eff[1] = (4.0 * pi * std::sqrt(5.0) / 3.0) * eps * y2par;
  a_eff[2] = fe * y1perp;
  a_eff[3] = 2.0 * pi * std::sqrt(5.0 / 3.0) * eps * y2perp;
}

}  // namespace vardolin::optics

// Renormalised dipole polarizabilities of the "RPT" arrangement: six radial
// integrals over the neighbours and their images, then a pair of coupled
// fixed-point equations per photon energy.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "interaction_mod.h"
#include "model/model.h"
#include "optics_internal.h"

namespace vardolin::optics {

namespace {

constexpr double pi = std::numbers::pi;
// Convergence tolerance: 1e-6 held in single precision, compared in double.
const double rpt_tolerance = static_cast<double>(1.0e-6f);
constexpr int rpt_max_passes = 34;

}  // namespace

void rpt_radial_integrals(double x, double U, double radius_base, double I[6], int Ng) {
  for (int k = 0; k < 6; ++k) I[k] = 0.0;
  if (Ng <= 0) return;
  std::vector<double> rho(Ng), w(Ng), dist(Ng);
  model::gauleg(1.0, U, rho.data(), w.data(), Ng);
  for (int k = 0; k < Ng; ++k) dist[k] = 2.0 * radius_base * rho[k];
  const std::vector<double> g = pair_correlation(dist);
  const double x2 = x * x;
  const double x4 = x2 * x2;
  for (int k = 0; k < Ng; ++k) {
    const double p = rho[k];
    const double p2 = p * p;
    const double p4 = p2 * p2;
    const double r = std::sqrt(p2 + x2);
    const double r5 = r * r * r * r * r;
    const double r10 = r5 * r5;
    const double gk = g[k];
    const double wk = w[k];
    I[0] += wk * (gk / (p4 * p));
    I[1] += wk * ((p2 - 0.2 * x2) * gk / (p2 * r5));
    I[2] += wk * (p * gk * (p4 - 0.4 * x2 * p2 + 0.4 * x4) / r10);
    I[3] += wk * ((p2 - 2.0 * x2) * gk / (p2 * r5));
    I[4] += wk * (p * gk * (p4 - 4.0 * x2 * p2 + 4.0 * x4) / r10);
    I[5] += wk * (x2 * gk * p2 * p / r10);
  }
}

std::vector<int> rpt_renormalize_with(const double I[6], const param_type& param,
                                      rt::FArray<cplx, 2>& a, std::vector<int>* passes) {
  std::vector<int> unconverged;
  const int nE = param.n_energy;
  if (passes != nullptr) passes->assign(nE > 0 ? nE : 0, 0);
  const double s = param.radius_perp / param.radius_base;
  for (int i = 1; i <= nE; ++i) {
    a(1, i) *= s;
    a(2, i) *= s;
  }
  const cplx ea(param.eps_ambient, 0.0);
  const double theta = param.coverage;
  for (int i = 1; i <= nE; ++i) {
    const cplx es = param.eps_substrate(i);
    cplx eps, beta;
    if (param.truncated_above) {
      eps = ea;
      beta = (es - ea) / (ea + es);
    } else {
      eps = es;
      beta = (ea - es) / (ea + es);
    }
    const cplx scale = 4.0 * pi * eps;
    a(1, i) /= scale;
    a(2, i) /= scale;
    const cplx D1 = (5.0 * theta / 4.0) * (I[0] - 2.0 * I[1] * beta + I[2] * beta * beta);
    const cplx D2 = (theta / 2.0) * (I[0] + 2.0 * I[3] * beta + I[4] * beta * beta);
    const cplx D3 = -(9.0 * theta / 16.0) * I[5] * beta * beta;
    cplx u1 = a(1, i);
    cplx u2 = a(2, i);
    double c1 = 1.0;
    double c2 = 1.0;
    // Whether the last pass left a value exactly as it was (a zero value
    // stays zero, though its relative change 0/0 never passes the test).
    bool same1 = false, same2 = false;
    int pass = 0;
    // A relative change that is not a number never passes the test.
    while (pass < rpt_max_passes && !(c1 < rpt_tolerance && c2 < rpt_tolerance)) {
      const cplx den1 = 1.0 + (D1 / 4.0) * u1 * u1 + D3 * u1 * u2;
      const cplx den2 = 1.0 + (D2 / 4.0) * u2 * u2 + 2.0 * D3 * u1 * u2;
      const cplx new1 = a(1, i) * den1;
      const cplx new2 = a(2, i) * den2;
      c1 = std::abs((new1 - u1) / u1);
      c2 = std::abs((new2 - u2) / u2);
      same1 = new1 == u1;
      same2 = new2 == u2;
      u1 = new1;
      u2 = new2;
      ++pass;
    }
    if (passes != nullptr) (*passes)[i - 1] = pass;
    if (!((c1 < rpt_tolerance || same1) && (c2 < rpt_tolerance || same2))) unconverged.push_back(i);
    a(1, i) = u1 * scale / s;
    a(2, i) = u2 * scale / s;
  }
  return unconverged;
}

void rpt_renormalize(double d, const param_type& param, rt::FArray<cplx, 2>& a) {
  const double s = param.radius_perp / param.radius_base;
  const double x = s * d;
  // n_lattice lattice constants in units of 2 radius_base, as for the
  // continuum sums.
  const double U = param.n_lattice / (std::sqrt(param.density) * 2.0 * param.radius_base);
  // Zero coverage leaves nothing to renormalise; its density 0 would also put
  // the upper limit at infinity.
  double I[6] = {0, 0, 0, 0, 0, 0};
  if (param.coverage != 0.0) rpt_radial_integrals(x, U, param.radius_base, I, param.n_gauleg);
  const std::vector<int> unconverged = rpt_renormalize_with(I, param, a);

  // Near a resonance the two equations have several roots and the passes
  // may wander among them; no other solve finds the same root from one
  // energy to the next, so the last pass is kept, and the user is told.
  if (!unconverged.empty()) {
    const std::size_t n = unconverged.size();
    warning_box("rpt_renormalize",
                {" The renormalised polarizabilities have not converged in " +
                     std::to_string(rpt_max_passes) + " passes",
                 " at " + std::to_string(n) + " of the " + std::to_string(param.n_energy) +
                     (n == 1 ? " energies; its values are" : " energies; their values are") +
                     " those of the last pass.",
                 energies_line(" Not converged at", unconverged, param)});
  }
}

}  // namespace vardolin::optics

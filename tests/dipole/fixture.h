// Island parameters built by hand for the dipole-model tests, and the
// textbook depolarisation factors of a spheroid to compare with.
#pragma once
#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "record/param.h"

namespace fixture {

constexpr double pi = std::numbers::pi;

// The island geometry the dipole models read, for radii rpar, rperp (nm) and
// truncation ratio t, with n energies from 1.5 eV in steps of 0.5 eV, a
// constant island and substrate dielectric function and ambient 1.
inline param_type island(double rpar, double rperp, double t, int n, cplx ei, cplx es) {
  param_type p;
  p.radius_par = rpar;
  p.radius_perp = rperp;
  const bool oblate = rperp < rpar;
  p.island_type = oblate ? "oblate" : "prolate";
  p.xi0 = rperp / std::sqrt(std::abs(rpar * rpar - rperp * rperp));
  p.foci_distance = rperp / p.xi0;
  p.truncation = t;
  p.abs_truncation = std::abs(t);
  p.truncation_height = t * rperp;
  p.truncated_above = t >= 0;
  const double f = p.foci_distance, x = p.xi0;
  p.island_volume = (t + 2.0 / 3.0 - t * t * t / 3.0) * pi * f * f * f * x *
                    (oblate ? x * x + 1.0 : x * x - 1.0);
  p.eps_ambient = 1.0;
  p.Mpole_order = 0;
  p.n_energy = n;
  p.geometry = "Yamaguchi";
  p.interaction = "none";
  p.mean_free_path = "none";
  p.quad_limit = 30;
  p.quad_epsabs = 9.999999960041972e-13;
  p.quad_epsrel = 9.999999717180685e-10;
  p.energy.allocate({{{1, n}}});
  p.eps_island.allocate({{{1, n}}});
  p.eps_substrate.allocate({{{1, n}}});
  for (int i = 1; i <= n; ++i) {
    p.energy(i) = 1.5 + 0.5 * (i - 1);
    p.eps_island(i) = ei;
    p.eps_substrate(i) = es;
  }
  return p;
}

// Depolarisation factor along the symmetry axis of a spheroid whose
// symmetry semi-axis is s and whose two equal semi-axes are e (Bohren and
// Huffman's eccentricity forms). The factor of each equal axis is (1 - L)/2.
inline double axial_depolarization(double s, double e) {
  if (s < e) {  // oblate: symmetry axis the short one
    const double ecc2 = 1.0 - s * s / (e * e);
    const double g = std::sqrt((1.0 - ecc2) / ecc2);
    const double L_long = g / (2.0 * ecc2) * (pi / 2.0 - std::atan(g)) - g * g / 2.0;
    return 1.0 - 2.0 * L_long;
  }
  const double ecc2 = 1.0 - e * e / (s * s);  // prolate: symmetry axis the long one
  const double ecc = std::sqrt(ecc2);
  return (1.0 - ecc2) / ecc2 * (-1.0 + std::log((1.0 + ecc) / (1.0 - ecc)) / (2.0 * ecc));
}

}  // namespace fixture

// Island parameters for the dipole-model tests, and the textbook
// depolarisation factors of a spheroid to compare with.
#pragma once
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "island_record.h"

using vardolin::record::cplx;
using vardolin::record::Geometry;
using vardolin::record::param_type;
using vardolin::record::set_mode;

namespace fixture {

constexpr double pi = std::numbers::pi;

// The bare dipole model ("Yamaguchi") of the island of radii rpar, rperp
// (nm) and truncation ratio t, as a run derives it, with n energies from
// 1.5 eV in steps of 0.5 eV, a constant island and substrate dielectric
// function, and the defaults otherwise (ambient 1, order 0).
inline param_type island(double rpar, double rperp, double t, int n, cplx ei, cplx es) {
  param_type p = island_record::island(rpar, rperp, t);
  set_mode(p, Geometry::Yamaguchi);
  p.Mpole_order = 0;
  std::vector<double> energies;
  for (int i = 1; i <= n; ++i) energies.push_back(1.5 + 0.5 * (i - 1));
  island_record::set_grid(p, energies, ei, es);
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

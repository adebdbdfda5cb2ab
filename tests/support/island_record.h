// Parameter records of an island built as a run builds them, for the tests
// and the benchmarks: the default values, the radii and the truncation ratio,
// then the derived geometry; and photon energies with constant dielectric
// functions on them.
#pragma once
#include <cstddef>
#include <vector>

#include "record/param.h"
#include "setup/setup.h"

using vardolin::record::cplx;
using vardolin::record::param_type;
using vardolin::record::set_default_values;
using vardolin::setup::derive_geometry;

namespace island_record {

// The defaults with the radii radius_par, radius_perp (nm) and the signed
// truncation ratio t, and the island geometry derived from them.
inline param_type island(double radius_par, double radius_perp, double t) {
  param_type p;
  set_default_values(p);
  p.radius_par = radius_par;
  p.radius_perp = radius_perp;
  p.truncation = t;
  derive_geometry(p);
  return p;
}

// Gives `p` the photon energies `energies` (eV) with constant island and
// substrate dielectric functions.
inline void set_grid(param_type& p, const std::vector<double>& energies, cplx eps_island, cplx eps_substrate) {
  const int n = static_cast<int>(energies.size());
  p.n_energy = n;
  p.energy.allocate({{{1, n}}});
  p.eps_island.allocate({{{1, n}}});
  p.eps_substrate.allocate({{{1, n}}});
  for (int i = 1; i <= n; ++i) {
    p.energy(i) = energies[static_cast<std::size_t>(i - 1)];
    p.eps_island(i) = eps_island;
    p.eps_substrate(i) = eps_substrate;
  }
}

}  // namespace island_record

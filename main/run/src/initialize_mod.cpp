// The start of a run: the banner, the parameters, the memory check of the
// whole run and the per-run arrays, then the materials.
#include <algorithm>
#include <string>

#include "run/run.h"
#include "setup/setup.h"
#include "setup/storage.h"

namespace vardolin::run {

using setup::set_defaults;
using setup::set_normalisation;
using setup::setup_materials;

namespace {

// Bytes that a run of these parameters holds at its fullest: the arrays
// created for it and the work arrays of its steps.
double run_bytes(const param_type& param) {
  const double c = sizeof(cplx), r = sizeof(double);
  const double e = param.n_energy;
  const bool island = param.mode.geometry == Geometry::island;
  const bool coated = param.mode.geometry == Geometry::coated;

  // Held for the whole run, per photon energy: the grid, the dielectric
  // functions (the coating's too for "coated"), island_response, surf_coef
  // and spectrum, and quad_amp for the island model.
  double held = e * (r + (coated ? 3 : 2) * c + 4 * c + sizeof(surf_coef_type) + r + (island ? 3 * c : 0.0));
  // The surface coefficients' work per photon energy: the four
  // polarizabilities, the two that an interaction renormalises and the four
  // it yields; the three quadrupole polarizabilities of the island model.
  double work = e * (4 * c + 2 * c + 4 * c + (island ? 3 * c : 0.0));

  if (island) {
    const double m = param.Mpole_order, n = 2.0 * m, m1 = m + 1.0;
    // The systems of both azimuthal orders and their right-hand sides, the
    // tables of the truncation integrals and of the normalisation.
    held += n * n * 2 * c + n * 2 * c + m1 * m1 * 2 * (sizeof(int_X_type) + r) + m1 * 2 * sizeof(int_Z_type);
    // A solve: the factorised copy of the system, and the multiple-precision
    // fallback, which holds every element as a decimal text and in two
    // copies at its starting precision: about 450 bytes an element with the
    // allocator's overhead, counted as 512.
    work = std::max(work, n * n * (c + 512.0));
    // The truncation integrals: the Gauss-Legendre route tabulates four
    // complex and four real values and one int_Z_type per node, order and
    // azimuthal order; the adaptive route keeps up to 64 MiB of node values
    // in blocks of 2 MiB (at least 1024 nodes of ten values per order), and
    // a hash of the nodes met.
    const double mib = 1024.0 * 1024.0;
    const double integrals = param.mode.integration == Integration::gauleg
                                 ? param.n_gauleg * m1 * 2 * (4 * c + 4 * r + sizeof(int_Z_type))
                                 : 74 * mib + 1024.0 * 10 * m1 * r;
    work = std::max(work, integrals);
  }
  // Buffers of the files and of the plot, the potential map, the logs.
  const double slack = 16.0 * 1024 * 1024;
  return held + work + slack;
}

}  // namespace

void initialize(run_arrays& arrays, param_type& param) {
  const rt::Text<43> stars = std::string(43, '*');
  rt::list_write({stars});
  rt::list_write({"               VARDOLIN"});
  rt::list_write({" Optics calculations for supported islands"});
  rt::list_write({"             January 1999"});
  rt::list_write({stars});

  set_defaults(param);

  const int m = param.Mpole_order;
  const int ne = param.n_energy;
  // The whole run must fit in memory, the work arrays of its steps included.
  // Sizes are worked out in double precision before any bound is formed, so
  // that an absurd order or energy count ends as exhausted memory and never
  // overflows.
  setup::detail::check_size<char>(run_bytes(param), "the arrays of the run");

  if (param.mode.geometry == Geometry::island) {
    setup::detail::create(arrays.Mpole_matrix, {{{1, 2 * m}, {1, 2 * m}, {0, 1}}}, "the array Mpole_matrix");
    setup::detail::create(arrays.Mpole_coef, {{{1, 2 * m}, {0, 1}}}, "the array Mpole_coef");
    setup::detail::create(arrays.int_X, {{{0, m}, {0, m}, {0, 1}}}, "the array int_X");
    setup::detail::create(arrays.int_Z, {{{0, m}, {0, 1}}}, "the array int_Z");
    setup::detail::create(arrays.norm_ll, {{{0, m}, {0, m}, {0, 1}}}, "the array norm_ll");
    setup::detail::create(arrays.island_response, {{{1, 2}, {0, 1}, {1, ne}}}, "the array island_response");
    setup::detail::create(arrays.quad_amp, {{{1, 3}, {1, ne}}}, "the array quad_amp");
    setup::detail::create(arrays.surf_coef, {{{1, ne}}}, "the array surf_coef");
    setup::detail::create(arrays.spectrum, {{{1, ne}}}, "the array spectrum");
    set_normalisation(arrays.norm_ll, param);
  } else {  // the dipole models
    setup::detail::create(arrays.island_response, {{{1, 2}, {1, 2}, {1, ne}}}, "the array island_response");
    setup::detail::create(arrays.surf_coef, {{{1, ne}}}, "the array surf_coef");
    setup::detail::create(arrays.spectrum, {{{1, ne}}}, "the array spectrum");
  }

  setup_materials(param);
}

}  // namespace vardolin::run

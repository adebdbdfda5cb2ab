// The island model end to end for a whole spheroid (truncation 1) on a
// substrate equal to the ambient medium: without image terms its dipole
// polarizabilities are those of a free spheroid, V ea D/(ea + L D), with the
// closed-form depolarisation factors L of the two directions.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/model.h"
#include "optics_internal.h"
#include "setup/setup.h"

using vardolin::record::int_X_type;
using vardolin::record::int_Z_type;
using vardolin::record::param_type;
using vardolin::record::set_default_values;
using vardolin::setup::derive_geometry;
using vardolin::setup::set_normalisation;
using vardolin::model::Get_Int_XZ;
using vardolin::model::linsolver;
using vardolin::model::Set_Multipole_System;
using vardolin::optics::polarizability_island;

namespace {

using cplx = std::complex<double>;
constexpr double pi = std::numbers::pi;

// Leading multipole amplitudes of every energy, as the run loop keeps them.
rt::FArray<cplx, 3> island_response_of(const param_type& p) {
  const int M = p.Mpole_order;
  rt::FArray<int_X_type, 3> int_X({{{0, M}, {0, M}, {0, 1}}});
  rt::FArray<int_Z_type, 2> int_Z({{{0, M}, {0, 1}}});
  rt::FArray<double, 3> norm_ll({{{0, M}, {0, M}, {0, 1}}});
  rt::FArray<cplx, 3> matrix({{{1, 2 * M}, {1, 2 * M}, {0, 1}}});
  rt::FArray<cplx, 2> coef({{{1, 2 * M}, {0, 1}}});
  rt::FArray<cplx, 3> response({{{1, 2}, {0, 1}, {1, p.n_energy}}});
  set_normalisation(norm_ll, p);
  Get_Int_XZ(int_X, int_Z, p);
  for (int i = 1; i <= p.n_energy; ++i) {
    Set_Multipole_System(matrix, coef, i, p, int_X, int_Z, norm_ll);
    for (int m = 0; m <= 1; ++m) linsolver(&matrix(1, 1, m), &coef(1, m), 2 * M, p.solver_tol);
    for (int m = 0; m <= 1; ++m)
      for (int l = 1; l <= 2; ++l) response(l, m, i) = coef(l, m);
  }
  return response;
}

param_type spheroid(double radius_par, double radius_perp) {
  param_type p;
  set_default_values(p);
  p.radius_par = radius_par;
  p.radius_perp = radius_perp;
  p.truncation = 1.0;
  p.coverage = 0.1;
  derive_geometry(p);
  p.Mpole_order = 3;
  const std::vector<cplx> eps_island = {{-2.0, 0.3}, {-5.0, 0.5}, {3.0, 0.0}, {-12.0, 0.8}};
  p.n_energy = static_cast<int>(eps_island.size());
  p.energy.allocate({{{1, p.n_energy}}});
  p.eps_island.allocate({{{1, p.n_energy}}});
  p.eps_substrate.allocate({{{1, p.n_energy}}});
  for (int i = 1; i <= p.n_energy; ++i) {
    p.energy(i) = 1.0 + i;
    p.eps_island(i) = eps_island[static_cast<std::size_t>(i - 1)];
    p.eps_substrate(i) = cplx(p.eps_ambient, 0.0);
  }
  return p;
}

}  // namespace

TEST(Spheroid, WholeIslandWithoutImageHasTheFreeSpheroidPolarizabilities) {
  struct Case {
    double radius_par, radius_perp;
  };
  for (const Case c : {Case{8.8, 7.0}, Case{5.0, 2.0}, Case{4.0, 7.0}, Case{2.0, 6.0}}) {
    param_type p = spheroid(c.radius_par, c.radius_perp);
    // Depolarisation factors along the axis (Lz) and across it (Lx).
    const double a = c.radius_par, b = c.radius_perp;
    double Lz;
    if (b < a) {
      const double x = b / std::sqrt(a * a - b * b);
      Lz = (1 + x * x) * (1 - x * std::atan(1 / x));
    } else {
      const double x = b / std::sqrt(b * b - a * a);
      Lz = (x * x - 1) * (x / 2 * std::log((x + 1) / (x - 1)) - 1);
    }
    const double Lx = (1 - Lz) / 2;
    const double V = 4 * pi / 3 * a * a * b / (b * b * b);  // in units of R^3, R = radius_perp

    const auto response = island_response_of(p);
    rt::FArray<cplx, 2> alpha({{{1, 4}, {1, p.n_energy}}});
    polarizability_island(alpha, response, p);
    for (int i = 1; i <= p.n_energy; ++i) {
      const cplx ea(1.0, 0.0), D = p.eps_island(i) - ea;
      const cplx a1 = V * ea * D / (ea + Lx * D), a3 = V * ea * D / (ea + Lz * D);
      EXPECT_LT(std::abs(alpha(1, i) / a1 - 1.0), 1e-8) << a << " " << b << " i=" << i << " " << alpha(1, i) << " " << a1;
      EXPECT_LT(std::abs(alpha(3, i) / a3 - 1.0), 1e-8) << a << " " << b << " i=" << i << " " << alpha(3, i) << " " << a3;
    }
  }
}

// The multipole model with its truncation integrals: the exact solution of a
// whole spheroid in a uniform medium, the invisible island of the ambient's
// own material, and the settling of the leading amplitudes with the
// multipole order for a truncated island away from resonances.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "multipole_fixture.h"

using vardolin::record::cplx;
using vardolin::record::int_X_type;
using vardolin::record::int_Z_type;
using vardolin::record::param_type;
using vardolin::record::parse_modes;
using vardolin::model::Get_Int_XZ;
using vardolin::model::linsolver;
using vardolin::model::Set_Multipole_System;

namespace {

using mpt::pi;

struct Island {
  param_type p;
  rt::FArray<int_X_type, 3> int_X;
  rt::FArray<int_Z_type, 2> int_Z;
  rt::FArray<double, 3> norm_ll;
  rt::FArray<cplx, 3> A;
  rt::FArray<cplx, 2> b;
  bool have_tables = false;

  // An island of radii rpar, rperp (nm) cut at the signed ratio t, one
  // photon energy with the given dielectric functions.
  Island(int M, double rpar, double rperp, double t, cplx ei, cplx es, double ea,
         const char* integration) {
    p = island_record::island(rpar, rperp, t);
    p.Mpole_order = M;
    p.integration = integration;
    parse_modes(p);
    p.eps_ambient = ea;
    island_record::set_grid(p, {1.5}, ei, es);
    int_X.allocate({{{0, M}, {0, M}, {0, 1}}});
    int_Z.allocate({{{0, M}, {0, 1}}});
    mpt::fill_norm(norm_ll, M);
    A.allocate({{{1, 2 * M}, {1, 2 * M}, {0, 1}}});
    b.allocate({{{1, 2 * M}, {0, 1}}});
    Get_Int_XZ(int_X, int_Z, p);
    have_tables = int_Z(1, 0).p != 0.0;
  }
  void solve() {
    Set_Multipole_System(A, b, 1, p, int_X, int_Z, norm_ll);
    for (int m = 0; m <= 1; ++m) linsolver(&A(1, 1, m), &b(1, m), 2 * p.Mpole_order, p.solver_tol);
  }
};

// Depolarisation factor of a spheroid of radial coordinate x along its axis
// (m = 0) or across it (m = 1).
double depolarisation(bool oblate, int m, double x) {
  const double Lz = oblate ? (x * x + 1) * (1 - x * std::atan(1.0 / x))
                           : (x * x - 1) * (0.5 * x * std::log((x + 1) / (x - 1)) - 1);
  return m == 0 ? Lz : (1 - Lz) / 2;
}

}  // namespace

TEST(MultipolePhysics, WholeSpheroidMatchesTheUniformFieldSolution) {
  struct Case {
    double rpar;
    const char* integration;
  };
  for (const Case c : {Case{8.8, "gauleg"}, Case{8.8, "quadpack"}, Case{5.0, "gauleg"},
                       Case{5.0, "quadpack"}}) {
    mpt::ScopedTempCwd cwd;
    const bool oblate = c.rpar > 7.0;
    SCOPED_TRACE(testing::Message() << (oblate ? "oblate " : "prolate ") << c.integration);
    const cplx ei(-8.0, 0.6);
    const double ea = 1.0;
    Island is(6, c.rpar, 7.0, 1.0, ei, ea, ea, c.integration);
    if (!is.have_tables) GTEST_SKIP() << "no truncation integrals in this build";
    is.solve();
    const double x = is.p.xi0;
    const double K[2] = {std::sqrt(2.0 * pi / 3.0), -std::sqrt(pi / 3.0)};
    for (int m = 0; m <= 1; ++m) {
      const int_Z_type& z = is.int_Z(1, m);
      const cplx r = ea / (ea + depolarisation(oblate, m, x) * (ei - ea));
      const cplx A1 = K[m] * z.p * (1.0 - r) / (z.q * x * x * x);
      EXPECT_NEAR(std::abs(is.b(1, m) - A1), 0.0, 1e-9 * std::abs(A1)) << "m=" << m;
      for (int l = 2; l <= 6; ++l) {
        EXPECT_LT(std::abs(is.b(l, m)), 1e-8 * std::abs(A1)) << "A_" << l << " m=" << m;
        EXPECT_LT(std::abs(is.b(6 + l, m)), 1e-8 * std::abs(A1)) << "B_" << l << " m=" << m;
      }
    }
  }
}

TEST(MultipolePhysics, IslandOfAmbientMaterialIsInvisible) {
  struct Case {
    double rpar, t;
  };
  for (const Case c : {Case{8.8, 0.5}, Case{8.8, -0.4}, Case{5.0, 0.0}, Case{5.0, -0.6}}) {
    mpt::ScopedTempCwd cwd;
    SCOPED_TRACE(testing::Message() << "rpar=" << c.rpar << " t=" << c.t);
    Island is(5, c.rpar, 7.0, c.t, 1.0, cplx(3.0, 0.2), 1.0, "gauleg");
    if (!is.have_tables) GTEST_SKIP() << "no truncation integrals in this build";
    is.solve();
    for (int m = 0; m <= 1; ++m)
      for (int l = 1; l <= 5; ++l) EXPECT_LT(std::abs(is.b(l, m)), 1e-12) << "A_" << l << " m=" << m;
  }
}

// Away from resonances the leading amplitudes of a truncated dielectric island
// on a dielectric substrate settle as the multipole order grows: from order
// 14 to 28 they stay within a few parts in 10^4 of their value at order 28
// (the rim of the truncation makes the last digits creep slowly).
TEST(MultipolePhysics, LeadingAmplitudesSettleWithTheMultipoleOrder) {
  mpt::ScopedTempCwd cwd;
  const int top = 28;
  std::vector<std::array<cplx, 2>> lead;  // A_1 of the orders m = 0, 1
  std::vector<int> orders;
  for (int M = 14; M <= top; M += 2) {
    Island is(M, 8.8, 7.0, 0.5, cplx(6.0, 0.5), 3.0, 1.0, "gauleg");
    if (!is.have_tables) GTEST_SKIP() << "no truncation integrals in this build";
    is.solve();
    lead.push_back({is.b(1, 0), is.b(1, 1)});
    orders.push_back(M);
  }
  for (std::size_t k = 0; k < lead.size(); ++k)
    for (int m = 0; m <= 1; ++m)
      EXPECT_LT(std::abs(lead[k][m] - lead.back()[m]), 1e-3 * std::abs(lead.back()[m]))
          << "A_1 m=" << m << " at order " << orders[k];
}

// The multipole system of one photon energy: exciting-field strengths, the
// vanishing of the image terms for a substrate equal to the ambient, exact
// zeros, rows without the dipole terms, complete overwriting, and the exact
// degree-1 solution of a whole spheroid in a uniform medium.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "multipole_fixture.h"

using vardolin::record::cplx;
using vardolin::record::int_X_type;
using vardolin::record::int_Z_type;
using vardolin::record::param_type;
using vardolin::model::linsolver;
using vardolin::model::Set_Multipole_System;

using mpt::pi;

namespace {

struct System {
  rt::FArray<cplx, 3> A;
  rt::FArray<cplx, 2> b;
  rt::FArray<int_X_type, 3> int_X;
  rt::FArray<int_Z_type, 2> int_Z;
  rt::FArray<double, 3> norm_ll;
  explicit System(int M) {
    A.allocate({{{1, 2 * M}, {1, 2 * M}, {0, 1}}});
    b.allocate({{{1, 2 * M}, {0, 1}}});
    mpt::fill_synthetic(int_X, int_Z, M);
    mpt::fill_norm(norm_ll, M);
  }
};

void substrate_equal_to_ambient(param_type& p, double eps) {
  p.eps_ambient = eps;
  for (int i = 1; i <= p.n_energy; ++i) p.eps_substrate(i) = cplx(eps, 0.0);
}

}  // namespace

// The default field angles pi/4 and 0 give K0 = sqrt(2 pi/3) and
// K1 = sqrt(pi/3); with es = ea the dipole rows carry them alone.
TEST(MultipoleSystem, FieldStrengthsOfTheDefaultAngles) {
  const double K0 = std::sqrt(2.0 * pi / 3.0), K1 = std::sqrt(pi / 3.0);
  for (bool above : {true, false}) {
    SCOPED_TRACE(above ? "above" : "below");
    const int M = 3;
    param_type p = mpt::make_param(M, 0.9, 0.6, above);
    substrate_equal_to_ambient(p, 1.0);
    System s(M);
    Set_Multipole_System(s.A, s.b, 1, p, s.int_X, s.int_Z, s.norm_ll);
    const double x = p.xi0;
    for (int m = 0; m <= 1; ++m) {
      const double p1 = s.int_Z(1, m).p, dp1 = s.int_Z(1, m).dp;
      if (m == 0) {
        EXPECT_NEAR(s.b(1, 0).real(), K0 * p1 / x, 1e-15 * K0 * std::abs(p1 / x));
        EXPECT_NEAR(s.b(M + 1, 0).real(), K0 * dp1, 1e-15 * K0 * std::abs(dp1));
      } else {
        EXPECT_NEAR(s.b(1, 1).real(), -K1 * p1 / x, 1e-15 * K1 * std::abs(p1 / x));
        EXPECT_NEAR(s.b(M + 1, 1).real(), -K1 * dp1, 1e-15 * K1 * std::abs(dp1));
      }
      EXPECT_EQ(s.b(1, m).imag(), 0.0);
      EXPECT_EQ(s.b(M + 1, m).imag(), 0.0);
    }
    // Rows 2..M of the m = 0 right-hand side vanish with es = ea.
    for (int l = 2; l <= M; ++l) EXPECT_EQ(s.b(l, 0), cplx(0.0));
  }
}

// A field along the normal (theta = 0) has no m = 1 part and one in the
// plane (theta = pi/2, phi = 0) no m = 0 part.
TEST(MultipoleSystem, FieldAnglesSelectTheAzimuthalOrder) {
  const int M = 2;
  param_type p = mpt::make_param(M, 0.9, 0.6, true);
  System s(M);
  p.field_theta = 0.0;
  Set_Multipole_System(s.A, s.b, 1, p, s.int_X, s.int_Z, s.norm_ll);
  for (int k = 1; k <= 2 * M; ++k) EXPECT_EQ(std::abs(s.b(k, 1)), 0.0) << k;
  EXPECT_NE(std::abs(s.b(1, 0)), 0.0);
  p.field_theta = pi / 2;
  Set_Multipole_System(s.A, s.b, 1, p, s.int_X, s.int_Z, s.norm_ll);
  for (int k = 1; k <= 2 * M; ++k) EXPECT_LT(std::abs(s.b(k, 0)), 1e-15) << k;
  EXPECT_NE(std::abs(s.b(1, 1)), 0.0);
}

// With es = ea the exterior image terms drop out of the matrix: the elements
// of the potential and displacement rows on the exterior columns are the
// diagonal surface terms alone.
TEST(MultipoleSystem, ImageTermsVanishForSubstrateEqualToAmbient) {
  for (bool above : {true, false}) {
    SCOPED_TRACE(above ? "above" : "below");
    const int M = 4;
    param_type p = mpt::make_param(M, 1.3, 0.4, above);
    substrate_equal_to_ambient(p, 2.25);
    System s(M);
    Set_Multipole_System(s.A, s.b, 2, p, s.int_X, s.int_Z, s.norm_ll);
    const double x = p.xi0;
    for (int m = 0; m <= 1; ++m)
      for (int l = 1; l <= M; ++l)
        for (int lp = 1; lp <= M; ++lp) {
          const double q = s.int_Z(lp, m).q, dq = s.int_Z(lp, m).dq;
          const cplx e1 = l == lp ? cplx(std::pow(x, lp + 1) * q) : cplx(0.0);
          const cplx e2 = l == lp ? cplx(std::pow(x, lp + 2) * 2.25 * dq) : cplx(0.0);
          EXPECT_NEAR(std::abs(s.A(l, lp, m) - e1), 0.0, 1e-14 * (1 + std::abs(e1)));
          EXPECT_NEAR(std::abs(s.A(M + l, lp, m) - e2), 0.0, 1e-14 * (1 + std::abs(e2)));
        }
  }
}

// Exact zeros: the m = 1 potential rows and the m = 0 displacement rows of
// the right-hand side are real; rows l >= 2 carry no dipole terms.
TEST(MultipoleSystem, ExactZerosAndRowsWithoutDipoleTerms) {
  const double K0 = std::sqrt(2.0 * pi / 3.0), K1 = std::sqrt(pi / 3.0);
  for (bool above : {true, false}) {
    SCOPED_TRACE(above ? "above" : "below");
    const int M = 5;
    param_type p = mpt::make_param(M, 0.7, 0.8, above);
    System s(M);
    Set_Multipole_System(s.A, s.b, 2, p, s.int_X, s.int_Z, s.norm_ll);
    const cplx ea = 1.0, es = p.eps_substrate(2);
    const double x = p.xi0, t = p.abs_truncation;
    const double p1_0 = s.int_Z(1, 0).p, dp1_1 = s.int_Z(1, 1).dp;
    for (int l = 1; l <= M; ++l) {
      EXPECT_EQ(s.b(l, 1).imag(), 0.0) << l;
      EXPECT_EQ(s.b(M + l, 0).imag(), 0.0) << l;
      if (l < 2) continue;
      EXPECT_EQ(s.b(l, 1), cplx(0.0)) << l;
      EXPECT_EQ(s.b(M + l, 0), cplx(0.0)) << l;
      // The m = 0 potential row is the image term of the field alone, the
      // m = 1 displacement row likewise.
      const double g = std::sqrt(3.0) * t * s.norm_ll(l, 0, 0) * s.int_X(l, 0, 0).pp -
                       (p1_0 / x) * s.norm_ll(l, 1, 0) * s.int_X(l, 1, 0).pp;
      const double h = s.norm_ll(l, 1, 1) * s.int_X(l, 1, 1).pp;
      const double sign = (l % 2 == 0) ? -1.0 : 1.0;  // (-1)^(l+1)
      const cplx e0 = above ? K0 * (ea - es) / es * g : K0 * sign * (es - ea) / es * g;
      const cplx e1 = above ? -K1 * dp1_1 * (ea - es) * h : -K1 * dp1_1 * sign * (es - ea) * h;
      EXPECT_NEAR(std::abs(s.b(l, 0) - e0), 0.0, 1e-14 * std::abs(e0)) << l;
      EXPECT_NEAR(std::abs(s.b(M + l, 1) - e1), 0.0, 1e-14 * std::abs(e1)) << l;
    }
  }
}

// A second call at another energy leaves nothing of the first: every element
// of both orders equals that of a call on fresh arrays.
TEST(MultipoleSystem, EveryElementOverwritten) {
  for (int M : {1, 3}) {
    for (bool above : {true, false}) {
      param_type p = mpt::make_param(M, 1.1, 0.5, above);
      System s(M), fresh(M);
      const double nan = std::numeric_limits<double>::quiet_NaN();
      s.A.fill(cplx(nan, nan));
      s.b.fill(cplx(nan, nan));
      Set_Multipole_System(s.A, s.b, 1, p, s.int_X, s.int_Z, s.norm_ll);
      Set_Multipole_System(s.A, s.b, 2, p, s.int_X, s.int_Z, s.norm_ll);
      Set_Multipole_System(fresh.A, fresh.b, 2, p, fresh.int_X, fresh.int_Z, fresh.norm_ll);
      for (std::size_t k = 0; k < s.A.size(); ++k) EXPECT_EQ(s.A.data()[k], fresh.A.data()[k]) << k;
      for (std::size_t k = 0; k < s.b.size(); ++k) EXPECT_EQ(s.b.data()[k], fresh.b.data()[k]) << k;
      // The energy matters: the first call's system differs.
      System first(M);
      Set_Multipole_System(first.A, first.b, 1, p, first.int_X, first.int_Z, first.norm_ll);
      EXPECT_NE(first.A(1, M + 1, 0), s.A(1, M + 1, 0));
    }
  }
}

// ---------------------------------------------------------------- physics
// A whole spheroid (t = 1) in a medium equal to the substrate is a spheroid
// in a uniform field: only the degree-1 amplitudes survive, the interior
// field is ea/(ea + L (ei - ea)) times the applied one, L the depolarisation
// factor along the field, and the exterior dipole follows from it.
namespace {

struct Degree1 {
  double p, dp, q, dq;  // normalised spheroidal functions of degree 1 at x
  double L;             // depolarisation factor along the field
};

Degree1 degree1(bool oblate, int m, double x) {
  Degree1 d{};
  if (oblate) {
    const double s = x * x + 1, a = std::atan(1.0 / x), rs = std::sqrt(s);
    const double Lz = s * (1 - x * a);
    if (m == 0) d = {x, 1.0, 3 * (1 - x * a), 3 * (x / s - a), Lz};
    else d = {rs, x / rs, 1.5 * rs * (a - x / s), 1.5 * (x * a - (x * x + 2) / s) / rs, (1 - Lz) / 2};
  } else {
    const double s = x * x - 1, Q0 = 0.5 * std::log((x + 1) / (x - 1)), rs = std::sqrt(s);
    const double Lz = s * (x * Q0 - 1);
    if (m == 0) d = {x, 1.0, 3 * (x * Q0 - 1), 3 * (Q0 - x / s), Lz};
    else d = {rs, x / rs, 1.5 * (x / rs - rs * Q0), 1.5 * ((x * x - 2) / s - x * Q0) / rs, (1 - Lz) / 2};
  }
  return d;
}

// Tables that are exact for the degree-1 columns: the regular degree-1 image
// functions differ from the direct ones by a constant (m = 0: xi' eta' =
// xi eta - 2h) or not at all (m = 1: the distance from the axis), whatever
// the truncation, and their xi-derivatives likewise. For a whole spheroid
// (full) the Legendre overlaps are those of the full interval; otherwise
// they keep arbitrary values. Higher image columns carry arbitrary values.
void degree1_exact_tables(System& s, int M, bool oblate, double x, double t, bool full) {
  const double h = x * t;
  for (int m = 0; m <= 1; ++m) {
    const Degree1 d = degree1(oblate, m, x);
    s.int_Z(1, m) = {d.p, d.dp, d.q, d.dq};
    s.int_Z(0, m) = {m == 0 ? 1.0 : 0.0, 0.0, 0.0, 0.0};
    for (int l = 0; l <= M; ++l)
      for (int lp = 0; lp <= M; ++lp) {
        int_X_type& X = s.int_X(l, lp, m);
        if (m == 1 && (l == 0 || lp == 0)) X = {};
        if (full) {
          X.pp = 0.0;
          if (l == lp)
            X.pp = m == 0 ? 2.0 / (2 * l + 1) : (l == 0 ? 0.0 : 2.0 * l * (l + 1) / (2 * l + 1));
        }
      }
    for (int l = 0; l <= M; ++l) {
      int_X_type& X = s.int_X(l, 1, m);
      X.p_img = m == 0 ? x * X.pp - 2 * h * s.int_X(l, 0, 0).pp : d.p * X.pp;
      X.dp_img = m == 0 ? X.pp : d.dp * X.pp;
      for (int lp = 2; lp <= M; ++lp) {
        s.int_X(l, lp, m).p_img *= 0.2;
        s.int_X(l, lp, m).dp_img *= 0.2;
      }
    }
  }
}

}  // namespace

TEST(MultipoleSystem, WholeSpheroidInUniformMediumHasTheClosedFormSolution) {
  struct Case {
    bool oblate;
    double x;
    double eps;
    cplx ei;
    int M;
  };
  const Case cases[] = {{true, 0.8, 1.0, {-8.0, 0.6}, 1},   {true, 0.8, 1.0, {-8.0, 0.6}, 6},
                        {true, 2.0, 2.25, {12.0, 1.0}, 4},  {false, 1.5, 1.0, {-3.0, 0.3}, 5},
                        {false, 1.05, 1.7, {-20.0, 2.0}, 3}};
  for (const Case& c : cases) {
    mpt::ScopedTempCwd cwd;
    SCOPED_TRACE(testing::Message() << (c.oblate ? "oblate" : "prolate") << " x=" << c.x
                                    << " M=" << c.M);
    const int M = c.M;
    param_type p = mpt::make_param(M, c.x, 1.0, true, 1);
    p.island_type = c.oblate ? "oblate" : "prolate";
    substrate_equal_to_ambient(p, c.eps);
    p.eps_island(1) = c.ei;
    System s(M);
    degree1_exact_tables(s, M, c.oblate, c.x, 1.0, true);
    Set_Multipole_System(s.A, s.b, 1, p, s.int_X, s.int_Z, s.norm_ll);
    const double K[2] = {std::sqrt(2.0 * pi / 3.0), -std::sqrt(pi / 3.0)};
    const cplx ea = c.eps, es = c.eps, ei = c.ei;
    for (int m = 0; m <= 1; ++m) {
      linsolver(&s.A(1, 1, m), &s.b(1, m), 2 * M, p.solver_tol);
      const Degree1 d = degree1(c.oblate, m, c.x);
      const cplx r = ea / (ea + d.L * (ei - ea));  // interior over applied field
      const cplx A1 = K[m] * d.p * (1.0 - r) / (d.q * std::pow(c.x, 3));
      const cplx cm = m == 0 ? -2.0 * es / (ei + es) : -2.0 * ei / (ei + es);
      EXPECT_NEAR(std::abs(s.b(1, m) - A1), 0.0, 1e-12 * std::abs(A1)) << "m=" << m;
      EXPECT_NEAR(std::abs(s.b(M + 1, m) * cm / K[m] - r), 0.0, 1e-12 * std::abs(r)) << "m=" << m;
      for (int l = 2; l <= M; ++l) {
        EXPECT_LT(std::abs(s.b(l, m)), 1e-12 * std::abs(A1)) << "A_" << l << " m=" << m;
        EXPECT_LT(std::abs(s.b(M + l, m)), 1e-12 * std::abs(A1)) << "B_" << l << " m=" << m;
      }
    }
  }
}

// An island of the ambient's own material changes nothing: the exciting
// field with its substrate images is reproduced inside, and no exterior
// amplitude arises, whatever the truncation, the substrate and the side of
// the plane the centre lies on.
TEST(MultipoleSystem, IslandOfAmbientMaterialHasNoExteriorAmplitudes) {
  struct Case {
    bool oblate, above;
    double x, t;
    int M;
  };
  const Case cases[] = {{true, true, 0.8, 0.5, 4}, {true, false, 0.8, 0.3, 3},
                        {false, true, 1.4, 0.0, 5}, {false, false, 1.2, 0.7, 2},
                        {true, true, 1.1, 1.0, 1}};
  for (const Case& c : cases) {
    mpt::ScopedTempCwd cwd;
    SCOPED_TRACE(testing::Message() << (c.oblate ? "oblate" : "prolate")
                                    << (c.above ? " above" : " below") << " t=" << c.t);
    const int M = c.M;
    param_type p = mpt::make_param(M, c.x, c.t, c.above, 1);
    p.eps_ambient = 1.3;
    p.eps_island(1) = 1.3;
    p.eps_substrate(1) = cplx(4.0, 1.5);
    System s(M);
    degree1_exact_tables(s, M, c.oblate, c.x, c.t, false);
    Set_Multipole_System(s.A, s.b, 1, p, s.int_X, s.int_Z, s.norm_ll);
    for (int m = 0; m <= 1; ++m) {
      linsolver(&s.A(1, 1, m), &s.b(1, m), 2 * M, p.solver_tol);
      double interior = 0.0;
      for (int l = 1; l <= M; ++l) interior = std::max(interior, std::abs(s.b(M + l, m)));
      EXPECT_GT(interior, 0.1) << "m=" << m;
      for (int l = 1; l <= M; ++l) EXPECT_LT(std::abs(s.b(l, m)), 1e-13) << "A_" << l << " m=" << m;
    }
  }
}

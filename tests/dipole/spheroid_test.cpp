// Dipole model of a bare spheroidal island: shape factors against the
// textbook depolarisation factors, the image orders in their limits, and the
// refusal of an unsupported order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "e2e.h"
#include "fixture.h"
#include "in_process.h"
#include "yamaguchi.h"

using vardolin::record::cplx;
using vardolin::record::param_type;
using vardolin::model::spheroid_shape_factors;
using vardolin::model::Spheroid_Yamaguchi;

namespace {

using fixture::pi;

struct Shape {
  double rpar, rperp;
};
// Oblate and prolate islands, from nearly spherical to strongly flattened.
const Shape kShapes[] = {{8.8, 7.0}, {20.0, 2.0}, {7.01, 7.0}, {5.0, 7.0}, {1.0, 9.0}, {6.99, 7.0}};

TEST(SpheroidShapeFactors, MatchTextbookDepolarisationFactorsAndSumRule) {
  for (const auto& s : kShapes) {
    SCOPED_TRACE(testing::Message() << "rpar " << s.rpar << " rperp " << s.rperp);
    const param_type p = fixture::island(s.rpar, s.rperp, 1.0, 1, 1.0, 1.0);
    const double q = p.foci_distance / p.radius_perp;
    const auto f = spheroid_shape_factors(p.island_type == "oblate", p.xi0, q);
    // Semi-axes in units of R: rpar/R in the plane (twice), 1 along the normal.
    const double a = s.rpar / s.rperp;
    EXPECT_NEAR(f.Lz, fixture::axial_depolarization(1.0, a), 1e-9);
    EXPECT_NEAR(f.Lx, (1.0 - fixture::axial_depolarization(1.0, a)) / 2.0, 1e-9);
    EXPECT_NEAR(2.0 * f.Lx + f.Lz, 1.0, 1e-12);
    EXPECT_NEAR(f.V, 4.0 * pi / 3.0 * a * a, 1e-9 * f.V);
  }
}

TEST(SpheroidShapeFactors, ApproachTheSphereWithGrowingXi0) {
  // A sphere has the dipole factor 1/3 and the quadrupole factor 2/5; the
  // spheroids approach it as 1/xi0^2.
  for (bool oblate : {true, false}) {
    for (double x : {10.0, 40.0}) {
      SCOPED_TRACE(testing::Message() << (oblate ? "oblate" : "prolate") << " xi0 " << x);
      const auto f = spheroid_shape_factors(oblate, x, 1.0 / x);
      const double tol = 1.0 / (x * x);
      EXPECT_NEAR(f.Lx, 1.0 / 3.0, tol);
      EXPECT_NEAR(f.Lz, 1.0 / 3.0, tol);
      EXPECT_NEAR(f.F1, 2.0 / 5.0, tol);
      EXPECT_NEAR(f.F2, 2.0 / 5.0, tol);
      // Volume with the semi-axes q sqrt(x^2 +- 1) (twice) and q x = 1.
      EXPECT_NEAR(f.V, 4.0 * pi / 3.0 * (1.0 + (oblate ? tol : -tol)), 1e-12);
    }
  }
}

// Depolarisation factor of the multipole of order 2 and azimuthal order m
// from the interior (Pm) and exterior (Qm) spheroidal solutions of Laplace's
// equation: continuity of the potential and of the normal displacement on
// the surface xi0 gives ea + F (ei - ea) in the denominator with
// F = P'Q / (P'Q - PQ').
template <class Fp, class Fq>
double legendre_ratio(Fp Pm, Fq Qm, double x) {
  const double d = 1e-5 * x;
  const double dP = (Pm(x + d) - Pm(x - d)) / (2.0 * d);
  const double dQ = (Qm(x + d) - Qm(x - d)) / (2.0 * d);
  return dP * Qm(x) / (dP * Qm(x) - Pm(x) * dQ);
}

TEST(SpheroidShapeFactors, QuadrupoleFactorsAreTheLegendreRatiosOfOrderTwo) {
  // Prolate: Legendre functions of the first and second kind, Q0 = arccoth x;
  // oblate: the same at the imaginary argument i x, Q0 = arccot x. The
  // factor F1 belongs to m = 0 (perpendicular), F2 to m = 1 (parallel).
  for (double x : {1.05, 1.2, 2.0, 5.0}) {
    SCOPED_TRACE(testing::Message() << "prolate xi0 " << x);
    auto Q0 = [](double t) { return 0.5 * std::log((t + 1.0) / (t - 1.0)); };
    auto P20 = [](double t) { return (3.0 * t * t - 1.0) / 2.0; };
    auto Q20 = [&](double t) { return (3.0 * t * t - 1.0) / 2.0 * Q0(t) - 1.5 * t; };
    auto P21 = [](double t) { return 3.0 * t * std::sqrt(t * t - 1.0); };
    auto Q21 = [&](double t) {
      return std::sqrt(t * t - 1.0) * (3.0 * t * Q0(t) - (3.0 * t * t - 2.0) / (t * t - 1.0));
    };
    const auto f = spheroid_shape_factors(false, x, 1.0);
    EXPECT_NEAR(f.F1, legendre_ratio(P20, Q20, x), 1e-7);
    EXPECT_NEAR(f.F2, legendre_ratio(P21, Q21, x), 1e-7);
  }
  for (double x : {0.1, 0.3, 1.0, 5.0}) {
    SCOPED_TRACE(testing::Message() << "oblate xi0 " << x);
    auto Q0 = [](double t) { return std::atan(1.0 / t); };
    auto P20 = [](double t) { return (3.0 * t * t + 1.0) / 2.0; };
    auto Q20 = [&](double t) { return (3.0 * t * t + 1.0) / 2.0 * Q0(t) - 1.5 * t; };
    auto P21 = [](double t) { return 3.0 * t * std::sqrt(t * t + 1.0); };
    auto Q21 = [&](double t) {
      return std::sqrt(t * t + 1.0) * (3.0 * t * Q0(t) - (3.0 * t * t + 2.0) / (t * t + 1.0));
    };
    const auto f = spheroid_shape_factors(true, x, 1.0);
    EXPECT_NEAR(f.F1, legendre_ratio(P20, Q20, x), 1e-7);
    EXPECT_NEAR(f.F2, legendre_ratio(P21, Q21, x), 1e-7);
  }
}

// Bare-model response for one order and one substrate.
rt::FArray<cplx, 3> response(param_type& p, int order) {
  p.Mpole_order = order;
  rt::FArray<cplx, 3> r({{{1, 2}, {1, 2}, {1, p.n_energy}}});
  Spheroid_Yamaguchi(p, r);
  return r;
}

void expect_close(cplx got, cplx want, double rel) {
  EXPECT_NEAR(got.real(), want.real(), rel * std::abs(want) + 1e-300);
  EXPECT_NEAR(got.imag(), want.imag(), rel * std::abs(want) + 1e-300);
}

TEST(SpheroidYamaguchi, OrderZeroIsTheFreeEllipsoidWhateverTheSubstrate) {
  const cplx ei(-10.0, 0.8);
  for (const auto& s : {Shape{8.8, 7.0}, Shape{5.0, 7.0}}) {
    param_type glass = fixture::island(s.rpar, s.rperp, 0.5, 3, ei, 2.25);
    param_type metal = fixture::island(s.rpar, s.rperp, 0.5, 3, ei, cplx(-20.0, 1.0));
    const auto rg = response(glass, 0);
    const auto rm = response(metal, 0);
    const double a = s.rpar / s.rperp;
    const double Lz = fixture::axial_depolarization(1.0, a), Lx = (1.0 - Lz) / 2.0;
    const double V = 4.0 * pi / 3.0 * a * a;
    for (int i = 1; i <= 3; ++i) {
      for (int l = 1; l <= 2; ++l)
        for (int j = 1; j <= 2; ++j) EXPECT_EQ(rg(l, j, i), rm(l, j, i));
      EXPECT_EQ(rg(2, 1, i), cplx(0.0));
      EXPECT_EQ(rg(2, 2, i), cplx(0.0));
      expect_close(rg(1, 1, i), V * (ei - 1.0) / (1.0 + Lx * (ei - 1.0)), 1e-9);
      expect_close(rg(1, 2, i), V * (ei - 1.0) / (1.0 + Lz * (ei - 1.0)), 1e-9);
    }
  }
}

TEST(SpheroidYamaguchi, SubstrateEqualToAmbientRemovesTheImage) {
  const cplx ei(-6.0, 0.4);
  for (const auto& s : {Shape{8.8, 7.0}, Shape{5.0, 7.0}}) {
    param_type p = fixture::island(s.rpar, s.rperp, 0.7, 2, ei, 1.0);
    const auto r0 = response(p, 0);
    const auto r1 = response(p, 1);
    const auto r2 = response(p, 2);
    for (int i = 1; i <= 2; ++i) {
      // Order 1: the image dipole vanishes, the quadrupole terms stay -h times the dipole.
      expect_close(r1(1, 1, i), r0(1, 1, i), 1e-15);
      expect_close(r1(1, 2, i), r0(1, 2, i), 1e-15);
      expect_close(r1(2, 1, i), -0.7 * r0(1, 1, i), 1e-15);
      expect_close(r1(2, 2, i), -0.7 * r0(1, 2, i), 1e-15);
      // Order 2 falls back on order 0.
      for (int l = 1; l <= 2; ++l)
        for (int j = 1; j <= 2; ++j) expect_close(r2(l, j, i), r0(l, j, i), 1e-15);
    }
  }
}

TEST(SpheroidYamaguchi, ImageQuadrupoleEntersAtSecondOrderInTheImageCoupling) {
  // The image quadrupole acts back on the dipole only through the image
  // coupling twice: the dipole polarizabilities of order 2 differ from those
  // of order 1 by a term in b^2, so halving the substrate contrast quarters
  // the difference. A wrong factor in either denominator leaves a term in b.
  const cplx ei(-8.0, 0.5);
  for (const auto& s : {Shape{8.8, 7.0}, Shape{5.0, 7.0}}) {
    SCOPED_TRACE(testing::Message() << "rpar " << s.rpar);
    double diff[2][2];
    for (int k = 0; k < 2; ++k) {
      param_type p = fixture::island(s.rpar, s.rperp, 0.8, 1, ei, k == 0 ? 1.02 : 1.01);
      const auto r1 = response(p, 1);
      const auto r2 = response(p, 2);
      diff[k][0] = std::abs(r2(1, 1, 1) - r1(1, 1, 1)) / std::abs(r1(1, 1, 1));
      diff[k][1] = std::abs(r2(1, 2, 1) - r1(1, 2, 1)) / std::abs(r1(1, 2, 1));
    }
    for (int d = 0; d < 2; ++d) {
      EXPECT_GT(diff[1][d], 0.0);
      EXPECT_NEAR(diff[0][d] / diff[1][d], 4.0, 0.1);
    }
  }
}

TEST(SpheroidYamaguchi, ImageDipoleOfAPerfectMirrorDoublesInThePerpendicularDirection) {
  // A substrate that screens completely (es -> infinity) gives b = -1/(32 pi h^3):
  // the island's own image field, twice as strong along the normal.
  param_type p = fixture::island(8.8, 7.0, 0.9, 1, cplx(-8.0, 0.5), cplx(-1e12, 0.0));
  const auto r0 = response(p, 0);
  const auto r1 = response(p, 1);
  const double h = 0.9, b = -1.0 / (4.0 * pi * std::pow(2.0 * h, 3));
  const cplx P = r0(1, 1, 1), Z = r0(1, 2, 1);
  expect_close(r1(1, 1, 1), P / (1.0 + b * P), 1e-9);
  expect_close(r1(1, 2, 1), Z / (1.0 + 2.0 * b * Z), 1e-9);
}

TEST(SpheroidYamaguchi, CentreOnTheSubstratePlaneDoesNotCrash) {
  // h = 0: the image coupling divides by zero; order 0 is unaffected.
  param_type p = fixture::island(8.8, 7.0, 0.0, 2, cplx(-8.0, 0.5), 2.25);
  const auto r0 = response(p, 0);
  EXPECT_TRUE(std::isfinite(std::abs(r0(1, 1, 1))));
  EXPECT_TRUE(std::isfinite(std::abs(r0(1, 2, 2))));
  response(p, 1);  // whatever the arithmetic gives, without a trap
  response(p, 2);
}

TEST(SpheroidYamaguchi, UnsupportedOrderStopsAtTheFirstEnergy) {
  for (int order : {5, -1, 3}) {
    param_type p = fixture::island(8.8, 7.0, 0.9, 3, cplx(-8.0, 0.5), 2.25);
    rt::FArray<cplx, 3> resp({{{1, 2}, {1, 2}, {1, 3}}});
    resp.fill(cplx(7.0, 7.0));
    p.Mpole_order = order;
    const auto r = in_process::call([&] { Spheroid_Yamaguchi(p, resp); });
    char want[100];
    std::snprintf(want, sizeof want, "  Error in Spheroid_Yamaguchi for param%%Mpole_order :  %12d\n",
                  order);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(in_process::is_stop(r.error, want, true));
    // Stopped at the first energy: nothing stored.
    EXPECT_EQ(resp(1, 1, 1), cplx(7.0, 7.0));
  }
}

}  // namespace

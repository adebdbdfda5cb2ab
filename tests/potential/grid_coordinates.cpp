// Spheroidal coordinates of grid points and the accumulated grid tables.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "potential_mod.h"

using vardolin::potential::Cart_to_Oblate;
using vardolin::potential::Cart_to_Prolate;
using vardolin::potential::Linear_Grid;

namespace {

// Tests the Cartesian-to-spheroidal conversions for oblate and prolate shapes, and the linear grid
// builder. The azimuth is checked in every quadrant, a few points are compared with known
// coordinates, and a grid of points is converted and mapped back through to_cart to recover the
// start. Linear_Grid is checked against a running sum of the step, so rounding builds up along the
// grid.
const double pi = std::numbers::pi;

using Conv = void (*)(double, double, double, double, double&, double&, double&);

// Back from spheroidal coordinates to the Cartesian point.
void to_cart(bool oblate, double a, double xi, double eta, double phi, double& x, double& y,
             double& z) {
  // Using xi^2 + 1 for oblate and xi^2 - 1 for prolate lets one formula invert both shapes, with
  // rho = a sqrt(s(1 - eta^2)) and z = a xi eta.
  const double s = oblate ? xi * xi + 1.0 : xi * xi - 1.0;
  const double rho = a * std::sqrt(s * (1.0 - eta * eta));
  x = rho * std::cos(phi);
  y = rho * std::sin(phi);
  z = a * xi * eta;
}

TEST(GridCoordinates, AzimuthByQuadrantForBothShapes) {
  struct Case {
    double x, y, phi;
  };
  // The last case has y = -0.0, and the checks below require phi = 0 there, never 2 pi.
  const Case cases[] = {{0, 1, pi / 2},       {0, -1, 3 * pi / 2},   {-1, 0, pi},
                        {1, 0, 0},            {1, 1, pi / 4},        {-1, 1, 3 * pi / 4},
                        {-1, -1, 5 * pi / 4}, {1, -1, 7 * pi / 4},   {0.5, -0.0, 0}};
  for (Conv conv : {&Cart_to_Oblate, &Cart_to_Prolate}) {
    for (const Case& c : cases) {
      // z lies on both sides of the plane to show that phi does not depend on the height.
      for (double z : {-0.7, 0.3}) {
        double xi, eta, phi;
        conv(0.8, c.x, c.y, z, xi, eta, phi);
        EXPECT_NEAR(phi, c.phi, 1e-15) << c.x << ", " << c.y;
        EXPECT_GE(phi, 0.0);
        EXPECT_LT(phi, 2 * pi);
      }
    }
  }
}

TEST(GridCoordinates, OblateListedPoints) {
  const double a = 1.3;
  double xi, eta, phi;
  // (a, 0, -a/2): xi = 0.80024..., eta = -0.62481...
  Cart_to_Oblate(a, a, 0.0, -a / 2, xi, eta, phi);
  EXPECT_EQ(phi, 0.0);
  EXPECT_NEAR(xi, 0.80024, 5e-6);
  EXPECT_NEAR(eta, -0.62481, 5e-6);
  EXPECT_NEAR(a * xi * eta, -a / 2, 1e-14);
  // Focal disc: xi = 0 and eta = sqrt(1 - (rho/a)^2), not negative.
  Cart_to_Oblate(a, 0.3 * a, 0.4 * a, 0.0, xi, eta, phi);
  EXPECT_NEAR(xi, 0.0, 1e-7);
  // With rho = 0.5 a, eta = sqrt(1 - 0.25).
  EXPECT_NEAR(eta, std::sqrt(1.0 - 0.25), 1e-14);
  EXPECT_GE(eta, 0.0);
}

TEST(GridCoordinates, ProlateListedPoints) {
  const double a = 0.9;
  double xi, eta, phi;
  Cart_to_Prolate(a, a, 0.0, 0.0, xi, eta, phi);
  // At (a, 0, 0) both foci at z = +-a are sqrt(2) a away, so xi = sqrt(2) and eta = 0; at z = 2a
  // the distances are sqrt(2) a and sqrt(10) a, giving half their sum and half their difference.
  EXPECT_NEAR(xi, std::sqrt(2.0), 1e-15);
  EXPECT_EQ(eta, 0.0);
  EXPECT_EQ(phi, 0.0);
  Cart_to_Prolate(a, a, 0.0, 2 * a, xi, eta, phi);
  EXPECT_NEAR(xi, (std::sqrt(10.0) + std::sqrt(2.0)) / 2, 1e-15);
  EXPECT_NEAR(eta, (std::sqrt(10.0) - std::sqrt(2.0)) / 2, 1e-15);
  // Below the plane z = 0 eta is negative without a separate test.
  Cart_to_Prolate(a, a, 0.0, -2 * a, xi, eta, phi);
  EXPECT_NEAR(eta, -(std::sqrt(10.0) - std::sqrt(2.0)) / 2, 1e-15);
}

TEST(GridCoordinates, RoundTripOverAGridOfPoints) {
  for (bool oblate : {true, false}) {
    const Conv conv = oblate ? &Cart_to_Oblate : &Cart_to_Prolate;
    const double a = oblate ? 0.78 : 1.6;
    for (double x : {-2.1, -0.4, 0.0, 0.9}) {
      for (double y : {-1.3, 0.2, 1.7}) {
        for (double z : {-1.9, -0.3, 0.0, 0.6, 2.0}) {
          // On the focal disc xi is 0 and eta is taken non-negative, so the sign of z cannot be
          // recovered; the listed-points test covers that case.
          if (oblate && z == 0.0 && std::hypot(x, y) < a) continue;  // focal disc
          double xi, eta, phi, bx, by, bz;
          conv(a, x, y, z, xi, eta, phi);
          // xi ranges are [0, inf) for oblate and [1, inf) for prolate.
          EXPECT_GE(xi, oblate ? 0.0 : 1.0);
          EXPECT_LE(std::abs(eta), 1.0);
          to_cart(oblate, a, xi, eta, phi, bx, by, bz);
          EXPECT_NEAR(bx, x, 1e-12) << oblate << " " << x << " " << y << " " << z;
          EXPECT_NEAR(by, y, 1e-12);
          // Off the focal disc in z = 0 eta is the root of a rounding-level
          // quantity.
          EXPECT_NEAR(bz, z, oblate && z == 0.0 ? 1e-7 : 1e-12);
        }
      }
    }
  }
}

TEST(GridCoordinates, LinearGridAccumulatesTheStep) {
  std::vector<double> t(50);
  Linear_Grid(t.data(), -2.0, 4.0 / 49.0, 50);
  EXPECT_EQ(t[0], -2.0);
  // Adding 4/49 to -2 forty-nine times overshoots 2 by rounding.
  EXPECT_EQ(t[49], 2.0000000000000018);
  EXPECT_NEAR(t[24], -2.0 / 49.0, 1e-14);
  EXPECT_NEAR(t[25], 2.0 / 49.0, 1e-14);
  double acc = -2.0;
  for (int i = 1; i < 50; ++i) {
    acc += 4.0 / 49.0;
    EXPECT_EQ(t[i], acc);
    // With 50 points the midpoint falls between t[24] and t[25], so no point lands on zero.
    EXPECT_NE(t[i], 0.0);
  }
  // n = 1 sets the first value only.
  double one[2] = {7.0, 7.0};
  // one[1] keeps its 7.0 to show that n = 1 writes nothing past the first value.
  Linear_Grid(one, 3.5, 1.0, 1);
  EXPECT_EQ(one[0], 3.5);
  EXPECT_EQ(one[1], 7.0);
}

}  // namespace

// Spheroidal coordinates of surface points seen from the image centre.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/model.h"
#include "spheroidal.h"

using vardolin::model::image_coord_deriv_oblate;
using vardolin::model::image_coord_deriv_point_oblate;
using vardolin::model::image_coord_deriv_point_prolate;
using vardolin::model::image_coord_deriv_prolate;
using vardolin::model::image_coord_oblate;
using vardolin::model::image_coord_point_oblate;
using vardolin::model::image_coord_point_prolate;
using vardolin::model::image_coord_prolate;
using vardolin::model::LegendreP_R;

namespace {

// Bundles, for one island shape, the point and array versions of the image-coordinate function and
// its derivative. It also holds the sign that rho2 adds to xi^2 and the sample values of x at
// which each shape is tested.
struct shape_fns {
  const char* name;
  double sigma;  // +1 oblate, -1 prolate
  void (*point)(double, double, double, double&, double&);
  void (*deriv)(double, double, double, double&, double&);
  // Array form: x, then N values of eta and the plane height h, writing N image xi and N image eta
  // values into the two output arrays.
  void (*arr)(double, const double*, int, double, double*, double*);
  void (*arr_deriv)(double, const double*, int, double, double*, double*);
  std::vector<double> x;
};

const shape_fns shapes[] = {
    {"oblate", 1.0, image_coord_point_oblate, image_coord_deriv_point_oblate, image_coord_oblate,
     image_coord_deriv_oblate, {0.3, 1.3126, 2.5}},
    {"prolate", -1.0, image_coord_point_prolate, image_coord_deriv_point_prolate, image_coord_prolate,
     image_coord_deriv_prolate, {1.1, 1.65, 2.5}},
};

// Runs from the pole -1 upward; points with eta >= t are dropped in each test, so 0.7 only
// survives the largest ratios.
const double etas[] = {-1.0, -0.999, -0.6, -0.1, 0.0, 0.3, 0.7};
const double ratios[] = {0.0, 0.2, 0.5, 0.99};  // plane height h = x t

// Squared distance from the axis (the distance itself is a square root of a
// rounding error on the axis).
double rho2(double sigma, double xi, double eta) { return (xi * xi + sigma) * (1 - eta * eta); }

// The image point has the same distance from the axis and lies 2h lower.
TEST(ImageCoord, SameDistanceFromAxisAndShiftedAlongIt) {
  for (const auto& sh : shapes) {
    for (double x : sh.x) {
      for (double t : ratios) {
        const double h = x * t;
        for (double eta : etas) {
          if (eta >= t) continue;  // only points of the truncated surface
          double xi_i, eta_i;
          sh.point(x, eta, h, xi_i, eta_i);
          // The axial coordinate is xi eta, and the image centre sits 2h below. For x = 2.5, t =
          // 0.5 (h = 1.25), eta = -0.6 the image point needs xi eta = -1.5 - 2.5 = -4.0.
          EXPECT_NEAR(xi_i * eta_i, x * eta - 2 * h, 1e-13 * std::max(1.0, x + 2 * h)) << sh.name;
          EXPECT_NEAR(rho2(sh.sigma, xi_i, eta_i), rho2(sh.sigma, x, eta), 1e-12 * std::max(1.0, x * x)) << sh.name;
          // The image eta must stay a valid angular coordinate even where rounding could push it
          // past the poles.
          EXPECT_GE(eta_i, -1.0);
          EXPECT_LE(eta_i, 1.0);
        }
      }
    }
  }
}

// The lower pole (eta = -1) lies on the axis, so its image lies on the axis too, further away by
// 2h.
TEST(ImageCoord, PointOnTheAxisAwayFromThePlane) {
  for (const auto& sh : shapes) {
    for (double x : sh.x) {
      const double h = 0.7 * x;
      double xi_i, eta_i;
      sh.point(x, -1.0, h, xi_i, eta_i);
      EXPECT_EQ(eta_i, -1.0) << sh.name;  // never past the pole
      // Order-1 functions carry sqrt(1 - x^2), so this is exactly zero only when eta_i is exactly
      // -1.
      EXPECT_EQ(LegendreP_R(eta_i, 3, 1), 0.0);
      // With x = 2.5 and h = 0.7 x = 1.75, the image xi is 2.5 + 3.5 = 6.0.
      EXPECT_NEAR(xi_i, x + 2 * h, 1e-14) << sh.name;
    }
  }
}

// At h = 0 the image centre coincides with the centre, so the map is the identity: d xi_i/dx = 1
// and d eta_i/dx = 0.
TEST(ImageCoord, PlaneThroughTheCentreGivesTheSameCoordinates) {
  for (const auto& sh : shapes) {
    for (double x : sh.x) {
      for (double eta : etas) {
        // With the plane at t = 0 only the lower half (eta < 0) belongs to the surface.
        if (eta >= 0) continue;
        double xi_i, eta_i, d1, d2;
        sh.point(x, eta, 0.0, xi_i, eta_i);
        sh.deriv(x, eta, 0.0, d1, d2);
        EXPECT_NEAR(xi_i, x, 1e-14) << sh.name;
        EXPECT_NEAR(eta_i, eta, 1e-14) << sh.name;
        EXPECT_NEAR(d1, 1.0, 1e-14) << sh.name;
        EXPECT_NEAR(d2, 0.0, 1e-14) << sh.name;
      }
    }
  }
}

TEST(ImageCoord, DerivativesMatchCentredDifferences) {
  const double dx = 1e-6;
  for (const auto& sh : shapes) {
    for (double x : sh.x) {
      for (double t : ratios) {
        const double h = x * t;  // the plane stays where it is when x varies
        for (double eta : etas) {
          if (eta >= t) continue;
          double xp, ep, xm, em, d1, d2;
          sh.point(x + dx, eta, h, xp, ep);
          sh.point(x - dx, eta, h, xm, em);
          sh.deriv(x, eta, h, d1, d2);
          // d1 and d2 are the derivatives of the image xi and eta with respect to x at fixed eta
          // and h.
          EXPECT_NEAR(d1, (xp - xm) / (2 * dx), 1e-7 * std::max(1.0, std::fabs(d1))) << sh.name << x << " " << eta;
          EXPECT_NEAR(d2, (ep - em) / (2 * dx), 1e-7 * std::max(1.0, std::fabs(d2))) << sh.name << x << " " << eta;
        }
      }
    }
  }
}

TEST(ImageCoord, ArrayFormEqualsPointForm) {
  // Drops the last eta (0.7) because h = 0.6 x puts the plane at t = 0.6 and every point must lie
  // below it.
  const std::vector<double> eta(std::begin(etas), std::end(etas) - 1);
  const int N = static_cast<int>(eta.size());
  for (const auto& sh : shapes) {
    const double x = sh.x[1], h = 0.6 * x;
    std::vector<double> xi_i(N), eta_i(N), d1(N), d2(N);
    sh.arr(x, eta.data(), N, h, xi_i.data(), eta_i.data());
    sh.arr_deriv(x, eta.data(), N, h, d1.data(), d2.data());
    for (int k = 0; k < N; ++k) {
      double a, b, c, d;
      sh.point(x, eta[k], h, a, b);
      sh.deriv(x, eta[k], h, c, d);
      // Exact equality: the array form must reproduce the point form bit for bit, not just to
      // rounding.
      EXPECT_EQ(xi_i[k], a);
      EXPECT_EQ(eta_i[k], b);
      EXPECT_EQ(d1[k], c);
      EXPECT_EQ(d2[k], d);
    }
  }
}

}  // namespace

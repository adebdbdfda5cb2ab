// The potential around an island against closed forms: the applied field
// alone, the uniform inside field of a free spheroid, continuity across the
// island surface, and real maps for real dielectric constants.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "potential_fixture.h"
#include "potential_mod.h"

using vardolin::record::cplx;
using vardolin::record::param_type;
using vardolin::model::gauleg;
using vardolin::model::image_coord_point_oblate;
using vardolin::model::image_coord_point_prolate;
using vardolin::model::LegendreP_R;
using vardolin::potential::Linear_Grid;

namespace {

using vardolin::potential::detail::grid_point;
using vardolin::potential::detail::potential_field;
using vardolin::potential::detail::Shape;

struct Island {
  const char* name;
  double rpar, rperp;
};
const Island islands[] = {{"oblate", 8.8, 7.0}, {"prolate", 4.0, 8.0}};

Shape shape_of(const param_type& p) {
  return p.island_type == "oblate" ? Shape::oblate : Shape::prolate;
}

// Inside the full spheroid, in units of radius_perp.
double spheroid_level(const param_type& p, double x, double y, double z) {
  const double req = p.radius_par / p.radius_perp;
  return (x * x + y * y) / (req * req) + z * z;
}

TEST(PotentialField, WithoutMultipolesTheAppliedFieldOutsideAndTheConstantInside) {
  for (const Island& is : islands) {
    SCOPED_TRACE(is.name);
    const double t = 0.4;
    const cplx es(2.5, 0.7), ei(-3.0, 1.0);
    param_type p = potfix::island(is.rpar, is.rperp, t, 4, es, ei);
    p.field_theta = 0.6;
    p.field_phi = 0.9;
    const potfix::solution s = potfix::tables_only(p);
    const Shape shape = shape_of(p);
    const potential_field field(shape, s.Mpole_coef, s.int_X, s.int_Z, 1, p);

    const double ct = std::cos(0.6), ex = std::sin(0.6) * std::cos(0.9),
                 ey = std::sin(0.6) * std::sin(0.9);
    const cplx kappa = 1.0 / es;
    // With the integrals of the truncated surface the constant is -A (1-t)^2/4.
    const cplx K = -ct * (kappa - 1.0) * (1.0 - t) * (1.0 - t) / 4.0;
    EXPECT_NEAR(std::abs(field.inside_constant() - K), 0.0, 1e-12);

    int n_in = 0, n_sub = 0, n_amb = 0;
    for (double x : {-1.9, -0.5, 0.35, 1.2}) {
      for (double y : {-1.1, 0.25, 0.8}) {
        for (double z : {-1.7, -0.6, 0.1, 0.39, 0.7, 1.8}) {
          const auto pt = grid_point(shape, field.focal_a(), field.z_interface(), x, y, z);
          const cplx V = field.value(pt);
          cplx expected;
          if (spheroid_level(p, x, y, z) < 1.0) {
            expected = K;
            ++n_in;
          } else if (z > t) {
            expected = -ct * (kappa * (z - t) + t) - (x * ex + y * ey);
            ++n_sub;
          } else {
            expected = -(z * ct + x * ex + y * ey);
            ++n_amb;
          }
          EXPECT_NEAR(std::abs(V - expected), 0.0, 1e-12) << x << " " << y << " " << z;
        }
      }
    }
    EXPECT_GT(n_in, 0);
    EXPECT_GT(n_sub, 0);
    EXPECT_GT(n_amb, 0);
  }
}

// A full spheroid on a substrate equal to the ambient is a free spheroid in a
// uniform field: inside, the field along each axis is E0 / (1 + L (ei - 1))
// with the depolarisation factors L of the spheroid.
TEST(PotentialField, FreeSpheroidHasTheUniformInsideFieldAndAContinuousPotential) {
  for (const Island& is : islands) {
    SCOPED_TRACE(is.name);
    e2e::TempDir dir;  // the solver writes its log into the working directory
    const auto here = e2e::fs::current_path();
    e2e::fs::current_path(dir.path());
    const cplx ei(2.5, 0.4);
    const param_type p = potfix::island(is.rpar, is.rperp, 1.0, 6, cplx(1.0, 0.0), ei);
    const potfix::solution s = potfix::solved(p);
    e2e::fs::current_path(here);
    const Shape shape = shape_of(p);
    const potential_field field(shape, s.Mpole_coef, s.int_X, s.int_Z, 1, p);

    const double x0 = p.xi0;
    const double Lz = shape == Shape::oblate
                          ? (x0 * x0 + 1.0) * (1.0 - x0 * std::atan(1.0 / x0))
                          : (x0 * x0 - 1.0) * (0.5 * x0 * std::log((x0 + 1.0) / (x0 - 1.0)) - 1.0);
    const double Lx = (1.0 - Lz) / 2.0;
    const double th = p.field_theta;
    const cplx Ez = std::cos(th) / (1.0 + Lz * (ei - 1.0));
    const cplx Ex = std::sin(th) / (1.0 + Lx * (ei - 1.0));

    const double fa = field.focal_a(), zs = field.z_interface();
    const double req = p.radius_par / p.radius_perp;
    const cplx V0 = field.value(grid_point(shape, fa, zs, 0.05 * req, 0.02 * req, 0.03));
    for (double fx : {-0.7, -0.2, 0.4}) {
      for (double fy : {-0.3, 0.1}) {
        for (double z : {-0.6, -0.1, 0.5}) {
          const double x = fx * req, y = fy * req;
          ASSERT_LT(spheroid_level(p, x, y, z), 0.95);
          const cplx V = field.value(grid_point(shape, fa, zs, x, y, z));
          const cplx expected = V0 - (Ex * (x - 0.05 * req) + Ez * (z - 0.03));
          EXPECT_LT(std::abs(V - expected), 1e-9 * std::abs(Ex)) << x << " " << y << " " << z;
        }
      }
    }

    // Across the surface: just inside and just outside along the same (eta, phi).
    for (double eta : {-0.95, -0.5, 0.0, 0.45, 0.9}) {
      for (double phi : {0.3, 2.0, 4.4}) {
        vardolin::potential::detail::point_coord in, out;
        for (auto* pc : {&in, &out}) {
          pc->eta = eta;
          pc->phi = phi;
        }
        in.xi = x0 * (1.0 - 1e-9);
        out.xi = x0;  // on the surface counts as outside
        // Image coordinates of the same points (used on the ambient side only).
        if (shape == Shape::oblate) {
          image_coord_point_oblate(in.xi, eta, zs, in.xi_img, in.eta_img);
          image_coord_point_oblate(out.xi, eta, zs, out.xi_img, out.eta_img);
        } else {
          image_coord_point_prolate(in.xi, eta, zs, in.xi_img, in.eta_img);
          image_coord_point_prolate(out.xi, eta, zs, out.xi_img, out.eta_img);
        }
        const cplx jump = field.value(in) - field.value(out);
        EXPECT_LT(std::abs(jump), 1e-7) << eta << " " << phi;
      }
    }
  }
}

// On a substrate, the multipole system makes the potential continuous across
// the whole spheroid surface (the part beyond the substrate plane in its
// transmitted form) in the mean of every Legendre function P_l^m, l = 0..M,
// m = 0, 1; the inside constant takes l = 0. The map's potential, evaluated
// just inside and on the surface, must show a jump with all those
// projections zero, whatever the dielectric constants.
TEST(PotentialField, SupportedIslandJumpAcrossTheSurfaceHasNoProjectionUpToTheOrder) {
  for (const Island& is : islands) {
    SCOPED_TRACE(is.name);
    e2e::TempDir dir;
    const auto here = e2e::fs::current_path();
    e2e::fs::current_path(dir.path());
    const double t = 0.5;
    const int M = 4;
    param_type p = potfix::island(is.rpar, is.rperp, t, M, cplx(3.0, 0.2), cplx(-4.0, 0.5));
    p.field_theta = 0.6;
    const potfix::solution s = potfix::solved(p);
    e2e::fs::current_path(here);
    const Shape shape = shape_of(p);
    const potential_field field(shape, s.Mpole_coef, s.int_X, s.int_Z, 1, p);
    const double x0 = p.xi0, zs = field.z_interface();

    // Gauss-Legendre nodes on [-1, t] and [t, 1]: the integrands have a kink
    // at the substrate plane.
    const int n = 200;
    std::vector<double> eta(2 * n), w(2 * n);
    gauleg(-1.0, t, eta.data(), w.data(), n);
    gauleg(t, 1.0, eta.data() + n, w.data() + n, n);
    // Orders 0 and 1 of the jump in the azimuth (field_phi 0: cos phi only),
    // by the four-point rule, exact for 1, cos phi and sin phi.
    std::vector<cplx> jump0(2 * n), jump1(2 * n);
    double largest = 0;
    for (int k = 0; k < 2 * n; ++k) {
      for (double phi : {0.0, 0.5 * std::numbers::pi, std::numbers::pi, 1.5 * std::numbers::pi}) {
        vardolin::potential::detail::point_coord in, on;
        in.xi = x0 * (1.0 - 1e-12);
        on.xi = x0;  // on the surface counts as outside
        for (auto* pc : {&in, &on}) {
          pc->eta = eta[k];
          pc->phi = phi;
          if (shape == Shape::oblate)
            image_coord_point_oblate(pc->xi, pc->eta, zs, pc->xi_img, pc->eta_img);
          else
            image_coord_point_prolate(pc->xi, pc->eta, zs, pc->xi_img, pc->eta_img);
        }
        const cplx V = field.value(on);
        const cplx d = field.value(in) - V;
        largest = std::max(largest, std::abs(V));
        jump0[k] += d / 4.0;
        jump1[k] += d * std::cos(phi) / 2.0;
      }
    }
    EXPECT_GT(largest, 0.5);
    for (int m = 0; m <= 1; ++m) {
      for (int l = m; l <= M; ++l) {
        cplx proj = 0;
        for (int k = 0; k < 2 * n; ++k)
          proj += w[k] * (m == 0 ? jump0[k] : jump1[k]) * (l == 0 ? 1.0 : LegendreP_R(eta[k], l, m));
        EXPECT_LT(std::abs(proj), 1e-10) << "l " << l << " m " << m;
      }
    }
  }
}

TEST(PotentialField, RealDielectricConstantsGiveARealPotential) {
  for (const Island& is : islands) {
    SCOPED_TRACE(is.name);
    e2e::TempDir dir;
    const auto here = e2e::fs::current_path();
    e2e::fs::current_path(dir.path());
    const param_type p = potfix::island(is.rpar, is.rperp, 0.5, 5, cplx(3.0, 0.0), cplx(-4.0, 0.0));
    const potfix::solution s = potfix::solved(p);
    e2e::fs::current_path(here);
    const Shape shape = shape_of(p);
    const potential_field field(shape, s.Mpole_coef, s.int_X, s.int_Z, 1, p);
    double largest = 0;
    for (double x : {-1.5, -0.3, 0.6}) {
      for (double y : {-0.9, 0.2}) {
        for (double z : {-1.4, -0.2, 0.3, 0.8, 1.6}) {
          const cplx V =
              field.value(grid_point(shape, field.focal_a(), field.z_interface(), x, y, z));
          EXPECT_EQ(V.imag(), 0.0) << x << " " << y << " " << z;
          largest = std::max(largest, std::abs(V.real()));
        }
      }
    }
    EXPECT_GT(largest, 0.1);
  }
}

// The focal disc of an oblate island (xi exactly 0), met on the plane z = 0
// of the map grid: finite values that join those just above the disc.
TEST(PotentialField, FocalDiscOfAnOblateIslandIsFinite) {
  for (double t : {0.0, 0.3}) {
    SCOPED_TRACE(t);
    e2e::TempDir dir;
    const auto here = e2e::fs::current_path();
    e2e::fs::current_path(dir.path());
    const param_type p = potfix::island(8.8, 7.0, t, 5, cplx(3.0, 0.2), cplx(-4.0, 0.5));
    const potfix::solution s = potfix::solved(p);
    e2e::fs::current_path(here);
    const potential_field field(Shape::oblate, s.Mpole_coef, s.int_X, s.int_Z, 1, p);
    const double fa = field.focal_a(), zs = field.z_interface();
    const double r = p.radius_par / p.radius_perp;
    double g[50];
    Linear_Grid(g, -2.0, 4.0 / 49.0, 50);
    int on_disc = 0;
    for (double u : g) {
      for (double v : g) {
        const auto pt = grid_point(Shape::oblate, fa, zs, u * r, v * r, 0.0);
        const cplx V = field.value(pt);
        ASSERT_TRUE(std::isfinite(V.real()) && std::isfinite(V.imag())) << u << " " << v;
        if (pt.xi != 0.0) continue;
        ++on_disc;
        const cplx above = field.value(grid_point(Shape::oblate, fa, zs, u * r, v * r, -1e-9));
        EXPECT_LT(std::abs(V - above), 1e-6) << u << " " << v;
      }
    }
    EXPECT_GT(on_disc, 0);
  }
}

}  // namespace

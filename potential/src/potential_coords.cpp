// Spheroidal coordinates of the grid points of a potential map, and the
// equally spaced tables of its grids and outlines.
#include <cmath>
#include <numbers>

#include "model/model.h"
#include "potential_mod.h"

namespace vardolin::potential {

namespace {

// Azimuth in [0, 2pi) from the quadrant of (x, y); x = 0 gives pi/2 or 3pi/2.
double azimuth(double x, double y) {
  const double pi = std::numbers::pi;
  const double p = std::atan(std::abs(y / x));
  const bool y_neg = y < 0.0, x_neg = x < 0.0;
  if (!y_neg && !x_neg) return p;
  if (!y_neg) return pi - p;
  if (x_neg) return pi + p;
  return 2.0 * pi - p;
}

}  // namespace

void Cart_to_Oblate(double a, double x, double y, double z, double& xi, double& eta, double& phi) {
  phi = azimuth(x, y);
  // The two points of the focal circle in the meridian plane of the point.
  const double fx = a * std::cos(phi), fy = a * std::sin(phi);
  const double d1 = std::sqrt((x + fx) * (x + fx) + (y + fy) * (y + fy) + z * z);
  const double d2 = std::sqrt((x - fx) * (x - fx) + (y - fy) * (y - fy) + z * z);
  const double s = (d1 + d2) / (2.0 * a), d = (d1 - d2) / (2.0 * a);
  // The absolute values keep the roots real where rounding crosses zero.
  xi = std::sqrt(std::abs(s * s - 1.0));
  eta = std::sqrt(std::abs(1.0 - d * d));
  if (z < 0.0) eta = -eta;
}

void Cart_to_Prolate(double a, double x, double y, double z, double& xi, double& eta, double& phi) {
  phi = azimuth(x, y);
  const double r1 = std::sqrt(x * x + y * y + (z + a) * (z + a));
  const double r2 = std::sqrt(x * x + y * y + (z - a) * (z - a));
  xi = (r1 + r2) / (2.0 * a);
  eta = (r1 - r2) / (2.0 * a);
}

void Linear_Grid(double* table, double start, double step, int n) {
  if (n < 1) return;
  table[0] = start;
  for (int i = 1; i < n; ++i) table[i] = table[i - 1] + step;
}

namespace detail {

double z_interface(Shape shape, const param_type& param) {
  if (shape == Shape::oblate) return param.xi0 * param.abs_truncation;
  return std::abs(param.truncation_height) / param.foci_distance;
}

point_coord grid_point(Shape shape, double fa, double zs, double x, double y, double z) {
  point_coord p;
  if (shape == Shape::oblate) {
    Cart_to_Oblate(fa, x, y, z, p.xi, p.eta, p.phi);
    if (p.xi == 0.0) {
      // Focal disc (z = 0, inside the focal circle): the image-centre
      // formulas need xi > 0. Their limit for xi -> 0+ is the spheroidal
      // position of the same point seen from the image centre, which lies
      // at 2 zs along the axis; take it directly from the Cartesian point.
      const double rho = std::sqrt(x * x + y * y) / fa;
      double phi_img = 0;
      Cart_to_Oblate(1.0, rho, 0.0, z / fa - 2.0 * zs, p.xi_img, p.eta_img, phi_img);
    } else {
      model::image_coord_point_oblate(p.xi, p.eta, zs, p.xi_img, p.eta_img);
    }
  } else {
    Cart_to_Prolate(fa, x, y, z, p.xi, p.eta, p.phi);
    model::image_coord_point_prolate(p.xi, p.eta, zs, p.xi_img, p.eta_img);
  }
  return p;
}

}  // namespace detail

}  // namespace vardolin::potential

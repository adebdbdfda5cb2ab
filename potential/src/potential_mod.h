// Routines of the potential maps shared between their units and the tests:
// spheroidal coordinates of grid points, the grid tables, and the complex
// potential around an island at one photon energy.
#pragma once
#include <cstddef>
#include <vector>

#include "record/param.h"

namespace vardolin::potential {

// The parameter record and the records shared by the libraries.
using namespace record;

// Cartesian point (x, y, z) -> oblate spheroidal coordinates (xi, eta, phi)
// for the focal half-distance a (foci on the circle of radius a in z = 0).
void Cart_to_Oblate(double a, double x, double y, double z, double& xi, double& eta, double& phi);
// The same for prolate coordinates (foci at (0, 0, -a) and (0, 0, a)).
void Cart_to_Prolate(double a, double x, double y, double z, double& xi, double& eta, double& phi);
// table[0..n-1] = start, start + step, ... accumulated one step at a time.
void Linear_Grid(double* table, double start, double step, int n);

namespace detail {

enum class Shape { oblate, prolate };

// One grid point: its spheroidal coordinates about the island centre and,
// for the image multipoles, about the image centre.
struct point_coord {
  double xi = 0, eta = 0, phi = 0;
  double xi_img = 0, eta_img = 0;
};

// The potential of one map: coefficient sets, inside constant and the
// normalisation table, built once, then evaluated point by point. Lengths
// in units of radius_perp; the exciting field has unit amplitude.
class potential_field {
 public:
  potential_field(Shape shape, const rt::FArray<cplx, 2>& Mpole_coef,
                  const rt::FArray<int_X_type, 3>& int_X, const rt::FArray<int_Z_type, 2>& int_Z,
                  int i_energy, const param_type& param);

  // Complex amplitude of the potential at one point.
  cplx value(const point_coord& p) const;

  cplx inside_constant() const { return K_; }
  double focal_a() const { return fa_; }
  double z_interface() const { return zs_; }

 private:
  double Pn(double xi, int l, int m) const;
  double Qn(double xi, int l, int m) const;
  std::size_t at(int l, int m) const { return static_cast<std::size_t>(2 * l + m); }

  Shape shape_;
  int L_ = 0;
  double fa_ = 0, x0_ = 0, t_ = 0, zs_ = 0;
  double cos_th_ = 0, Ex_ = 0, Ey_ = 0, ph_ = 0;
  cplx kappa_{};
  // Indexed by at(l, m), l = 1..L.
  std::vector<cplx> coef_out_, coef_in_, coef_out_image_, coef_in_image_, coef_out_trans_,
      coef_in_trans_;
  std::vector<double> ylm_norm_;
  cplx K_{};
};

// The plane height of the image construction, in units of the focal
// half-distance: xi0 * truncation (oblate) or |truncation_height| /
// foci_distance (prolate).
double z_interface(Shape shape, const param_type& param);

// Spheroidal coordinates (xi, eta, phi) of the Cartesian point about the
// island centre and (xi', eta') about the image centre, for the plane height
// zs (units of the focal half-distance fa). On the focal disc of an oblate
// island (xi exactly 0) the image coordinates are their limit for xi -> 0+.
point_coord grid_point(Shape shape, double fa, double zs, double x, double y, double z);

}  // namespace detail

}  // namespace vardolin::potential

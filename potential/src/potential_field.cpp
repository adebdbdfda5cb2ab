// The complex quasi-static potential around a supported island at one
// photon energy: the island's multipoles (exterior outside, interior
// inside), their images in the substrate on the ambient side, their
// transmitted forms on the substrate side, the applied field outside and a
// constant inside.
#include <cmath>
#include <numbers>

#include "model/model.h"
#include "potential_mod.h"

namespace vardolin::potential {

using model::LegendreP_R;
using model::Pn_point_oblate;
using model::Pn_point_prolate;
using model::Qn_point_oblate;
using model::Qn_point_prolate;

namespace detail {

potential_field::potential_field(Shape shape, const rt::FArray<cplx, 2>& Mpole_coef,
                                 const rt::FArray<int_X_type, 3>& int_X,
                                 const rt::FArray<int_Z_type, 2>& int_Z, int i_energy,
                                 const param_type& param)
    : shape_(shape) {
  const double pi = std::numbers::pi;
  L_ = param.Mpole_order;
  fa_ = param.foci_distance / param.radius_perp;
  x0_ = param.xi0;
  t_ = param.abs_truncation;
  zs_ = detail::z_interface(shape, param);
  const double th = param.field_theta;
  ph_ = param.field_phi;
  cos_th_ = std::cos(th);
  Ex_ = std::sin(th) * std::cos(ph_);
  Ey_ = std::sin(th) * std::sin(ph_);

  const cplx ea(param.eps_ambient, 0.0);
  const cplx es = param.eps_substrate(i_energy);
  const cplx ei = param.eps_island(i_energy);
  kappa_ = ea / es;

  // Coefficient sets: exterior and interior amplitudes, their images in the
  // substrate and their transmitted forms.
  const std::size_t n = static_cast<std::size_t>(2 * (L_ + 1));
  for (auto* v : {&coef_out_, &coef_in_, &coef_out_image_, &coef_in_image_, &coef_out_trans_,
                  &coef_in_trans_})
    v->assign(n, cplx{});
  for (int l = 1; l <= L_; ++l) {
    for (int m = 0; m <= 1; ++m) {
      const double sgn = ((l + m) % 2 == 0) ? 1.0 : -1.0;
      const std::size_t k = at(l, m);
      coef_out_[k] = Mpole_coef(l, m);
      coef_in_[k] = Mpole_coef(L_ + l, m);
      coef_out_image_[k] = ((sgn * (ea - es)) / (ea + es)) * coef_out_[k];
      coef_in_image_[k] = ((sgn * (ei - es)) / (ei + es)) * coef_in_[k];
      coef_out_trans_[k] = ((2.0 * ea) / (es + ea)) * coef_out_[k];
      coef_in_trans_[k] = ((2.0 * ei) / (es + ei)) * coef_in_[k];
    }
  }

  // Projection weights of the Legendre functions of order 0.
  std::vector<double> proj_weight(static_cast<std::size_t>(L_ + 1));
  for (int l = 0; l <= L_; ++l) proj_weight[l] = 0.5 * std::sqrt(2.0 * l + 1.0);

  // Inside constant: the order-0 projection of the potential's continuity.
  const cplx A = cos_th_ * (kappa_ - 1.0);
  const int_X_type& X0 = int_X(0, 0, 0);
  const int_X_type& X1 = int_X(0, 1, 0);
  K_ = A * (proj_weight[1] * X1.pp / std::sqrt(3.0) + t_ * (1.0 - X0.pp * proj_weight[0]));
  const double sqrt4pi = std::sqrt(4.0 * pi);
  for (int l = 1; l <= L_; ++l) {
    const int_X_type& X = int_X(0, l, 0);
    const int_Z_type& Z = int_Z(l, 0);
    const double sl = (l % 2 == 0) ? 1.0 : -1.0;
    const cplx R1 = (std::pow(x0_, l + 1) * proj_weight[l] * coef_out_[at(l, 0)] / sqrt4pi) *
                    ((ea - es) / (es + ea));
    K_ -= (X.pp * Z.q - sl * X.q_img) * R1;
    const cplx R2 = (std::pow(x0_, -l) * proj_weight[l] * coef_in_[at(l, 0)] / sqrt4pi) *
                    ((ei - es) / (es + ei));
    K_ += (X.pp * Z.p - sl * X.p_img) * R2;
  }

  // Normalisation of the spherical harmonics of orders 0 and 1.
  ylm_norm_.assign(n, 0.0);
  for (int l = 1; l <= L_; ++l) {
    ylm_norm_[at(l, 0)] = std::sqrt((2.0 * l + 1.0) * (1.0 / (4.0 * pi)));
    ylm_norm_[at(l, 1)] =
        std::sqrt((2.0 * l + 1.0) * (1.0 / (4.0 * pi)) * (1.0 / (l * (l + 1.0))));
  }
}

double potential_field::Pn(double xi, int l, int m) const {
  return shape_ == Shape::oblate ? Pn_point_oblate(xi, l, m) : Pn_point_prolate(xi, l, m);
}

double potential_field::Qn(double xi, int l, int m) const {
  return shape_ == Shape::oblate ? Qn_point_oblate(xi, l, m) : Qn_point_prolate(xi, l, m);
}

cplx potential_field::value(const point_coord& p) const {
  const double xi = p.xi, eta = p.eta, phi = p.phi;
  const cplx I(0.0, 1.0);
  const cplx E = std::exp(I * (2.0 * ph_ - phi)) + std::exp(I * phi);

  // A point on the substrate plane counts as ambient, one on the island
  // surface as outside.
  const bool substrate = zs_ < xi * eta;
  const bool inside = xi < x0_;

  cplx V{};
  for (int l = 1; l <= L_; ++l) {
    const double g = inside ? std::pow(fa_, l) : std::pow(fa_, -l - 1);
    cplx T[2];
    for (int m = 0; m <= 1; ++m) {
      const std::size_t k = at(l, m);
      const double F = inside ? Pn(xi, l, m) : Qn(xi, l, m);
      const double Y = LegendreP_R(eta, l, m) * ylm_norm_[k];
      if (substrate) {
        T[m] = (inside ? coef_in_trans_[k] : coef_out_trans_[k]) * F * Y;
      } else {
        const double Fi = inside ? Pn(p.xi_img, l, m) : Qn(p.xi_img, l, m);
        const double Yi = LegendreP_R(p.eta_img, l, m) * ylm_norm_[k];
        T[m] = (inside ? coef_in_[k] : coef_out_[k]) * F * Y +
               (inside ? coef_in_image_[k] : coef_out_image_[k]) * Fi * Yi;
      }
    }
    V += g * T[0];
    V -= g * E * T[1];
  }

  if (inside) {
    V += K_;
  } else {
    const double s = shape_ == Shape::oblate ? xi * xi + 1.0 : xi * xi - 1.0;
    const double rho = std::sqrt(s * (1.0 - eta * eta));
    const double Epar = std::cos(phi) * Ex_ + std::sin(phi) * Ey_;
    if (substrate)
      V -= cos_th_ * (kappa_ * (fa_ * xi * eta - t_) + t_) + fa_ * rho * Epar;
    else
      V -= fa_ * (xi * eta * cos_th_ + rho * Epar);
  }
  return V;
}

}  // namespace detail

}  // namespace vardolin::potential

// Oblate island, single-point forms: spheroidal functions of one degree and
// order at one point, image-centre coordinates of one point, the integrands
// and the adaptive route of the truncation integrals.
#include "truncation_routes.h"

namespace vardolin::model {

using spheroid::kind;
using shape = spheroid::oblate;
using fn = spheroid::integrands<shape>;

// Each degree and order comes from F_point or dF_point of the oblate shape: m other than 0 or 1
// ends in illegal_order, and m = 1 with l = 0 gives zero. Q is taken from the cached sequence of
// the degree's 32-degree block, so it matches the table forms bit for bit.
cplx LegendreP_point_oblate(double xi, int l, int m) { return spheroid::F_point<shape>(kind::P, xi, l, m); }
cplx dLegendreP_point_oblate(double xi, int l, int m) { return spheroid::dF_point<shape>(kind::P, xi, l, m); }
cplx LegendreQ_point_oblate(double xi, int l, int m) { return spheroid::F_point<shape>(kind::Q, xi, l, m); }
cplx dLegendreQ_point_oblate(double xi, int l, int m) { return spheroid::dF_point<shape>(kind::Q, xi, l, m); }

double Pn_point_oblate(double xi, int l, int m) { return fn::Pn(xi, l, m); }
double dPn_point_oblate(double xi, int l, int m) { return fn::dPn(xi, l, m); }
double Qn_point_oblate(double xi, int l, int m) { return fn::Qn(xi, l, m); }
double dQn_point_oblate(double xi, int l, int m) { return fn::dQn(xi, l, m); }

// eta_img is clamped to [-1, 1], so it stays a valid angular coordinate on the axis.
void image_coord_point_oblate(double x, double eta, double h, double& xi_img, double& eta_img) {
  spheroid::image_coord<shape>(x, eta, h, xi_img, eta_img);
}

// Only the xi-derivatives at fixed eta and h are returned; the image coordinates computed with
// them are discarded.
void image_coord_deriv_point_oblate(double x, double eta, double h, double& d1, double& d2) {
  double xi_img, eta_img;
  spheroid::image_coord<shape>(x, eta, h, xi_img, eta_img, &d1, &d2);
}

double integrand_PQi_oblate(double eta, const quad_args_type& a) { return fn::image(eta, a, true); }
double integrand_PPi_oblate(double eta, const quad_args_type& a) { return fn::image(eta, a, false); }
double integrand_dPQi_oblate(double eta, const quad_args_type& a) { return fn::dimage(eta, a, true); }
double integrand_dPPi_oblate(double eta, const quad_args_type& a) { return fn::dimage(eta, a, false); }

// The plane height is computed once from param and shared by every integral of the route.
void Int_XZ_quadpack_oblate(rt::FArray<int_X_type, 3>& int_X, const param_type& param) {
  spheroid::int_XZ_quadpack<shape>(int_X, param, plane_height_oblate(param));
}

}  // namespace vardolin::model

// Prolate island, table forms: spheroidal functions of all degrees at many
// points, image-centre coordinates of many surface points, and the
// Gauss-Legendre route of the truncation integrals.
#include "truncation_routes.h"

namespace vardolin::model {

using spheroid::kind;
using shape = spheroid::prolate;

namespace prolate_int_gauleg {

void LegendreP(cplx_table& P, cplx_table& dP, const double* xi, int N, int L) {
  spheroid::F_table<shape>(kind::P, P, dP, xi, N, L);
}

void LegendreQ(cplx_table& Q, cplx_table& dQ, const double* xi, int N, int L) {
  spheroid::F_table<shape>(kind::Q, Q, dQ, xi, N, L);
}

}  // namespace prolate_int_gauleg

void Legendre_PQ_norm_prolate(rt::FArray<int_Z_type, 3>& T, const double* xi, int N) {
  spheroid::PQ_norm<shape>(T, xi, N, &prolate_int_gauleg::LegendreP, &prolate_int_gauleg::LegendreQ);
}

void image_coord_prolate(double x, const double* eta, int N, double h, double* xi_img, double* eta_img) {
  for (int k = 0; k < N; ++k) spheroid::image_coord<shape>(x, eta[k], h, xi_img[k], eta_img[k]);
}

void image_coord_deriv_prolate(double x, const double* eta, int N, double h, double* d1, double* d2) {
  for (int k = 0; k < N; ++k) {
    double xi_img, eta_img;
    spheroid::image_coord<shape>(x, eta[k], h, xi_img, eta_img, &d1[k], &d2[k]);
  }
}

void Int_XZ_gauleg_prolate(rt::FArray<int_X_type, 3>& int_X, const param_type& param) {
  spheroid::int_XZ_gauleg<shape>(int_X, param, plane_height_prolate(param), &Legendre_PQ_norm_prolate);
}

}  // namespace vardolin::model

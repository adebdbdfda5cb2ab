// Spheroidal functions of the island model: Legendre functions of the first
// and second kind, P_l^m and Q_l^m, of the imaginary argument i xi (oblate
// island) or of the real argument xi > 1 (prolate island), orders 0 and 1,
// their normalised real forms Pn, Qn, dPn, dQn, the image-centre coordinates
// and the truncation-integral routes. The routines other folders call are in
// model/model.h.
#pragma once
#include <cmath>
#include <complex>

#include "model/model.h"

namespace vardolin::model {

// The parameter record and the records shared by the libraries.
using namespace record;

// ---------------------------------------------------------- normalisation
// norm_P(l, m) = l!/(2l-1)!!, divided by l for m = 1 and l > 0.
double norm_P(int l, int m);
// norm_Q(l, m) = (2l+1)!!/l!, divided by l+1 for m = 1.
double norm_Q(int l, int m);

// ---------------------------------------------------------- table forms
// Complex tables F(1:N, 0:L, 0:1) of the functions and their xi-derivatives.
using cplx_table = rt::FArray<cplx, 3>;

namespace oblate_int_gauleg {
void LegendreP(cplx_table& P, cplx_table& dP, const double* xi, int N, int L);
void LegendreQ(cplx_table& Q, cplx_table& dQ, const double* xi, int N, int L);
}  // namespace oblate_int_gauleg
namespace prolate_int_gauleg {
void LegendreP(cplx_table& P, cplx_table& dP, const double* xi, int N, int L);
void LegendreQ(cplx_table& Q, cplx_table& dQ, const double* xi, int N, int L);
}  // namespace prolate_int_gauleg

// T(1:N, 0:L, 0:1) = (Pn, dPn, Qn, dQn) at the N values xi; L = T's upper
// degree bound.
void Legendre_PQ_norm_oblate(rt::FArray<int_Z_type, 3>& T, const double* xi, int N);
void Legendre_PQ_norm_prolate(rt::FArray<int_Z_type, 3>& T, const double* xi, int N);

// ---------------------------------------------------------- one-point forms
cplx LegendreP_point_oblate(double xi, int l, int m);
cplx dLegendreP_point_oblate(double xi, int l, int m);
cplx LegendreQ_point_oblate(double xi, int l, int m);
cplx dLegendreQ_point_oblate(double xi, int l, int m);
cplx LegendreP_point_prolate(double xi, int l, int m);
cplx dLegendreP_point_prolate(double xi, int l, int m);
cplx LegendreQ_point_prolate(double xi, int l, int m);
cplx dLegendreQ_point_prolate(double xi, int l, int m);

// ---------------------------------------------------------- image centre
// Array forms: eta(1:N) at the same x and h.
void image_coord_oblate(double x, const double* eta, int N, double h, double* xi_img, double* eta_img);
void image_coord_prolate(double x, const double* eta, int N, double h, double* xi_img, double* eta_img);
void image_coord_deriv_oblate(double x, const double* eta, int N, double h, double* d1, double* d2);
void image_coord_deriv_prolate(double x, const double* eta, int N, double h, double* d1, double* d2);

// ---------------------------------------------------------- truncation integrals
// Argument block of the adaptive integrands: the current triple and geometry.
struct quad_args_type {
  int quad_l = 0;
  int quad_lp = 0;
  int quad_m = 0;
  double quad_xi0 = 0;
  double quad_height = 0;
};

double integrand_PP(double eta, const quad_args_type& a);
double integrand_PQi_oblate(double eta, const quad_args_type& a);
double integrand_PPi_oblate(double eta, const quad_args_type& a);
double integrand_dPQi_oblate(double eta, const quad_args_type& a);
double integrand_dPPi_oblate(double eta, const quad_args_type& a);
double integrand_PQi_prolate(double eta, const quad_args_type& a);
double integrand_PPi_prolate(double eta, const quad_args_type& a);
double integrand_dPQi_prolate(double eta, const quad_args_type& a);
double integrand_dPPi_prolate(double eta, const quad_args_type& a);

void Int_XZ_gauleg_oblate(rt::FArray<int_X_type, 3>& int_X, const param_type& param);
void Int_XZ_gauleg_prolate(rt::FArray<int_X_type, 3>& int_X, const param_type& param);
void Int_XZ_quadpack_oblate(rt::FArray<int_X_type, 3>& int_X, const param_type& param);
void Int_XZ_quadpack_prolate(rt::FArray<int_X_type, 3>& int_X, const param_type& param);

// Distance of the truncation plane from the island centre, in units of the
// focal half-distance.
double plane_height_oblate(const param_type& param);
double plane_height_prolate(const param_type& param);

}  // namespace vardolin::model

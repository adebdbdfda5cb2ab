// Island polarizability models: the routines other subsystems call.
#pragma once
#include <functional>

#include "record/param.h"
#include "rt/runtime.h"

namespace vardolin::model {

// The parameter record and the records shared by the libraries.
using namespace record;

// ---- Associated Legendre functions of a real argument (no (-1)^m factor).
double LegendreP_R(double x, int n, int m);
double dLegendreP_R(double x, int n, int m);
// Gauss-Legendre nodes x[0..n-1] (ascending when x1 < x2) and weights w.
void gauleg(double x1, double x2, double* x, double* w, int n);

// ---- Adaptive quadrature (failures logged to "error_int.dat").
using integrand_fn = std::function<double(double)>;
// result = integral of f over [-1, b].
void integrate_dqag(const integrand_fn& f, double b, double& result, const param_type& param);
// result = integral of f over [b, +infinity).
void integrate_dqagi(const integrand_fn& f, double b, double& result, const param_type& param);

// ---- Normalised spheroidal functions at one point.
double Pn_point_oblate(double xi, int l, int m);
double Qn_point_oblate(double xi, int l, int m);
double dPn_point_oblate(double xi, int l, int m);
double dQn_point_oblate(double xi, int l, int m);
double Pn_point_prolate(double xi, int l, int m);
double Qn_point_prolate(double xi, int l, int m);
double dPn_point_prolate(double xi, int l, int m);
double dQn_point_prolate(double xi, int l, int m);

// ---- Spheroidal coordinates of a point seen from the image centre.
void image_coord_point_oblate(double x, double eta, double h, double& xi_img, double& eta_img);
void image_coord_point_prolate(double x, double eta, double h, double& xi_img, double& eta_img);
void image_coord_deriv_point_oblate(double x, double eta, double h, double& d1, double& d2);
void image_coord_deriv_point_prolate(double x, double eta, double h, double& d1, double& d2);

// ---- Truncation integrals, once per run.
void Get_Int_XZ(rt::FArray<int_X_type, 3>& int_X, rt::FArray<int_Z_type, 2>& int_Z,
                const param_type& param);

// ---- Multipole system of photon energy i_energy, both azimuthal orders.
void Set_Multipole_System(rt::FArray<cplx, 3>& Mpole_matrix, rt::FArray<cplx, 2>& Mpole_coef,
                          int i_energy, const param_type& param,
                          const rt::FArray<int_X_type, 3>& int_X,
                          const rt::FArray<int_Z_type, 2>& int_Z,
                          const rt::FArray<double, 3>& norm_ll);

// ---- Dense solve of a (n x n, column-major) b = rhs; b is replaced by the
// solution. Every solve is logged to "error_lin.dat".
void linsolver(cplx* a, cplx* b, int n, double tol);
// Its multiple-precision fallback (called by linsolver when the double-
// precision residual fails): solves the system again with a rising working
// precision until the relative residual is at most tol; b receives the
// solution rounded to double precision. Adds one record to "error_lin.dat".
void ZMlinsolver(const cplx* a, cplx* b, int n, double tol);

// ---- Dipole models "Yamaguchi" and "coated": island_response(1:2, 1:2, 1:nE).
// The coated model takes the coating's dielectric function from
// param.eps_coating, which its caller fills; the models read no file.
void Yamaguchi(const param_type& param, rt::FArray<cplx, 3>& island_response);

}  // namespace vardolin::model

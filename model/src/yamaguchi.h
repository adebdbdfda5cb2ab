// Dipole models of a bare and of a coated spheroidal island: the pieces of the
// unit that the driver Yamaguchi (model.h) puts together, open to the tests.
#pragma once
#include "record/param.h"

namespace vardolin::model {

// The parameter record and the records shared by the libraries.
using namespace record;

// Closed-form shape factors of the full spheroid x = xi0, q = foci_distance/R
// (lengths in units of R): volume V, Q = arccot(x) (oblate) or arccoth(x)
// (prolate), depolarisation factors Lx (parallel) and Lz (perpendicular),
// quadrupole factors F1 and F2.
struct spheroid_factors {
  double V = 0;
  double Q = 0;
  double Lx = 0;
  double Lz = 0;
  double F1 = 0;
  double F2 = 0;
};
spheroid_factors spheroid_shape_factors(bool oblate, double x, double q);

// Image coupling of the island with the substrate, its centre at height h
// (units of R): ((ea - es)/(ea + es))/(32 pi ea h^3).
cplx image_coupling(double ea, cplx es, double h);

// The four polarizabilities a1..a4 of the image orders 0 and 1 from the
// dipole polarizabilities P (parallel) and Z (perpendicular).
void image_dipole_response(int order, cplx P, cplx Z, cplx b, double h, cplx a[4]);

// Bare spheroid: fills island_response(1:2, 1:2, 1:n_energy).
void Spheroid_Yamaguchi(const param_type& param, rt::FArray<cplx, 3>& island_response);

// Coated spheroid: fills island_response from the coating's dielectric
// function eps_coating(1:n_energy) on the energy grid.
void Coating_Yamaguchi(const param_type& param, const rt::FArray<cplx, 1>& eps_coating,
                       rt::FArray<cplx, 3>& island_response);

// Argument block of the depolarisation integrand: the three semi-axes and the
// semi-axis along the direction of the factor.
struct depol_args_type {
  double depol_a = 0;
  double depol_b = 0;
  double depol_c = 0;
  double depol_d = 0;
};
extern depol_args_type depol_args;

// 1/((s + d^2) sqrt((s + A^2)(s + B^2)(s + C^2))) with (A, B, C, d) from depol_args.
double depolarization_integrand(double s);

// Ellipsoids of the coated island in units of R: core (index 0) and whole
// island (index 1), each with semi-axes (a_j, b_j, c_j), a_j in the substrate
// plane and c_j along the normal; V the volume of the whole island, f the
// volume fraction of the core.
struct coated_geometry {
  double axes[2][3] = {{0, 0, 0}, {0, 0, 0}};
  double V = 0;
  double f = 0;
};
coated_geometry coated_island_geometry(const param_type& param);

// Depolarisation factor of the ellipsoid (A, B, C) along the semi-axis d:
// (ABC/2) times the integral of depolarization_integrand over [0, inf).
double depolarization_factor(double A, double B, double C, double d, const param_type& param);

// Dipole polarizability of the coated ellipsoid along one direction, with the
// core and whole-island factors L_in and L_out of that direction.
cplx coated_polarizability(double V, double f, double L_in, double L_out, cplx ei, cplx ec,
                           cplx ea);

}  // namespace vardolin::model

// Dipole models of a supported island: a bare spheroid ("Yamaguchi") and a
// spheroid with a coating shell ("coated"), both corrected for the island's
// image in the substrate. Polarizabilities in units of R^3, R = radius_perp.
#include "yamaguchi.h"

#include <cmath>
#include <numbers>

#include "model/model.h"

namespace vardolin::model {

namespace {

constexpr double pi = std::numbers::pi;

// island_response(:, :, i) from a1..a4 (a1 = (1,1), a2 = (2,1), a3 = (1,2), a4 = (2,2)).
void store_response(rt::FArray<cplx, 3>& island_response, int i, const cplx a[4]) {
  island_response(1, 1, i) = a[0];
  island_response(2, 1, i) = a[1];
  island_response(1, 2, i) = a[2];
  island_response(2, 2, i) = a[3];
}

}  // namespace

// The depolarisation integrand takes its four lengths from this shared record, so
// depolarization_factor overwrites it before every integration, and two such integrations cannot
// be interleaved.
depol_args_type depol_args;

// The prolate branch is the oblate one with x^2 replaced by -x^2 and arccot by arccoth, and the
// logarithm needs x > 1. In both branches Lz + 2 Lx = 1 holds algebraically. For example, oblate x
// = 1 gives Q = pi/4, Lz = 0.4292 and Lx = 0.2854.
spheroid_factors spheroid_shape_factors(bool oblate, double x, double q) {
  spheroid_factors s;
  const double x2 = x * x;
  if (oblate) {
    s.V = (4.0 * pi / 3.0) * q * q * q * x * (x2 + 1.0);
    s.Q = std::atan(1.0 / x);
    const double xQ = x * s.Q;
    s.Lz = (1.0 - xQ) * (1.0 + x2);
    s.Lx = 0.5 * (1.0 + x2) * (xQ - x2 / (1.0 + x2));
    s.F1 = 0.5 * 3.0 * (1.0 + x2) * ((1.0 + 3.0 * x2) * xQ - 3.0 * x2);
    s.F2 = 0.5 * (2.0 * x2 + 1.0) * (2.0 + 3.0 * x2 - 3.0 * (1.0 + x2) * xQ);
  } else {
    s.V = (4.0 * pi / 3.0) * q * q * q * x * (x2 - 1.0);
    s.Q = 0.5 * std::log((x + 1.0) / (x - 1.0));
    const double xQ = x * s.Q;
    s.Lz = (1.0 - xQ) * (1.0 - x2);
    s.Lx = 0.5 * (1.0 - x2) * (xQ + x2 / (1.0 - x2));
    s.F1 = 0.5 * 3.0 * (1.0 - x2) * ((1.0 - 3.0 * x2) * xQ + 3.0 * x2);
    s.F2 = 0.5 * (1.0 - 2.0 * x2) * (2.0 - 3.0 * (1.0 - x2) * xQ - 3.0 * x2);
  }
  return s;
}

// The coupling vanishes when es equals ea and grows as 1/h^3. For example, ea = 1, es = 3 and h =
// 1 give -0.5/(32 pi), about -0.00497.
cplx image_coupling(double ea, cplx es, double h) {
  const cplx ea_c(ea, 0.0);
  return ((ea_c - es) / (ea_c + es)) / (32.0 * pi * ea * h * h * h);
}

// Order 0 ignores b and h. Any other order takes the image-dipole branch, where the perpendicular
// response feels twice the coupling. The second and fourth entries are always -h times the first
// and third.
void image_dipole_response(int order, cplx P, cplx Z, cplx b, double h, cplx a[4]) {
  if (order == 0) {
    a[0] = P;
    a[1] = 0.0;
    a[2] = Z;
    a[3] = 0.0;
  } else {
    const cplx dp = 1.0 + b * P;
    const cplx dz = 1.0 + 2.0 * b * Z;
    a[0] = P / dp;
    a[1] = -h * P / dp;
    a[2] = Z / dz;
    a[3] = -h * Z / dz;
  }
}

void Yamaguchi(const param_type& param, rt::FArray<cplx, 3>& island_response) {
  if (param.mode.geometry == Geometry::coated)
    Coating_Yamaguchi(param, param.eps_coating, island_response);
  else
    Spheroid_Yamaguchi(param, island_response);
}

void Spheroid_Yamaguchi(const param_type& param, rt::FArray<cplx, 3>& island_response) {
  const double R = param.radius_perp;
  const double x = param.xi0;
  const double q = param.foci_distance / R;
  const double ea = param.eps_ambient;
  const double h = param.abs_truncation;
  // Any island_type other than "oblate" is treated as prolate, and s carries that choice into the
  // quadrupole prefactors.
  const bool oblate = param.island_type == "oblate";
  const double s = oblate ? 1.0 : -1.0;
  const spheroid_factors sf = spheroid_shape_factors(oblate, x, q);
  const double V = sf.V;

  for (int i = 1; i <= param.n_energy; ++i) {
    const cplx ei = param.eps_island(i);
    const cplx es = param.eps_substrate(i);
    const cplx delta = ei - ea;

    // P and Z are zero when the island matches the ambient (delta = 0). The depolarisation factors
    // Lx and Lz pick the parallel and perpendicular directions.
    const cplx P = V * ea * delta / (ea + sf.Lx * delta);
    const cplx Z = V * ea * delta / (ea + sf.Lz * delta);
    // The quadrupole strengths are computed for every order but only read in the order-2 case.
    const cplx Q1 = (1.0 / 5.0) * V * q * q * (3.0 * x * x + s) * ea * delta / (ea + sf.F1 * delta);
    const cplx Q2 = (1.0 / 5.0) * V * q * q * (2.0 * x * x + s) * ea * delta / (ea + sf.F2 * delta);
    const cplx b = image_coupling(ea, es, h);

    cplx a[4];
    switch (param.Mpole_order) {
      case 0:
      case 1:
        image_dipole_response(param.Mpole_order, P, Z, b, h, a);
        break;
      case 2: {
        // Image dipole and image quadrupole.
        const double h2 = h * h;
        // With Q1 = Q2 = 0, the first and third entries reduce to the image-dipole forms P/(1 +
        // bP) and Z/(1 + 2bZ).
        const cplx Dp = 1.0 + b * P + (4.0 + b * P) * (3.0 * b / (4.0 * h2)) * Q2;
        const cplx Dz = 1.0 + 2.0 * b * Z + (2.0 + b * Z) * (3.0 * b / (2.0 * h2)) * Q1;
        a[0] = P * (1.0 + 3.0 * b * Q2 / h2) / Dp;
        a[1] = -0.5 * (3.0 * b / h) * Q2 * P / Dp;
        a[2] = Z * (1.0 + 3.0 * b * Q1 / h2) / Dz;
        a[3] = -0.5 * (3.0 * b / h) * Q1 * Z / Dz;
        break;
      }
      default:
        throw rt::fatal_error::pause_and_stop(
            rt::list_format({" Error in Spheroid_Yamaguchi for param%Mpole_order : ", param.Mpole_order}));
    }
    store_response(island_response, i, a);
  }
}

// The s + d^2 factor selects the semi-axis of the direction, so the same integrand serves both
// factors.
double depolarization_integrand(double s) {
  const double A = depol_args.depol_a, B = depol_args.depol_b, C = depol_args.depol_c;
  const double d = depol_args.depol_d;
  return 1.0 / ((s + d * d) * std::sqrt((s + A * A) * (s + B * B) * (s + C * C)));
}

// Lengths are scaled by radius_perp, so c is 1 and the coating thickness is subtracted from every
// semi-axis. For example, oblate a = 2 with tc = 0.1 gives f = 1.9*1.9*0.9/4, about 0.812.
coated_geometry coated_island_geometry(const param_type& param) {
  const double R = param.radius_perp;
  const double tc = param.coating_thickness / R;
  const double a = param.radius_par / R;
  const double c = param.radius_perp / R;
  coated_geometry g;
  if (param.island_type == "oblate") {
    g.axes[0][0] = a - tc; g.axes[0][1] = a - tc; g.axes[0][2] = c - tc;
    g.axes[1][0] = a;      g.axes[1][1] = a;      g.axes[1][2] = c;
    g.V = (4.0 * pi / 3.0) * a * a * c;
    g.f = (a - tc) * (a - tc) * (c - tc) / (a * a * c);
  } else {
    // Prolate: the second in-plane semi-axis takes the perpendicular radius.
    g.axes[0][0] = a - tc; g.axes[0][1] = c - tc; g.axes[0][2] = c - tc;
    g.axes[1][0] = a;      g.axes[1][1] = c;      g.axes[1][2] = c;
    g.V = (4.0 * pi / 3.0) * c * c * a;
    g.f = (c - tc) * (c - tc) * (a - tc) / (c * c * a);
  }
  return g;
}

// The integration runs from 0 to infinity. For a sphere (A = B = C = d = 1) the integral of
// (s+1)^(-5/2) is 2/3, giving the factor 1/3.
double depolarization_factor(double A, double B, double C, double d, const param_type& param) {
  depol_args = {A, B, C, d};
  double result = 0.0;
  integrate_dqagi(depolarization_integrand, 0.0, result, param);
  return 0.5 * A * B * C * result;
}

// With f = 0 this becomes V(ec - ea)/(ea + (ec - ea)L_out), the whole island made of coating. With
// ec = ea it becomes V f(ei - ea)/(ea + (ei - ea)L_in), the core alone.
cplx coated_polarizability(double V, double f, double L_in, double L_out, cplx ei, cplx ec,
                           cplx ea) {
  const cplx X = ec + (ei - ec) * (L_in - f * L_out);
  return V * ((ec - ea) * X + f * ec * (ei - ec)) /
         (X * (ea + (ec - ea) * L_out) + f * L_out * ec * (ei - ec));
}

void Coating_Yamaguchi(const param_type& param, const rt::FArray<cplx, 1>& eps_coating,
                       rt::FArray<cplx, 3>& island_response) {
  const double h = param.abs_truncation;
  const double ea = param.eps_ambient;
  const cplx ea_c(ea, 0.0);

  const coated_geometry g = coated_island_geometry(param);

  // L[k][j]: k = 0 parallel, 1 perpendicular; j = 0 core, 1 whole island.
  double L[2][2];
  // The factors depend only on geometry, so they are integrated once, outside the energy loop. The
  // parallel factor uses d = a_j and the perpendicular one d = c_j.
  for (int j = 0; j < 2; ++j) {
    const double* ax = g.axes[j];
    L[0][j] = depolarization_factor(ax[0], ax[1], ax[2], ax[0], param);
    L[1][j] = depolarization_factor(ax[0], ax[1], ax[2], ax[2], param);
  }

  for (int i = 1; i <= param.n_energy; ++i) {
    rt::fmt_write("(a,f8.3)", {"   Energy (eV) : ", param.energy(i)});
    const cplx ei = param.eps_island(i);
    const cplx es = param.eps_substrate(i);
    const cplx ec = eps_coating(i);
    const cplx b = image_coupling(ea, es, h);

    const cplx P = coated_polarizability(g.V, g.f, L[0][0], L[0][1], ei, ec, ea_c);
    const cplx Z = coated_polarizability(g.V, g.f, L[1][0], L[1][1], ei, ec, ea_c);

    // The check throws at the first energy, before any response entry is stored.
    if (param.Mpole_order != 0 && param.Mpole_order != 1)
      throw rt::fatal_error::pause_and_stop(
          rt::list_format({" Error in Coating_Yamaguchi for param%Mpole_order :", param.Mpole_order}));
    cplx a[4];
    image_dipole_response(param.Mpole_order, P, Z, b, h, a);
    store_response(island_response, i, a);
  }
}

}  // namespace vardolin::model

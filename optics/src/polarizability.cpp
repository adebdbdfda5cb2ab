// Island polarizabilities of the multipole model, the polarizability table,
// and the surface coefficients of a film without island-island interaction.
#include <cmath>
#include <numbers>
#include <string>

#include "optics_internal.h"
#include "rt/runtime.h"

namespace vardolin::optics {

namespace {

constexpr double pi = std::numbers::pi;
// The table is addressed by this name both when a record is written and when it is closed.
const std::string polarizability_file = "Polarizability.dat";

// Reference medium of one energy: the ambient above a spheroid cut above its
// centre, the substrate otherwise.
struct reference_medium {
  cplx eps;
  cplx z;  // ea/eps
};

// Above the centre the reference is the ambient itself, so z = 1; otherwise it is the substrate of
// energy i, and ea = 1, es = 2.25 give z ≈ 0.444.
reference_medium reference_at(const param_type& param, int i) {
  const cplx ea(param.eps_ambient, 0.0);
  if (param.truncated_above) return {ea, cplx(1.0, 0.0)};
  const cplx es = param.eps_substrate(i);
  return {es, ea / es};
}

}  // namespace

// One row holds the energy, then the real and imaginary parts of both values, in the columns of
// the format.
void write_polarizability_record(double energy, cplx first, cplx second) {
  rt::Unit& u = rt::open_out(polarizability_file);
  rt::fmt_write(u, "(f10.5,5x,2(2f13.5,8x))",
                {energy, first.real(), first.imag(), second.real(), second.imag()});
}

void close_polarizability_table() { rt::close_out(polarizability_file); }

// The order-1 amplitudes (second index 1) give alpha 1 and 2 through d1 and d2; the order-0 ones
// give alpha 3 and 4 through cos_t and z. Both the sine and the cosine of field_theta must be
// nonzero, since each sits in a divisor.
void polarizability_island(rt::FArray<cplx, 2>& alpha, const rt::FArray<cplx, 3>& island_response,
                           const param_type& param) {
  // Only d1 and d2 carry this phase, so only alpha 1 and 2 depend on field_phi.
  const cplx E = std::exp(cplx(0.0, -param.field_phi));
  const double cos_t = std::cos(param.field_theta);
  const double sin_t = std::sin(param.field_theta);
  const double R = param.radius_perp;
  const double Vn = param.island_volume / (R * R * R);
  // Field factors of the exciting field for the azimuthal orders 0 and 1.
  const cplx d1 = std::sqrt(2.0 * pi / 3.0) * sin_t * E;
  const cplx d2 = std::sqrt(6.0 * pi / 5.0) * sin_t * E;

  for (int i = 1; i <= param.n_energy; ++i) {
    const auto [eps, z] = reference_at(param, i);
    const cplx b1 = island_response(1, 0, i);
    const cplx b2 = island_response(2, 0, i);
    const cplx b3 = island_response(1, 1, i);
    const cplx b4 = island_response(2, 1, i);
    const cplx a1 = -4.0 * pi * eps * b3 / d1;
    const cplx a2 = -4.0 * pi * eps * b4 / d2;
    // Dividing by z scales the order-0 terms by es/ea below the centre, e.g. by 2.25 for es = 2.25
    // and ea = 1; above the centre z = 1 and they are not scaled.
    const cplx a3 = 2.0 * pi * eps * b1 / (std::sqrt(pi / 3.0) * cos_t * z);
    const cplx a4 = pi * eps * b2 / (std::sqrt(pi / 5.0) * cos_t * z);
    alpha(1, i) = a1;
    alpha(2, i) = a2;
    alpha(3, i) = a3;
    alpha(4, i) = a4;
    if (param.write_polarizability)
      write_polarizability_record(param.energy(i), a1 / Vn, z * z * a3 / Vn);
  }
}

// Every mode reads alpha, so it is filled first; alpha_q is filled only for the quadrupole mode.
void surf_const_coef_island(rt::FArray<surf_coef_type, 1>& surf_coef,
                            const rt::FArray<cplx, 3>& island_response,
                            const rt::FArray<cplx, 2>& quad_amp, const param_type& param) {
  const int nE = param.n_energy;
  rt::FArray<cplx, 2> alpha({{{1, 4}, {1, nE}}});
  rt::FArray<cplx, 2> alpha_q({{{1, 3}, {1, nE}}});
  polarizability_island(alpha, island_response, param);
  switch (param.mode.interaction) {
    case Interaction::none:
      surf_coef_no_interaction(surf_coef, alpha, param);
      break;
    case Interaction::dipole:
      surf_coef_dipole_interaction(surf_coef, alpha, param);
      break;
    case Interaction::quadrupole:
      quadrupole_response_island(alpha_q, quad_amp, param);
      surf_coef_quadrupole_interaction(surf_coef, alpha, alpha_q, param);
      break;
  }
}

// Each coefficient is linear in alpha, scaled by rho = R²·density, so R = 5 and density 0.01 give
// 0.25. d is the cut height over R. For a cut above the centre, s becomes -1 and eps becomes the
// ambient.
void surf_coef_no_interaction(rt::FArray<surf_coef_type, 1>& surf_coef,
                              const rt::FArray<cplx, 2>& alpha, const param_type& param) {
  const double R = param.radius_perp;
  const double d = std::abs(param.truncation_height) / R;
  const double rho = R * R * param.density;
  const cplx ea(param.eps_ambient, 0.0);
  for (int i = 1; i <= param.n_energy; ++i) {
    const cplx eps = param.truncated_above ? ea : param.eps_substrate(i);
    const double s = param.truncated_above ? -1.0 : 1.0;
    const cplx a1 = alpha(1, i), a2 = alpha(2, i), a3 = alpha(3, i), a4 = alpha(4, i);
    surf_coef_type& c = surf_coef(i);
    c.c1 = rho * a1;
    c.c2 = rho * a3 / (eps * eps);
    // c3 and c4 share a2 + s·d·a1; c3 also adds the same shift of the order-0 pair, a4 + s·d·a3.
    c.c3 = -(rho / eps) * ((a2 + s * d * a1) + (a4 + s * d * a3));
    c.c4 = -rho * (ea / eps) * (a2 + s * d * a1);
  }
}

// The polarizabilities are taken straight from island_response; a quadrupole request stops the run
// before surf_coef is touched.
void surf_const_coef_island_Yamaguchi(rt::FArray<surf_coef_type, 1>& surf_coef,
                                      const rt::FArray<cplx, 3>& island_response,
                                      const param_type& param) {
  // The dipole models have no quadrupole interaction (the run gives them the
  // dipole one instead).
  if (param.mode.interaction == Interaction::quadrupole)
    throw rt::fatal_error::pause_and_stop(rt::list_format({"ERROR (surf_const_coef_island_Yamaguchi): Parameter ",
                                                           param.interaction.trimmed(), " not supported (yet)"}));
  // The dipole models keep a(l + 2(j - 1)) of energy i in element (l, j, i).
  const int nE = param.n_energy;
  rt::FArray<cplx, 2> alpha({{{1, 4}, {1, nE}}});
  // For example, (l, j) = (1, 2) lands in alpha(3), so j = 2 fills the slots that
  // polarizability_island gives the order-0 amplitudes.
  for (int i = 1; i <= nE; ++i)
    for (int j = 1; j <= 2; ++j)
      for (int l = 1; l <= 2; ++l) alpha(l + 2 * (j - 1), i) = island_response(l, j, i);
  if (param.mode.interaction == Interaction::none)
    surf_coef_no_interaction(surf_coef, alpha, param);
  else
    surf_coef_dipole_interaction(surf_coef, alpha, param);
}

}  // namespace vardolin::optics

// Surface coefficients of the film without interaction against the layer of
// a dilute film of spheroids; effective polarizabilities and coefficients with
// dipole and with dipole-quadrupole interaction: worked values, the limits
// that remove the interaction or the image, and the agreement of the two
// interaction paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "interaction_mod.h"
#include "island_record.h"
#include "optics/optics.h"

using vardolin::record::cplx;
using vardolin::record::param_type;
using vardolin::record::parse_modes;
using vardolin::record::set_default_values;
using vardolin::record::surf_coef_type;
using vardolin::setup::derive_geometry;
using vardolin::optics::dipole_interaction_alpha;
using vardolin::optics::quadrupole_interaction_alpha;
using vardolin::optics::quadrupole_response_island;
using vardolin::optics::rpt_renormalize;
using vardolin::optics::square_lattice_sum;
using vardolin::optics::surf_coef_dipole_interaction;
using vardolin::optics::surf_coef_no_interaction;
using vardolin::optics::surf_coef_quadrupole_interaction;

namespace {

constexpr double pi = std::numbers::pi;
const cplx I1(0.0, 1.0);

// The film as the coefficient routines see it: islands of radius_perp
// R = 7 nm (the length unit) whose centres lie d R from the substrate plane,
// above it or below it, rho islands per area R^2, the ambient ea and the
// substrate's dielectric function es(i) at each photon energy.
param_type sheet(bool above, double d, double rho, double ea, const std::vector<cplx>& es) {
  param_type p = island_record::island(8.8, 7.0, above ? d : -d);
  p.density = rho / 49.0;
  p.eps_ambient = ea;
  p.n_energy = static_cast<int>(es.size());
  p.eps_substrate.allocate({{{1, p.n_energy}}});
  for (int i = 1; i <= p.n_energy; ++i) p.eps_substrate(i) = es[static_cast<std::size_t>(i - 1)];
  return p;
}

// The coefficients of the film of `p` without interaction, from the four
// polarizabilities a1 ... a4 of each energy (alpha(1:4, i)).
rt::FArray<surf_coef_type, 1> film_of(const rt::FArray<cplx, 2>& alpha, const param_type& p) {
  rt::FArray<surf_coef_type, 1> c({{{1, p.n_energy}}});
  surf_coef_no_interaction(c, alpha, p);
  return c;
}

// The same for one energy of `p` and the polarizabilities a[0..3].
surf_coef_type film_of(const cplx a[4], const param_type& p, int i) {
  rt::FArray<cplx, 2> alpha({{{1, 4}, {1, p.n_energy}}});
  for (int l = 1; l <= 4; ++l) alpha(l, i) = a[l - 1];
  return film_of(alpha, p)(i);
}

// Half a unit of the last of `digits` significant digits of v.
double half_unit(double v, int digits) {
  return 0.5 * std::pow(10.0, std::floor(std::log10(std::abs(v))) - (digits - 1));
}

void expect_digits(cplx got, cplx want, int digits, const std::string& what) {
  EXPECT_NEAR(got.real(), want.real(), half_unit(want.real(), digits)) << what;
  EXPECT_NEAR(got.imag(), want.imag(), half_unit(want.imag(), digits)) << what;
}

void expect_close(cplx got, cplx want, double tol, const std::string& what) {
  EXPECT_LE(std::abs(got - want), tol * (1 + std::abs(want))) << what << " got " << got.real()
                                                               << "," << got.imag() << " want "
                                                               << want.real() << "," << want.imag();
}

void expect_same(const surf_coef_type& a, const surf_coef_type& b, double tol, const std::string& w) {
  expect_close(a.c1, b.c1, tol, w + " c1");
  expect_close(a.c2, b.c2, tol, w + " c2");
  expect_close(a.c3, b.c3, tol, w + " c3");
  expect_close(a.c4, b.c4, tol, w + " c4");
}

// Two photon energies, islands of radii 8.8 and 7 nm cut at half height
// (R = 7 nm, d = 0.5) with the dipole interaction, 25 nm apart on a square or
// hexagonal lattice (the continuum arrangements get the same coverage). The
// same islands are put below the plane by the side alone, so that both sides
// share the radii and the offset. Sums over 60 rows or rings.
param_type film_param(const char* network, bool truncated_above) {
  param_type p;
  set_default_values(p);
  p.truncation = 0.5;
  p.lattice_constant = 25.0;
  p.coverage = pi * 8.8 * 8.8 / (25.0 * 25.0);
  p.interaction = "dipole";
  p.network = network;
  parse_modes(p);
  derive_geometry(p);
  p.truncated_above = truncated_above;
  p.n_lattice = 60;
  p.n_energy = 2;
  p.eps_substrate.allocate({{{1, 2}}});
  p.eps_substrate(1) = cplx(2.25, 0.1);
  p.eps_substrate(2) = cplx(-3.0, 1.5);
  return p;
}

rt::FArray<cplx, 2> four_alphas() {
  rt::FArray<cplx, 2> a({{{1, 4}, {1, 2}}});
  const cplx v[2][4] = {{{30, 12}, {4, 1.5}, {25, 9}, {2.5, 1}},
                        {{-8, 20}, {1.2, -3}, {6, 14}, {-0.9, 2.2}}};
  for (int i = 1; i <= 2; ++i)
    for (int l = 1; l <= 4; ++l) a(l, i) = v[i - 1][l - 1];
  return a;
}

}  // namespace

// ---- The film without interaction.

// A dilute film of spheroids (semi-axes A, A, C = R) in a host medium e is,
// to first order in their volume fraction f, a layer of thickness 2R of the
// uniaxial Maxwell-Garnett medium of the components
// eps_k = e + f e u_k/(1 - f L_k u_k), u_k = (ei - e)/(e + L_k (ei - e)),
// L_k the depolarisation factor of the direction (x parallel, z normal to the
// substrate); a spheroid of volume V has the dipole polarizabilities
// a_k = V e u_k (a1 = a_x, a3 = a_z) and no quadrupoles. The first-order
// coefficients are the integrals of the layer's excess over its host,
// c1 = int (eps_x - e) dz and c2 = int (1/e - 1/eps_z) dz. Standing on the
// substrate (host the ambient, layer 0 < z < 2R) the second-order ones are
// their first moments about the substrate plane, c4 = int z (eps_x - e) dz
// and c3 = int z ((eps_x - e)/e + e (1/e - 1/eps_z)) dz; so they are for
// spheroids below the plane (layer -2R < z < 0) when the substrate equals the
// ambient, and the plane is no boundary. Below the plane of another substrate
// the host is the substrate.
TEST(FilmWithoutInteraction, DiluteSpheroidsGiveTheCoefficientsOfTheirEffectiveLayer) {
  const double ea = 1.7, A = 1.6, C = 1.0;
  const cplx ei(-6.0, 1.2);
  const double x0 = C / std::sqrt(A * A - C * C);
  const double Lz = (1.0 + x0 * x0) * (1.0 - x0 * std::atan(1.0 / x0)), Lx = (1.0 - Lz) / 2.0;
  const double V = 4.0 * pi / 3.0 * A * A * C, h = 2.0 * C;
  struct Side {
    bool above;
    cplx es;
    cplx host;
    double z_mid;  // the middle of the layer: its first moments are z_mid times the integrals
    bool moments;  // whether the second-order coefficients are the layer's moments
  };
  const cplx glass(2.25, 0.3);
  for (const Side side : {Side{true, glass, ea, C, true}, Side{false, ea, ea, -C, true},
                          Side{false, glass, glass, -C, false}}) {
    const cplx e = side.host;
    const cplx ux = (ei - e) / (e + Lx * (ei - e)), uz = (ei - e) / (e + Lz * (ei - e));
    const cplx spheroids[4] = {V * e * ux, 0.0, V * e * uz, 0.0};
    for (const double f : {1e-4, 1e-3}) {
      SCOPED_TRACE(testing::Message() << "f " << f << " above " << side.above << " es " << side.es);
      const double rho = f * h / V;  // spheroids per R^2
      const cplx eps_x = e + f * e * ux / (1.0 - f * Lx * ux);
      const cplx eps_z = e + f * e * uz / (1.0 - f * Lz * uz);
      const cplx g = h * (eps_x - e), beta = h * (1.0 / e - 1.0 / eps_z);
      const surf_coef_type c = film_of(spheroids, sheet(side.above, C, rho, ea, {side.es}), 1);
      // Relative differences of the order of f L u: the terms of second order.
      const double second = 3.0 * f * std::max(std::abs(Lx * ux), std::abs(Lz * uz));
      const auto expect_first_order = [&](cplx got, cplx want, const char* what) {
        EXPECT_LE(std::abs(got - want), second * std::abs(want)) << what << " got " << got << " want " << want;
      };
      expect_first_order(c.c1, g, "c1");
      expect_first_order(c.c2, beta, "c2");
      if (!side.moments) continue;
      expect_first_order(c.c4, side.z_mid * g, "c4");
      expect_first_order(c.c3, side.z_mid * (g / e + e * beta), "c3");
    }
  }
}

// The parallel coefficients c1 and c4 come from the parallel responses a1, a2
// alone, c2 from the perpendicular dipole a3 alone; every coefficient is
// proportional to the number of islands, and none is left without them.
TEST(FilmWithoutInteraction, EachDirectionAndTheCoverage) {
  const cplx a[4] = {{30, 12}, {4, 1.5}, {25, 9}, {2.5, 1}};
  for (const bool above : {true, false}) {
    SCOPED_TRACE(above);
    const param_type p = sheet(above, 0.5, 0.2, 1.0, {{2.25, 0.1}});
    const cplx parallel[4] = {a[0], a[1], 0.0, 0.0}, perpendicular[4] = {0.0, 0.0, a[2], a[3]};
    const surf_coef_type all = film_of(a, p, 1), par = film_of(parallel, p, 1), perp = film_of(perpendicular, p, 1);
    EXPECT_EQ(perp.c1, cplx(0));
    EXPECT_EQ(perp.c4, cplx(0));
    EXPECT_EQ(par.c2, cplx(0));
    EXPECT_NE(perp.c3, cplx(0));
    EXPECT_NE(par.c3, cplx(0));
    expect_close(par.c1, all.c1, 1e-15, "c1");
    expect_close(par.c4, all.c4, 1e-15, "c4");
    expect_close(perp.c2, all.c2, 1e-15, "c2");
    expect_close(par.c3 + perp.c3, all.c3, 1e-15, "c3");
    // Twice the islands, twice every coefficient; none, none.
    const surf_coef_type twice = film_of(a, sheet(above, 0.5, 0.4, 1.0, {{2.25, 0.1}}), 1);
    expect_same(twice, {2.0 * all.c1, 2.0 * all.c2, 2.0 * all.c3, 2.0 * all.c4}, 1e-15, "twice");
    const surf_coef_type none = film_of(a, sheet(above, 0.5, 0.0, 1.0, {{2.25, 0.1}}), 1);
    expect_same(none, {}, 0.0, "none");
  }
}

// ---- One energy, given interaction sums.

TEST(QuadrupoleInteraction, WorkedValuesForBothSignsOfTheTruncation) {
  const cplx a[4] = {{2, 1}, {0.5, 0.2}, {1.5, 0.8}, {0.3, 0.1}};
  const cplx aq[3] = {{0.2, 0.1}, {0.1, 0.05}, {0.05, 0.02}};
  const double S0[3] = {-2.85, 0.0, 1.62}, Sd[3] = {-1.62, -1.27, -0.32};
  const double d = 0.5, eta = 0.4, L = 1.8;
  const cplx es(3, 0.5);
  struct Case {
    bool above;
    cplx c1, c2, c3, c4;
  } cases[] = {{true, {0.854999, 0.465975}, {0.495339, 0.195919}, {0.369906, 0.223188}, {0.212576, 0.138334}},
               {false, {0.846581, 0.448158}, {0.0697175, 0.0104719}, {-0.364817, -0.107185}, {-0.223408, -0.0680199}}};
  for (const Case& k : cases) {
    cplx a_eff[4];
    quadrupole_interaction_alpha(a, aq, 1.0, es, k.above, S0, Sd, L, a_eff);
    const surf_coef_type c = film_of(a_eff, sheet(k.above, d, eta, 1.0, {es}), 1);
    const std::string w = k.above ? "above " : "below ";
    expect_digits(c.c1, k.c1, 6, w + "c1");
    expect_digits(c.c2, k.c2, 6, w + "c2");
    expect_digits(c.c3, k.c3, 6, w + "c3");
    expect_digits(c.c4, k.c4, 6, w + "c4");
  }
  // Without interaction, the film of the same island above the plane.
  const double zero[3] = {0, 0, 0};
  cplx a_eff[4];
  quadrupole_interaction_alpha(a, aq, 1.0, es, true, zero, zero, L, a_eff);
  for (int l = 0; l < 4; ++l) expect_close(a_eff[l], a[l], 1e-15, "a*");
  const surf_coef_type c = film_of(a_eff, sheet(true, d, eta, 1.0, {es}), 1);
  expect_close(c.c1, {0.8, 0.4}, 1e-15, "c1");
  expect_close(c.c2, {0.6, 0.32}, 1e-15, "c2");
  expect_close(c.c3, {0.38, 0.24}, 1e-15, "c3");
  expect_close(c.c4, {0.2, 0.12}, 1e-15, "c4");
}

TEST(QuadrupoleInteraction, WithoutQuadrupolesReducesToTheDipoleInteraction) {
  const double S0[3] = {-2.85, 0.4, 1.62}, Sd[3] = {-1.62, -1.27, -0.32};
  const cplx aq[3] = {0, 0, 0};
  for (bool above : {true, false})
    for (cplx es : {cplx(3, 0.5), cplx(-4, 2)}) {
      const cplx a[4] = {{2, 1}, 0, {1.5, 0.8}, 0};
      cplx q[4], a1p, a3p;
      quadrupole_interaction_alpha(a, aq, 1.0, es, above, S0, Sd, 1.8, q);
      dipole_interaction_alpha(a[0], a[2], 1.0, es, above, S0[0], Sd[0], 1.8, a1p, a3p);
      EXPECT_EQ(q[1], cplx(0));
      EXPECT_EQ(q[3], cplx(0));
      expect_close(q[0], a1p, 1e-14, "a1*");
      expect_close(q[2], a3p, 1e-14, "a3*");
      // And the closed form with A_2+ and A_2-.
      const cplx eps = above ? cplx(1) : es;
      const cplx beta = (1.0 - es) / (1.0 + es);
      const double sigma = above ? 1 : -1;
      const cplx Ap = S0[0] + sigma * beta * Sd[0], Am = S0[0] - sigma * beta * Sd[0];
      const double L3 = 1.8 * 1.8 * 1.8;
      expect_close(q[0], a[0] / (1.0 + 2 * std::sqrt(pi / 5) * a[0] * Ap / (4 * pi * eps * L3)), 1e-14, "a1 closed");
      expect_close(q[2], a[2] / (1.0 - 4 * std::sqrt(pi / 5) * a[2] * Am / (4 * pi * eps * L3)), 1e-14, "a3 closed");
    }
}

TEST(DipoleInteraction, EqualMediaRemoveTheImageLayer) {
  // es = ea: the image factor vanishes, only S0 acts.
  const double G = std::sqrt(4 * pi / 5), Lr = 2.3, L3 = Lr * Lr * Lr, S0 = -2.85;
  for (bool above : {true, false}) {
    cplx a1p, a3p, b1p, b3p;
    dipole_interaction_alpha({2, 1}, {1.5, 0.8}, 1.7, 1.7, above, S0, -1.62, Lr, a1p, a3p);
    dipole_interaction_alpha({2, 1}, {1.5, 0.8}, 1.7, 1.7, above, S0, 7.0, Lr, b1p, b3p);
    EXPECT_EQ(a1p, b1p);
    EXPECT_EQ(a3p, b3p);
    expect_close(a1p, cplx(2, 1) / (1.0 + G * cplx(2, 1) * S0 / (4 * pi * 1.7 * L3)), 1e-15, "a1'");
    expect_close(a3p, cplx(1.5, 0.8) / (1.0 - 2 * G * cplx(1.5, 0.8) * S0 / (4 * pi * 1.7 * L3)), 1e-15, "a3'");
  }
}

TEST(QuadrupoleResponse, HandValuesOfEachAmplitude) {
  const double G = std::sqrt(6 * pi / 5);
  param_type p;
  p.n_energy = 3;
  p.eps_ambient = 1.0;
  p.eps_substrate.allocate({{{1, 3}}});
  for (int i = 1; i <= 3; ++i) p.eps_substrate(i) = cplx(2.0, 0.5);
  rt::FArray<cplx, 2> q({{{1, 3}, {1, 3}}}), aq({{{1, 3}, {1, 3}}});
  for (int i = 1; i <= 3; ++i) q(i, i) = 1.0;  // energy i: amplitude q_i = 1 alone
  for (bool above : {true, false}) {
    p.truncated_above = above;
    quadrupole_response_island(aq, q, p);
    const cplx eps = above ? cplx(1) : cplx(2.0, 0.5);
    const double sg = above ? 1 : -1;  // sign of every q3 term
    // q1: -pi eps / (sqrt(2/3) G) = -eps sqrt(5 pi)/2.
    expect_close(aq(1, 1), -eps * std::sqrt(5 * pi) / 2.0, 1e-14, "q1");
    EXPECT_EQ(aq(2, 1), cplx(0));
    EXPECT_EQ(aq(3, 1), cplx(0));
    expect_close(aq(2, 2), -(4 * pi * eps / G) / (above ? cplx(1, -1) : cplx(1, 1)), 1e-14, "q2");
    EXPECT_EQ(aq(1, 2), cplx(0));
    // q3 terms: 1/(iG) = -i/G.
    expect_close(aq(1, 3), sg * 3 * pi * eps * (-I1 / G), 1e-14, "q3 -> 1");
    expect_close(aq(2, 3), sg * 4 * pi * eps * (-I1 / G), 1e-14, "q3 -> 2");
    expect_close(aq(3, 3), -sg * 2 * pi * eps * (-I1 / G), 1e-14, "q3 -> 3");
  }
}

// ---- Whole runs of the coefficient routines.

TEST(DipoleInteractionCoefficients, UseTheOrderTwoSumsOfTheArrangement) {
  for (bool above : {true, false}) {
    param_type p = film_param("square", above);
    const rt::FArray<cplx, 2> alpha = four_alphas();
    rt::FArray<surf_coef_type, 1> sc({{{1, 2}}});
    surf_coef_dipole_interaction(sc, alpha, p);
    const double d = 0.5, Lr = 25.0 / 7.0, rho = 49.0 / 625.0;
    const double S0 = square_lattice_sum(0.0, 2, 60), S1 = square_lattice_sum(2 * d * 7 / 25.0, 2, 60);
    // The film without interaction of the corrected dipoles; the quadrupoles
    // a2, a4 do not enter.
    rt::FArray<cplx, 2> corrected({{{1, 4}, {1, 2}}});
    for (int i = 1; i <= 2; ++i)
      dipole_interaction_alpha(alpha(1, i), alpha(3, i), 1.0, p.eps_substrate(i), above, S0, S1, Lr,
                               corrected(1, i), corrected(3, i));
    const auto want = film_of(corrected, sheet(above, d, rho, 1.0, {p.eps_substrate(1), p.eps_substrate(2)}));
    for (int i = 1; i <= 2; ++i) {
      expect_same(sc(i), want(i), 1e-13, "energy " + std::to_string(i));
      EXPECT_GT(std::abs(corrected(1, i) - alpha(1, i)), 1e-2 * std::abs(alpha(1, i)));  // it matters here
    }
  }
}

TEST(DipoleInteractionCoefficients, FarApartIslandsGiveTheFilmWithoutInteraction) {
  param_type p = film_param("hexagonal", false);
  p.lattice_constant = 1e5;
  p.density = 1e-10;
  const rt::FArray<cplx, 2> alpha = four_alphas();
  rt::FArray<surf_coef_type, 1> sc({{{1, 2}}});
  surf_coef_dipole_interaction(sc, alpha, p);
  rt::FArray<cplx, 2> dipoles = four_alphas();
  for (int i = 1; i <= 2; ++i) dipoles(2, i) = 0, dipoles(4, i) = 0;
  const auto want = film_of(dipoles, sheet(false, 0.5, 49e-10, 1.0, {p.eps_substrate(1), p.eps_substrate(2)}));
  for (int i = 1; i <= 2; ++i) expect_same(sc(i), want(i), 1e-10, "far");
}

TEST(DipoleInteractionCoefficients, ZeroTruncationGivesNoSecondOrderCoefficients) {
  for (const char* net : {"square", "MFT", "RPT"}) {
    param_type p = film_param(net, true);
    p.truncation_height = 0.0;
    rt::FArray<surf_coef_type, 1> sc({{{1, 2}}});
    surf_coef_dipole_interaction(sc, four_alphas(), p);
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(sc(i).c3, cplx(0)) << net;
      EXPECT_EQ(sc(i).c4, cplx(0)) << net;
      EXPECT_NE(sc(i).c1, cplx(0)) << net;
    }
  }
}

TEST(DipoleInteractionCoefficients, MftAndRptDifferOnlyThroughTheRenormalisation) {
  for (bool above : {true, false}) {
    param_type mft = film_param("MFT", above), rpt = film_param("RPT", above);
    const rt::FArray<cplx, 2> alpha = four_alphas();
    rt::FArray<surf_coef_type, 1> sc_rpt({{{1, 2}}}), sc_mft({{{1, 2}}}), sc_ren({{{1, 2}}});
    surf_coef_dipole_interaction(sc_rpt, alpha, rpt);
    surf_coef_dipole_interaction(sc_mft, alpha, mft);
    // MFT on the renormalised a1, a3 gives the RPT coefficients.
    rt::FArray<cplx, 2> a({{{1, 2}, {1, 2}}});
    for (int i = 1; i <= 2; ++i) a(1, i) = alpha(1, i), a(2, i) = alpha(3, i);
    rpt_renormalize(0.5, rpt, a);
    rt::FArray<cplx, 2> renormalised = four_alphas();
    for (int i = 1; i <= 2; ++i) renormalised(1, i) = a(1, i), renormalised(3, i) = a(2, i);
    surf_coef_dipole_interaction(sc_ren, renormalised, mft);
    for (int i = 1; i <= 2; ++i) {
      expect_same(sc_rpt(i), sc_ren(i), 1e-14, "RPT vs renormalised MFT");
      EXPECT_GT(std::abs(sc_rpt(i).c1 - sc_mft(i).c1), 1e-6 * std::abs(sc_mft(i).c1));
    }
  }
}

TEST(QuadrupoleInteractionCoefficients, MftAndRptAgreeAndQuadrupoleFreeIslandsMatchTheDipolePath) {
  const rt::FArray<cplx, 2> alpha = four_alphas();
  rt::FArray<cplx, 2> aq({{{1, 3}, {1, 2}}});
  aq(1, 1) = {3, 1}, aq(2, 1) = {-2, 4}, aq(3, 1) = {1, 1}, aq(1, 2) = {0.5, -2};
  for (bool above : {true, false}) {
    param_type mft = film_param("MFT", above), rpt = film_param("RPT", above);
    rt::FArray<surf_coef_type, 1> a({{{1, 2}}}), b({{{1, 2}}});
    surf_coef_quadrupole_interaction(a, alpha, aq, mft);
    surf_coef_quadrupole_interaction(b, alpha, aq, rpt);
    for (int i = 1; i <= 2; ++i) expect_same(a(i), b(i), 0.0, "MFT vs RPT");

    // a2 = a4 = 0 and alpha_q = 0: the same coefficients as the dipole path.
    for (const char* net : {"square", "hexagonal", "MFT"}) {
      param_type p = film_param(net, above);
      rt::FArray<cplx, 2> dip = four_alphas(), zero_q({{{1, 3}, {1, 2}}});
      for (int i = 1; i <= 2; ++i) dip(2, i) = 0, dip(4, i) = 0;
      rt::FArray<surf_coef_type, 1> q({{{1, 2}}}), d({{{1, 2}}});
      surf_coef_quadrupole_interaction(q, dip, zero_q, p);
      surf_coef_dipole_interaction(d, dip, p);
      for (int i = 1; i <= 2; ++i) expect_same(q(i), d(i), 1e-13, net);
    }
  }
}

TEST(QuadrupoleInteractionCoefficients, FarApartIslandsGiveTheFilmWithoutInteraction) {
  param_type p = film_param("square", true);
  p.lattice_constant = 1e5;
  p.density = 1e-10;
  const rt::FArray<cplx, 2> alpha = four_alphas();
  rt::FArray<cplx, 2> aq({{{1, 3}, {1, 2}}});
  aq(1, 1) = {3, 1}, aq(3, 2) = {1, 1};
  rt::FArray<surf_coef_type, 1> sc({{{1, 2}}});
  surf_coef_quadrupole_interaction(sc, alpha, aq, p);
  const auto want = film_of(alpha, sheet(true, 0.5, 49e-10, 1.0, {p.eps_substrate(1), p.eps_substrate(2)}));
  for (int i = 1; i <= 2; ++i) expect_same(sc(i), want(i), 1e-10, "far");
}

// Zero coverage in the continuum arrangements: density 0 and an infinite
// lattice constant. A film without islands has no interaction and all four
// coefficients vanish (the bare substrate), for both interaction paths.
TEST(InteractionCoefficients, ZeroCoverageGivesTheBareSubstrate) {
  const rt::FArray<cplx, 2> alpha = four_alphas();
  rt::FArray<cplx, 2> aq({{{1, 3}, {1, 2}}});
  aq(1, 1) = {3, 1};
  for (const char* net : {"MFT", "RPT"})
    for (bool above : {true, false}) {
      param_type p = film_param(net, above);
      p.coverage = 0.0;
      p.density = 0.0;
      p.lattice_constant = 1.0 / std::sqrt(p.density);
      rt::FArray<surf_coef_type, 1> d({{{1, 2}}}), q({{{1, 2}}});
      surf_coef_dipole_interaction(d, alpha, p);
      surf_coef_quadrupole_interaction(q, alpha, aq, p);
      for (int i = 1; i <= 2; ++i)
        for (const surf_coef_type& c : {d(i), q(i)}) {
          EXPECT_EQ(c.c1, cplx(0)) << net << above;
          EXPECT_EQ(c.c2, cplx(0)) << net << above;
          EXPECT_EQ(c.c3, cplx(0)) << net << above;
          EXPECT_EQ(c.c4, cplx(0)) << net << above;
        }
    }
}

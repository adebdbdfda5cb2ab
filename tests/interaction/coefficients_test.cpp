// Effective polarizabilities and surface coefficients with dipole and with
// dipole-quadrupole interaction: worked values, the limits that remove the
// interaction or the image, and the agreement of the two interaction paths.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "interaction_mod.h"
#include "optics/optics.h"

namespace {

constexpr double pi = std::numbers::pi;
const cplx I1(0.0, 1.0);

// The film coefficients of four polarizabilities, written out by hand:
// reference medium eps, s = -1 above the truncation plane, +1 below.
surf_coef_type film(const cplx a[4], double ea, cplx eps, double s, double d, double rho) {
  surf_coef_type c;
  c.c1 = rho * a[0];
  c.c2 = rho * a[2] / (eps * eps);
  c.c3 = -(rho / eps) * ((a[1] + s * d * a[0]) + (a[3] + s * d * a[2]));
  c.c4 = -rho * (ea / eps) * (a[1] + s * d * a[0]);
  return c;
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

// Two photon energies, islands of R = 7 nm, d = 0.5, on a square lattice of
// 25 nm (the continuum arrangements get the same density).
param_type film_param(const char* network, bool truncated_above) {
  param_type p;
  set_default_values(p);
  p.n_energy = 2;
  p.eps_ambient = 1.0;
  p.eps_substrate.allocate({{{1, 2}}});
  p.eps_substrate(1) = cplx(2.25, 0.1);
  p.eps_substrate(2) = cplx(-3.0, 1.5);
  p.radius_perp = 7.0;
  p.radius_base = 8.8;
  p.truncation_height = 3.5;
  p.truncated_above = truncated_above;
  p.lattice_constant = 25.0;
  p.density = 1.0 / (25.0 * 25.0);
  p.coverage = pi * 8.8 * 8.8 * p.density;
  p.n_lattice = 60;
  p.n_gauleg = 250;
  p.network = network;
  parse_modes(p);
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
    const surf_coef_type c = film(a_eff, 1.0, k.above ? cplx(1.0) : es, k.above ? -1.0 : 1.0, d, eta);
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
  const surf_coef_type c = film(a_eff, 1.0, 1.0, -1.0, d, eta);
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
    for (int i = 1; i <= 2; ++i) {
      const cplx es = p.eps_substrate(i);
      cplx a[4] = {0, 0, 0, 0};
      dipole_interaction_alpha(alpha(1, i), alpha(3, i), 1.0, es, above, S0, S1, Lr, a[0], a[2]);
      // The quadrupoles a2, a4 do not enter.
      const surf_coef_type want = film(a, 1.0, above ? cplx(1) : es, above ? -1 : 1, d, rho);
      expect_same(sc(i), want, 1e-13, "energy " + std::to_string(i));
      EXPECT_GT(std::abs(a[0] - alpha(1, i)), 1e-2 * std::abs(alpha(1, i)));  // it matters here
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
  for (int i = 1; i <= 2; ++i) {
    const cplx a[4] = {alpha(1, i), 0, alpha(3, i), 0};
    expect_same(sc(i), film(a, 1.0, p.eps_substrate(i), 1.0, 0.5, 49e-10), 1e-10, "far");
  }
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
  for (int i = 1; i <= 2; ++i) {
    const cplx a[4] = {alpha(1, i), alpha(2, i), alpha(3, i), alpha(4, i)};
    expect_same(sc(i), film(a, 1.0, 1.0, -1.0, 0.5, 49e-10), 1e-10, "far");
  }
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

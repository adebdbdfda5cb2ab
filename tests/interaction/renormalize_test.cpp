// Renormalised polarizabilities: worked values of one energy, the limits of
// zero coverage, zero offset and zero polarizability, and the radial
// integrals against closed forms and an independent quadrature.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "interaction_mod.h"
#include "rt/runtime.h"
#include "setup/setup.h"

using vardolin::record::cplx;
using vardolin::record::Network;
using vardolin::record::param_type;
using vardolin::record::set_default_values;
using vardolin::record::set_mode;
using vardolin::setup::derive_geometry;
using vardolin::optics::rpt_radial_integrals;
using vardolin::optics::rpt_renormalize;
using vardolin::optics::rpt_renormalize_with;

namespace {

constexpr double pi = std::numbers::pi;

// The islands of the defaults (radii 8.8 and 7 nm) cut at half height
// (d = 0.5), coverage 0.39, arranged "RPT", one photon energy. The same
// island is put below the plane (its centre 3.5 nm under it) by the side
// alone, so that both sides share the radii and the offset.
param_type one_energy_param(bool truncated_above, cplx es) {
  param_type p;
  set_default_values(p);
  p.truncation = 0.5;
  p.coverage = 0.39;
  set_mode(p, Network::RPT);
  derive_geometry(p);
  p.truncated_above = truncated_above;
  p.n_energy = 1;
  p.eps_substrate.allocate({{{1, 1}}});
  p.eps_substrate(1) = es;
  return p;
}

rt::FArray<cplx, 2> pair(cplx a1, cplx a3) {
  rt::FArray<cplx, 2> a({{{1, 2}, {1, 1}}});
  a(1, 1) = a1;
  a(2, 1) = a3;
  return a;
}

void expect_near(cplx got, cplx want, double tol, const char* what) {
  EXPECT_NEAR(got.real(), want.real(), tol) << what;
  EXPECT_NEAR(got.imag(), want.imag(), tol) << what;
}

// Composite Simpson rule with m (even) panels of a substitution rho = 1/t
// that makes the long tail of [1, U] cheap.
double simpson_radial(const std::function<double(double)>& f, double U, int m) {
  // integral_1^U f(rho) drho = integral_{1/U}^1 f(1/t) / t^2 dt
  const double a = 1 / U, b = 1.0, h = (b - a) / m;
  auto g = [&](double t) { return f(1 / t) / (t * t); };
  double s = g(a) + g(b);
  for (int k = 1; k < m; ++k) s += (k % 2 ? 4 : 2) * g(a + k * h);
  return s * h / 3;
}

}  // namespace

TEST(RptRenormalize, WorkedValuesForBothSignsOfTheTruncation) {
  const double I[6] = {0.3, 0.2, 0.1, 0.25, 0.15, 0.05};
  struct Case {
    bool above;
    int passes;
    cplx a1, a3;
  } cases[] = {{true, 10, {41.1885, 25.4027}, {29.6150, 19.6279}},
               {false, 7, {40.9863, 22.4518}, {30.0214, 15.9238}}};
  for (const Case& c : cases) {
    const param_type p = one_energy_param(c.above, {3.0, 0.5});
    rt::FArray<cplx, 2> a = pair({40, 20}, {30, 16});
    std::vector<int> passes;
    rpt_renormalize_with(I, p, a, &passes);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0], c.passes) << c.above;
    expect_near(a(1, 1), c.a1, 5e-5, c.above ? "a1 above" : "a1 below");
    expect_near(a(2, 1), c.a3, 5e-5, c.above ? "a3 above" : "a3 below");
  }
}

TEST(RptRenormalize, ZeroCoverageLeavesThePolarizabilities) {
  for (bool above : {true, false}) {
    param_type p = one_energy_param(above, {3.0, 0.5});
    p.coverage = 0.0;
    rt::FArray<cplx, 2> a = pair({40, 20}, {-30, 16});
    std::vector<int> passes;
    rpt_renormalize(0.5, p, a);
    expect_near(a(1, 1), {40, 20}, 1e-12, "a1");
    expect_near(a(2, 1), {-30, 16}, 1e-12, "a3");
    a = pair({40, 20}, {-30, 16});
    const double I[6] = {0.3, 0.2, 0.1, 0.25, 0.15, 0.05};
    rpt_renormalize_with(I, p, a, &passes);
    EXPECT_EQ(passes[0], 1);  // the first pass changes nothing
  }
}

TEST(RptRenormalize, ZeroOffsetDecouplesTheTwoDirections) {
  // d = 0: I5 = 0 and D3 = 0, so a1 does not depend on a3 and vice versa (up
  // to where the common stopping test ends the iteration); at d = 1 they are
  // coupled.
  const param_type p = one_energy_param(true, {2.25, 0.3});
  auto renormalized = [&](double d, cplx a1, cplx a3) {
    rt::FArray<cplx, 2> a = pair(a1, a3);
    rpt_renormalize(d, p, a);
    return std::pair<cplx, cplx>(a(1, 1), a(2, 1));
  };
  const auto a = renormalized(0.0, {40, 20}, {30, 16});
  const auto b = renormalized(0.0, {40, 20}, {-5, 2});
  const auto c = renormalized(0.0, {11, -3}, {30, 16});
  EXPECT_LT(std::abs(a.first - b.first), 1e-4);
  EXPECT_LT(std::abs(a.second - c.second), 1e-4);
  EXPECT_GT(std::abs(a.first - cplx(40, 20)), 0.1);  // each is renormalised
  EXPECT_GT(std::abs(a.second - cplx(30, 16)), 0.1);
  const auto e = renormalized(1.0, {40, 20}, {30, 16});
  const auto f = renormalized(1.0, {40, 20}, {-5, 2});
  EXPECT_GT(std::abs(e.first - f.first), 1e-2);
}

TEST(RptRenormalize, ZeroPolarizabilityStaysZeroAfterAllPasses) {
  const double I[6] = {0.3, 0.2, 0.1, 0.25, 0.15, 0.05};
  const param_type p = one_energy_param(false, {3.0, 0.5});
  rt::FArray<cplx, 2> a = pair({0, 0}, {30, 16});
  std::vector<int> passes;
  rpt_renormalize_with(I, p, a, &passes);
  EXPECT_EQ(a(1, 1), cplx(0, 0));
  EXPECT_EQ(passes[0], 34);  // 0/0 never satisfies the tolerance
  EXPECT_TRUE(std::isfinite(a(2, 1).real()) && std::isfinite(a(2, 1).imag()));
}

// Energies whose passes end without converging are listed in one warning
// box: a polarizability far too large for the film makes the passes run away
// (to inf, then nan); a small one converges in a few passes, a zero one stays
// zero.
TEST(RptRenormalize, EnergiesThatDoNotConvergeAreListedInOneWarningBox) {
  const cplx tiny(1e-3, 1e-3), huge(1e4, 1e3), zero(0, 0);
  const std::string rule = " " + std::string(68, '-') + "\n";
  struct Case {
    std::vector<cplx> a1;
    std::string screen;
  } cases[] = {
      {{tiny, huge, zero, huge, huge, huge, huge, huge},
       "\n" + rule + "  Warning (subroutine : rpt_renormalize) !\n"
       "  The renormalised polarizabilities have not converged in 34 passes\n"
       "  at 6 of the 8 energies; their values are those of the last pass.\n"
       "  Not converged at (eV) :  1.5000  2.0000  2.2500  2.5000  2.7500 ...\n" + rule},
      {{tiny, tiny, tiny, tiny, tiny, huge, tiny, zero},
       "\n " + std::string(66, '-') + "\n  Warning (subroutine : rpt_renormalize) !\n"
       "  The renormalised polarizabilities have not converged in 34 passes\n"
       "  at 1 of the 8 energies; its values are those of the last pass.\n"
       "  Not converged at (eV) :  2.5000\n " + std::string(66, '-') + "\n"},
      {{tiny, zero, tiny, tiny, tiny, tiny, tiny, tiny}, ""},
  };
  for (const Case& c : cases) {
    param_type p = one_energy_param(true, {3.0, 0.5});
    p.n_energy = 8;
    p.energy.allocate({{{1, 8}}});
    p.eps_substrate.allocate({{{1, 8}}});
    rt::FArray<cplx, 2> a({{{1, 2}, {1, 8}}});
    for (int i = 1; i <= 8; ++i) {
      p.energy(i) = 1.0 + 0.25 * i;
      p.eps_substrate(i) = {3.0, 0.5};
      a(1, i) = c.a1[i - 1];
      a(2, i) = tiny;
    }
    testing::internal::CaptureStdout();
    rpt_renormalize(0.5, p, a);
    rt::out().flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.screen);
  }
}

TEST(RptRadialIntegrals, ClosedFormsAtZeroOffset) {
  // x = 0: the first five integrands reduce to 1/rho^5, I5 vanishes.
  double I[6];
  const double U = 60.0;
  rpt_radial_integrals(0.0, U, 8.8, I, 250);
  const double exact = (1 - std::pow(U, -4)) / 4;
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(I[k], exact, 1e-12) << k;
  EXPECT_EQ(I[5], 0.0);
}

TEST(RptRadialIntegrals, AgreeWithIndependentQuadratureAtAnOffset) {
  const double x = 0.8, U = 40.0;
  double I[6];
  rpt_radial_integrals(x, U, 8.8, I, 250);
  const double x2 = x * x;
  auto r2 = [&](double p) { return p * p + x2; };
  const std::function<double(double)> f[6] = {
      [](double p) { return std::pow(p, -5); },
      [&](double p) { return (p * p - 0.2 * x2) / (p * p * std::pow(r2(p), 2.5)); },
      [&](double p) { return p * (std::pow(p, 4) - 0.4 * x2 * p * p + 0.4 * x2 * x2) / std::pow(r2(p), 5); },
      [&](double p) { return (p * p - 2 * x2) / (p * p * std::pow(r2(p), 2.5)); },
      [&](double p) { return p * (std::pow(p, 4) - 4 * x2 * p * p + 4 * x2 * x2) / std::pow(r2(p), 5); },
      [&](double p) { return x2 * p * p * p / std::pow(r2(p), 5); }};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(I[k], simpson_radial(f[k], U, 20000), 1e-10) << k;
  // I5 in closed form: with u = rho^2 + x^2, x^2/2 [-1/(3u^3) + x^2/(4u^4)].
  auto F = [&](double u) { return -1 / (3 * u * u * u) + x2 / (4 * u * u * u * u); };
  EXPECT_NEAR(I[5], x2 / 2 * (F(U * U + x2) - F(1 + x2)), 1e-12);
}

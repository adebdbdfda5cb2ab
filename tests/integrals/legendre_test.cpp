// Associated Legendre functions of a real argument and Gauss-Legendre rules.
#include <gsl/gsl_sf_legendre.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "legendre.h"

using vardolin::model::dLegendreP_R;
using vardolin::model::gauleg;
using vardolin::model::LegendreP;
using vardolin::model::LegendreP_R;

namespace {

// One closed-form associated Legendre function P_n^m, used as an independent reference for
// LegendreP_R.
struct closed_form {
  int n, m;
  double (*f)(double);
};

const closed_form closed_forms[] = {
    {0, 0, [](double) { return 1.0; }},
    {1, 0, [](double x) { return x; }},
    {2, 0, [](double x) { return 0.5 * (3 * x * x - 1); }},
    {3, 0, [](double x) { return 0.5 * (5 * x * x * x - 3 * x); }},
    {0, 1, [](double) { return 0.0; }},
    {1, 1, [](double x) { return std::sqrt(1 - x * x); }},  // positive: no (-1)^m
    {2, 1, [](double x) { return 3 * x * std::sqrt(1 - x * x); }},
    {3, 1, [](double x) { return 1.5 * (5 * x * x - 1) * std::sqrt(1 - x * x); }},
};

TEST(LegendreR, ClosedFormsOfLowDegree) {
  for (const auto& c : closed_forms)
    for (double x : {-0.95, -0.3, 0.0, 0.5, 0.8})
      EXPECT_NEAR(LegendreP_R(x, c.n, c.m), c.f(x), 1e-15) << "n=" << c.n << " m=" << c.m << " x=" << x;
  // Exact comparison at one point, where the closed form 3 x sqrt(1 - x^2) is evaluated literally.
  EXPECT_EQ(LegendreP_R(0.5, 2, 1), 3 * 0.5 * std::sqrt(0.75));
  // Order-1 values stay positive on the negative half as well, which rules out a factor (-1)^m.
  EXPECT_GT(LegendreP_R(-0.7, 1, 1), 0.0);
}

// High degrees against the library's functions, whose order-1 values carry
// the factor (-1).
TEST(LegendreR, HighDegreesAgreeWithIndependentEvaluation) {
  for (int n = 0; n <= 40; ++n) {
    for (double x : {-0.99, -0.6, 0.1, 0.7, 0.97}) {
      EXPECT_NEAR(LegendreP_R(x, n, 0), gsl_sf_legendre_Pl(n, x), 1e-12) << n << " " << x;
      if (n >= 1) {
        // The library includes the factor (-1) for m = 1, so its sign is flipped to match
        // LegendreP_R.
        const double ref = -gsl_sf_legendre_Plm(n, 1, x);
        // Order-1 values grow with the degree, so the tolerance is relative once they exceed 1.
        EXPECT_NEAR(LegendreP_R(x, n, 1), ref, 1e-12 * std::max(1.0, std::fabs(ref))) << n << " " << x;
      }
    }
  }
}

TEST(LegendreR, DerivativesMatchCentredDifferences) {
  const double h = 1e-6;
  for (int m = 0; m <= 1; ++m) {
    // P_0 is constant and P_0^1 vanishes, so the degree-0 derivative must be exactly zero for both
    // orders.
    EXPECT_EQ(dLegendreP_R(0.3, 0, m), 0.0);
    for (int n = 0; n <= 12; ++n) {
      for (double x : {-0.9, -0.4, 0.05, 0.6, 0.93}) {
        const double fd = (LegendreP_R(x + h, n, m) - LegendreP_R(x - h, n, m)) / (2 * h);
        const double d = dLegendreP_R(x, n, m);
        EXPECT_NEAR(d, fd, 1e-7 * std::max(1.0, std::fabs(d))) << "n=" << n << " m=" << m << " x=" << x;
      }
    }
  }
}

TEST(LegendreTable, AgreesWithSingleValues) {
  const std::vector<double> x = {-0.97, -0.5, 0.0, 0.25, 0.9};
  const int N = static_cast<int>(x.size());
  for (int nmax : {1, 2, 3, 12}) {
    // Indexed by point (1..N), degree (0..nmax) and order (0..1); dP takes P's bounds.
    rt::FArray<double, 3> P({{{1, N}, {0, nmax}, {0, 1}}}), dP(P);
    LegendreP(P, dP, x.data(), N, nmax);
    for (int i = 1; i <= N; ++i) {
      for (int m = 0; m <= 1; ++m) {
        for (int n = 0; n <= nmax; ++n) {
          const double xi = x[i - 1];
          // The table values must equal the single-value function exactly; derivatives only to a
          // relative 1e-12.
          EXPECT_EQ(P(i, n, m), LegendreP_R(xi, n, m)) << nmax << " " << n << " " << m;
          const double d = dLegendreP_R(xi, n, m);
          EXPECT_NEAR(dP(i, n, m), d, 1e-12 * std::max(1.0, std::fabs(d))) << nmax << " " << n << " " << m;
        }
      }
      // With nmax = 1 the derivatives are known in closed form: 1 for P_1, and -x/sqrt(1 - x^2)
      // for P_1^1. At x = -0.5 the latter is 0.5/sqrt(0.75), about 0.577.
      if (nmax == 1) {
        EXPECT_EQ(dP(i, 1, 0), 1.0);
        EXPECT_EQ(dP(i, 1, 1), -x[i - 1] / std::sqrt(1 - x[i - 1] * x[i - 1]));
      }
    }
  }
}

TEST(Gauleg, OneNodeIsTheMidpointRule) {
  double x, w;
  // The midpoint of [-1, 0.4] is -0.3, and the weight equals the interval length 1.4.
  gauleg(-1.0, 0.4, &x, &w, 1);
  EXPECT_DOUBLE_EQ(x, -0.3);
  EXPECT_DOUBLE_EQ(w, 1.4);
}

// Nodes ascending and symmetric about the midpoint, weights summing to the
// length, and polynomials of degree up to 2n - 1 integrated exactly.
TEST(Gauleg, IntegratesPolynomialsOfDegreeTwoNMinusOneExactly) {
  for (int n : {2, 3, 7, 20, 250}) {
    for (auto [a, b] : {std::pair{-1.0, 1.0}, std::pair{-1.0, 0.5}, std::pair{0.2, 3.0}}) {
      std::vector<double> x(n), w(n);
      gauleg(a, b, x.data(), w.data(), n);
      double wsum = 0;
      for (int k = 0; k < n; ++k) {
        wsum += w[k];
        EXPECT_GT(w[k], 0.0);
        if (k > 0) {
          EXPECT_LT(x[k - 1], x[k]);
        }
        // Nodes mirror about the midpoint (a + b)/2, so each pair sums to a + b.
        EXPECT_NEAR(x[k] + x[n - 1 - k], a + b, 1e-14);
        EXPECT_NEAR(w[k], w[n - 1 - k], 1e-14);
      }
      EXPECT_NEAR(wsum, b - a, 1e-13);
      // Shifted monomials ((x - c)/r)^k, exact integral from the antiderivative.
      const double c = 0.5 * (a + b), r = 0.5 * (b - a);
      // The highest degree 2n - 1 is the limit of exactness for an n-point rule.
      for (int k : {1, 2, n - 1, 2 * n - 2, 2 * n - 1}) {
        double q = 0;
        for (int j = 0; j < n; ++j) q += w[j] * std::pow((x[j] - c) / r, k);
        // Substituting u = (x - c)/r gives r times the integral of u^k over [-1, 1]. Odd powers
        // give 0 and even powers give 2r/(k + 1), for example 2r/3 at k = 2.
        const double exact = k % 2 == 1 ? 0.0 : 2.0 * r / (k + 1);
        EXPECT_NEAR(q, exact, 1e-13 * std::max(1.0, b - a)) << "n=" << n << " k=" << k;
      }
      // A polynomial that is not symmetric about the midpoint.
      double q = 0;
      // Degree 3 is within 2n - 1 for every n tested. The exact integral of (1 + x)^3 is the
      // quarter-power difference.
      for (int j = 0; j < n; ++j) q += w[j] * (1 + x[j]) * (1 + x[j]) * (1 + x[j]);
      EXPECT_NEAR(q, (std::pow(1 + b, 4) - std::pow(1 + a, 4)) / 4, 1e-12 * std::pow(1 + b, 4));
    }
  }
}

// The roots do not depend on the interval: the rule on [-1, t] is the rule on
// [-1, 1] mapped linearly.
TEST(Gauleg, RuleOnPartOfTheIntervalIsTheMappedStandardRule) {
  const int n = 250;
  const double t = 0.37;
  std::vector<double> x(n), w(n), y(n), v(n);
  gauleg(-1.0, 1.0, x.data(), w.data(), n);
  gauleg(-1.0, t, y.data(), v.data(), n);
  // Midpoint and half-length of [-1, t]: for t = 0.37, xm = -0.315 and xl = 0.685.
  const double xm = 0.5 * (t - 1), xl = 0.5 * (t + 1);
  for (int k = 0; k < n; ++k) {
    // A tolerance of 1e-15 requires the same roots, only shifted and scaled, not an independently
    // converged set.
    EXPECT_NEAR(y[k], xm + xl * x[k], 1e-15);
    EXPECT_NEAR(v[k], xl * w[k], 1e-15);
  }
}

}  // namespace

// Normalised spheroidal functions of both island shapes.
#include <gsl/gsl_sf_legendre.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "second_kind_reference.h"
#include "spheroidal.h"

using vardolin::record::cplx;
using vardolin::record::int_Z_type;
using vardolin::model::cplx_table;
using vardolin::model::dLegendreP_point_oblate;
using vardolin::model::dLegendreQ_point_oblate;
using vardolin::model::dLegendreQ_point_prolate;
using vardolin::model::dPn_point_oblate;
using vardolin::model::dPn_point_prolate;
using vardolin::model::dQn_point_oblate;
using vardolin::model::dQn_point_prolate;
using vardolin::model::Legendre_PQ_norm_oblate;
using vardolin::model::Legendre_PQ_norm_prolate;
using vardolin::model::LegendreP_point_oblate;
using vardolin::model::LegendreQ_point_oblate;
using vardolin::model::LegendreQ_point_prolate;
using vardolin::model::norm_P;
using vardolin::model::norm_Q;
using vardolin::model::Pn_point_oblate;
using vardolin::model::Pn_point_prolate;
using vardolin::model::Qn_point_oblate;
using vardolin::model::Qn_point_prolate;

namespace {

struct shape_fns {
  const char* name;
  double (*Pn)(double, int, int);
  double (*dPn)(double, int, int);
  double (*Qn)(double, int, int);
  double (*dQn)(double, int, int);
  void (*table)(rt::FArray<int_Z_type, 3>&, const double*, int);
  std::vector<double> xi;  // points in the shape's domain near an island surface
};

const shape_fns shapes[] = {
    {"oblate", Pn_point_oblate, dPn_point_oblate, Qn_point_oblate, dQn_point_oblate, Legendre_PQ_norm_oblate,
     {0.2, 0.75, 1.3126, 2.0, 3.1}},
    {"prolate", Pn_point_prolate, dPn_point_prolate, Qn_point_prolate, dQn_point_prolate, Legendre_PQ_norm_prolate,
     {1.1, 1.3, 1.65, 2.2, 3.0}},
};

TEST(Spheroidal, NormalisationFactors) {
  EXPECT_EQ(norm_P(0, 0), 1.0);
  EXPECT_EQ(norm_P(0, 1), 1.0);
  EXPECT_DOUBLE_EQ(norm_P(3, 0), 6.0 / 15.0);     // 3!/5!!
  EXPECT_DOUBLE_EQ(norm_P(3, 1), 6.0 / 15.0 / 3);
  EXPECT_DOUBLE_EQ(norm_Q(0, 0), 1.0);
  EXPECT_DOUBLE_EQ(norm_Q(0, 1), 1.0);
  EXPECT_DOUBLE_EQ(norm_Q(3, 0), 105.0 / 6.0);    // 7!!/3!
  EXPECT_DOUBLE_EQ(norm_Q(3, 1), 105.0 / 6.0 / 4);
}

TEST(Spheroidal, OblateClosedForms) {
  for (double xi : {0.1, 0.7, 1.3126, 4.0}) {
    const double s = xi * xi + 1, a = std::atan(1 / xi);
    EXPECT_NEAR(Pn_point_oblate(xi, 0, 0), 1.0, 1e-15);
    EXPECT_NEAR(Pn_point_oblate(xi, 1, 0), xi, 1e-15);
    EXPECT_NEAR(Pn_point_oblate(xi, 2, 0), xi * xi + 1.0 / 3, 1e-14);
    EXPECT_NEAR(Pn_point_oblate(xi, 1, 1), std::sqrt(s), 1e-15);
    EXPECT_NEAR(Qn_point_oblate(xi, 0, 0), a, 1e-15);
    EXPECT_NEAR(dQn_point_oblate(xi, 0, 0), -1 / s, 1e-15);
    EXPECT_NEAR(Qn_point_oblate(xi, 1, 0), 3 * (1 - xi * a), 1e-14);
    EXPECT_NEAR(Qn_point_oblate(xi, 1, 1), 1.5 * std::sqrt(s) * (a - xi / s), 1e-14);
  }
}

TEST(Spheroidal, ProlateClosedForms) {
  for (double xi : {1.05, 1.3, 1.65, 4.0}) {
    const double s = xi * xi - 1, q0 = 0.5 * std::log((xi + 1) / (xi - 1));
    EXPECT_NEAR(Pn_point_prolate(xi, 1, 0), xi, 1e-15);
    EXPECT_NEAR(Pn_point_prolate(xi, 2, 0), xi * xi - 1.0 / 3, 1e-14);
    EXPECT_NEAR(Pn_point_prolate(xi, 1, 1), std::sqrt(s), 1e-15);
    EXPECT_NEAR(Qn_point_prolate(xi, 0, 0), q0, 1e-15);
    EXPECT_NEAR(dQn_point_prolate(xi, 0, 0), -1 / s, 1e-14);
    EXPECT_NEAR(Qn_point_prolate(xi, 1, 0), 3 * (xi * q0 - 1), 1e-14);
    EXPECT_NEAR(Qn_point_prolate(xi, 1, 1), 1.5 * (xi / std::sqrt(s) - std::sqrt(s) * q0), 1e-14);
  }
}

// Prolate Q_l of higher degree against the library's Legendre function of
// the second kind, near the island surface and far from it.
TEST(Spheroidal, ProlateQAgreesWithIndependentEvaluation) {
  for (double xi : {1.1, 1.3, 1.65, 4.0, 20.0}) {
    for (int l = 0; l <= 20; ++l) {
      const double ref = norm_Q(l, 0) * gsl_sf_legendre_Ql(l, xi);
      EXPECT_NEAR(Qn_point_prolate(xi, l, 0), ref, 1e-12 * std::fabs(ref)) << xi << " " << l;
    }
  }
}

// Q_l^m and dQ_l^m up to degree 30, in the single-point and in the table
// form, against the multiple-precision reference: from the focal disc of an
// oblate island (xi = 0) and just outside the focal segment of a prolate one
// (xi = 1.0001) to far points, through the island surfaces and image points.
TEST(Spheroidal, SecondKindAgreesWithMultiplePrecision) {
  const int L = 30;
  const double tol = 2e-15;
  struct shape_case {
    bool oblate;
    std::vector<double> xi;
  };
  const shape_case cases[] = {{true, {0.0, 0.05, 1.3126, 3.94, 30.0, 100.0, 1000.0}},
                              {false, {1.0001, 1.1547, 2.5, 30.0, 1000.0}}};
  for (const auto& c : cases) {
    const int N = static_cast<int>(c.xi.size());
    cplx_table Q({{{1, N}, {0, L}, {0, 1}}}), dQ(Q);
    if (c.oblate) vardolin::model::oblate_int_gauleg::LegendreQ(Q, dQ, c.xi.data(), N, L);
    else vardolin::model::prolate_int_gauleg::LegendreQ(Q, dQ, c.xi.data(), N, L);
    for (int k = 1; k <= N; ++k) {
      const double xi = c.xi[k - 1];
      const qref::values ref = qref::second_kind(c.oblate, xi, L);
      for (int m = 0; m <= 1; ++m) {
        for (int l = m; l <= L; ++l) {
          const cplx q = c.oblate ? LegendreQ_point_oblate(xi, l, m) : LegendreQ_point_prolate(xi, l, m);
          const cplx dq = c.oblate ? dLegendreQ_point_oblate(xi, l, m) : dLegendreQ_point_prolate(xi, l, m);
          const cplx rq = ref.Q[m][l], rdq = ref.dQ[m][l];
          const auto where = [&] {
            return std::string(c.oblate ? "oblate" : "prolate") + " xi=" + std::to_string(xi) +
                   " l=" + std::to_string(l) + " m=" + std::to_string(m);
          };
          EXPECT_LE(std::abs(q - rq), tol * std::abs(rq)) << where() << " Q " << q << " ref " << rq;
          EXPECT_LE(std::abs(dq - rdq), tol * std::abs(rdq)) << where() << " dQ " << dq << " ref " << rdq;
          EXPECT_EQ(Q(k, l, m), q) << where();
          EXPECT_EQ(dQ(k, l, m), dq) << where();
        }
      }
    }
  }
}

TEST(Spheroidal, DegreeZeroOfOrderOneVanishes) {
  for (const auto& sh : shapes) {
    for (double xi : sh.xi) {
      EXPECT_EQ(sh.Pn(xi, 0, 1), 0.0);
      EXPECT_EQ(sh.dPn(xi, 0, 1), 0.0);
      EXPECT_EQ(sh.Qn(xi, 0, 1), 0.0);
      EXPECT_EQ(sh.dQn(xi, 0, 1), 0.0);
    }
  }
}

// Far from the focal region Pn_l ~ xi^l and Qn_l ~ xi^-(l+1).
TEST(Spheroidal, LargeXiAsymptotics) {
  for (const auto& sh : shapes) {
    const double xi = 10.0;
    for (int m = 0; m <= 1; ++m) {
      for (int l = m; l <= 5; ++l) {
        EXPECT_NEAR(sh.Pn(xi, l, m) / std::pow(xi, l), 1.0, 0.02) << sh.name << " l=" << l << " m=" << m;
        EXPECT_NEAR(sh.Qn(xi, l, m) * std::pow(xi, l + 1), 1.0, 0.02) << sh.name << " l=" << l << " m=" << m;
      }
    }
  }
}

// The Wronskian (xi^2 +- 1)(Pn dQn - dPn Qn) does not depend on xi; for order
// 0 it is -(2l + 1) for both shapes. It ties the functions of both kinds and
// their derivatives together at every degree.
TEST(Spheroidal, WronskianIsConstant) {
  for (const auto& sh : shapes) {
    const double sign = sh.name[0] == 'o' ? 1.0 : -1.0;
    for (int m = 0; m <= 1; ++m) {
      for (int l = m; l <= 20; ++l) {
        double first = 0;
        std::vector<double> xis = sh.xi;
        xis.insert(xis.end(), {10.0, 60.0});
        for (double xi : xis) {
          const double s = xi * xi + sign;
          const double w = s * (sh.Pn(xi, l, m) * sh.dQn(xi, l, m) - sh.dPn(xi, l, m) * sh.Qn(xi, l, m));
          if (first == 0) first = w;
          EXPECT_NEAR(w, first, 1e-13 * std::fabs(first)) << sh.name << " l=" << l << " m=" << m << " xi=" << xi;
          if (m == 0) {
            EXPECT_NEAR(w, -(2.0 * l + 1), 1e-13 * (2 * l + 1)) << sh.name << " l=" << l;
          }
        }
      }
    }
  }
}

// Five-point centred differences with a step large enough that the rounding
// noise of the recurrences stays far below the tolerance.
double centred(double (*f)(double, int, int), double xi, int l, int m) {
  const double h = 1e-3;
  return (f(xi - 2 * h, l, m) - 8 * f(xi - h, l, m) + 8 * f(xi + h, l, m) - f(xi + 2 * h, l, m)) / (12 * h);
}

TEST(Spheroidal, DerivativesMatchCentredDifferences) {
  for (const auto& sh : shapes) {
    for (double xi : sh.xi) {
      for (int m = 0; m <= 1; ++m) {
        for (int l = 0; l <= 6; ++l) {
          const double dp = sh.dPn(xi, l, m), dq = sh.dQn(xi, l, m);
          EXPECT_NEAR(dp, centred(sh.Pn, xi, l, m), 1e-7 * std::max(1.0, std::fabs(dp)))
              << sh.name << " " << xi << " " << l << " " << m;
          EXPECT_NEAR(dq, centred(sh.Qn, xi, l, m), 1e-7 * std::max(1e-3, std::fabs(dq)))
              << sh.name << " " << xi << " " << l << " " << m;
        }
      }
    }
  }
}

// The table form at many points gives the single-point values to the bit.
TEST(Spheroidal, TableFormEqualsPointForm) {
  for (const auto& sh : shapes) {
    const int N = static_cast<int>(sh.xi.size());
    for (int L : {0, 1, 2, 3, 12, 40, 70}) {
      rt::FArray<int_Z_type, 3> T({{{1, N}, {0, L}, {0, 1}}});
      sh.table(T, sh.xi.data(), N);
      for (int k = 1; k <= N; ++k) {
        for (int m = 0; m <= 1; ++m) {
          for (int l = 0; l <= L; ++l) {
            const double xi = sh.xi[k - 1];
            const int_Z_type& t = T(k, l, m);
            EXPECT_EQ(t.p, sh.Pn(xi, l, m)) << sh.name << " L=" << L << " l=" << l << " m=" << m;
            EXPECT_EQ(t.dp, sh.dPn(xi, l, m)) << sh.name << " L=" << L << " l=" << l << " m=" << m;
            EXPECT_EQ(t.q, sh.Qn(xi, l, m)) << sh.name << " L=" << L << " l=" << l << " m=" << m;
            EXPECT_EQ(t.dq, sh.dQn(xi, l, m)) << sh.name << " L=" << L << " l=" << l << " m=" << m;
          }
        }
      }
    }
  }
}

// The complex functions: the oblate values are exactly real or imaginary,
// and the phases of the normalised forms make them real and positive.
TEST(Spheroidal, ComplexValuesAreExactlyRealOrImaginary) {
  for (int m = 0; m <= 1; ++m) {
    for (int l = 0; l <= 9; ++l) {
      for (double xi : {0.4, 1.3}) {
        for (cplx v : {LegendreP_point_oblate(xi, l, m), LegendreQ_point_oblate(xi, l, m),
                       dLegendreP_point_oblate(xi, l, m), dLegendreQ_point_oblate(xi, l, m)}) {
          EXPECT_TRUE(v.real() == 0.0 || v.imag() == 0.0) << l << " " << m << " " << v;
        }
        if (l >= m) {
          EXPECT_GT(Pn_point_oblate(xi, l, m), 0.0);
          EXPECT_GT(Qn_point_oblate(xi, l, m), 0.0);
          EXPECT_GT(Pn_point_prolate(1 + xi, l, m), 0.0);
          EXPECT_GT(Qn_point_prolate(1 + xi, l, m), 0.0);
        }
      }
    }
  }
}

}  // namespace

// Adaptive quadrature drivers: results, the library warning, the log file
// "error_int.dat" and its lifetime over program runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "integrals_support.h"
#include "legendre.h"
#include "spheroidal.h"

using vardolin::record::param_type;
using vardolin::model::integrand_fn;
using vardolin::model::integrand_PPi_oblate;
using vardolin::model::integrate_dqag;
using vardolin::model::integrate_dqagi;
using vardolin::model::last_quad_report;
using vardolin::model::LegendreP_R;
using vardolin::model::plane_height_oblate;
using vardolin::model::quad_args_type;
using vardolin::model::quad_report;

namespace {


param_type settings() { return itest::island(8.8, 7.0, 0.99, 5); }

// A record of the log built from the format's rules: i2, three E15.5, 2 i5.
std::string e15_5(double v) {
  if (std::isnan(v)) return std::string(12, ' ') + "nan";
  if (std::isinf(v)) return v > 0 ? std::string(12, ' ') + "inf" : std::string(11, ' ') + "-inf";
  std::string body;
  if (v == 0) {
    body = "0.00000E+00";
  } else {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.4E", std::fabs(v));  // d.dddd E+xx
    const std::string s(buf);
    const int ex = std::stoi(s.substr(s.find('E') + 1)) + 1;
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", ex < 0 ? '-' : '+', std::abs(ex));
    body = std::string(v < 0 ? "-" : "") + "0." + s.substr(0, 1) + s.substr(2, 4) + eb;
  }
  return std::string(15 - body.size(), ' ') + body;
}

std::string record(const quad_report& r) {
  char ier[8], tail[16];
  std::snprintf(ier, sizeof ier, "%2d", r.ier);
  std::snprintf(tail, sizeof tail, "%5ld%5d", r.neval, r.last);
  return ier + e15_5(r.result) + e15_5(r.abserr / std::fabs(r.result)) + e15_5(r.abserr) + tail;
}

TEST(Quadrature, LogRecordHelperFollowsTheFormatRules) {
  EXPECT_EQ(e15_5(1.5), "    0.15000E+01");
  EXPECT_EQ(e15_5(-2.345678e-7), "   -0.23457E-06");
  EXPECT_EQ(e15_5(0.0), "    0.00000E+00");
}

TEST(Quadrature, FiniteIntervalSmoothIntegrands) {
  const param_type p = settings();
  double r = 0;
  integrate_dqag([](double x) { return std::exp(x); }, 0.7, r, p);
  EXPECT_NEAR(r, std::exp(0.7) - std::exp(-1.0), 1e-13);
  EXPECT_EQ(last_quad_report().ier, 0);
  // A polynomial is exact on the first rule: one interval of 41 points.
  integrate_dqag([](double x) { return 3 * x * x; }, 1.0, r, p);
  EXPECT_NEAR(r, 2.0, 1e-14);
  EXPECT_EQ(last_quad_report().last, 1);
  EXPECT_EQ(last_quad_report().neval, 41);
  // A peaked integrand needs bisection; every subinterval costs two 41-point rules.
  integrate_dqag([](double x) { return 1.0 / (1e-3 + x * x); }, 1.0, r, p);
  EXPECT_NEAR(r, 2 * std::atan(1 / std::sqrt(1e-3)) / std::sqrt(1e-3), 1e-8);
  const quad_report& q = last_quad_report();
  EXPECT_EQ(q.ier, 0);
  EXPECT_GT(q.last, 1);
  EXPECT_EQ(q.neval, 41L * (2 * q.last - 1));
}

TEST(Quadrature, UpperHalfLine) {
  const param_type p = settings();
  double r = 0;
  integrate_dqagi([](double x) { return std::exp(-x); }, 0.5, r, p);
  EXPECT_NEAR(r, std::exp(-0.5), 1e-12);
  integrate_dqagi([](double x) { return 1.0 / (x * x); }, 2.0, r, p);
  EXPECT_NEAR(r, 0.5, 1e-12);
  integrate_dqagi([](double x) { return 1.0 / ((1 + x * x) * std::sqrt(1 + x * x)); }, 0.0, r, p);
  EXPECT_NEAR(r, 1.0, 1e-11);
  EXPECT_EQ(last_quad_report().ier, 0);
}

// Too many oscillations for 30 subintervals of the 41-point rule.
const integrand_fn hard = [](double x) { return std::cos(3000 * x); };

TEST(QuadratureLog, ZeroIntegrandWritesNothing) {
  e2e::TempDir dir;
  const in_process::WorkingDir cwd(dir.path());
  double v = 1;
  const auto r = in_process::call([&] { integrate_dqag([](double) { return 0.0; }, 0.99, v, settings()); });
  EXPECT_FALSE(r.error);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(last_quad_report().ier, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(e2e::fs::exists(dir / "error_int.dat"));
}

TEST(QuadratureLog, FailureWarnsLogsAndReturnsTheEstimate) {
  e2e::TempDir dir;
  std::string expected;
  in_process::Outcome r;
  {
    const in_process::WorkingDir cwd(dir.path());
    double v = 0;
    r = in_process::call([&] { integrate_dqag(hard, 1.0, v, settings()); });
    const quad_report& q = last_quad_report();
    expected = record(q) + "\n";
    EXPECT_EQ(v, q.result);  // the best estimate is returned
  }
  EXPECT_FALSE(r.error);
  EXPECT_NE(r.out.find("SLATEC"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("DQAG"), std::string::npos);
  EXPECT_NE(r.out.find("ABNORMAL RETURN"), std::string::npos);
  EXPECT_NE(r.out.find("CONTINUES"), std::string::npos);
  EXPECT_NE(r.out.find(" *  ERROR NUMBER = 1\n"), std::string::npos);
  const auto lines = e2e::read_lines(dir / "error_int.dat");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 2), " 1");
  EXPECT_EQ(lines[0].size(), 57u);
  EXPECT_EQ(lines[0] + "\n", expected);
  EXPECT_NE(lines[0].find(" 2419   30"), std::string::npos);  // 41 (2 x 30 - 1) evaluations, 30 subintervals
}

// Rounding errors detected at the bisection that fills the last subinterval
// allowed: the subinterval limit is the reported cause (code 1), as in
// QUADPACK, where the limit test follows the rounding test. This image
// integral of the island model (a regular multipole of high degree, whose
// values at the image points are far larger than the integral) is such a
// case with a limit of 10 subintervals.
TEST(QuadratureLog, LimitReachedTakesPrecedenceOverRoundingAtTheLastBisection) {
  e2e::TempDir dir;
  in_process::Outcome r;
  {
    const in_process::WorkingDir cwd(dir.path());
    param_type p = itest::island(8.8, 7.0, 0.99, 20);
    p.quad_limit = 10;
    quad_args_type a;
    a.quad_l = 20;
    a.quad_lp = 20;
    a.quad_m = 0;
    a.quad_xi0 = p.xi0;
    a.quad_height = plane_height_oblate(p);
    double v;
    r = in_process::call(
        [&] { integrate_dqag([&a](double eta) { return integrand_PPi_oblate(eta, a); }, p.abs_truncation, v, p); });
    ASSERT_FALSE(r.error);
    ASSERT_EQ(last_quad_report().last, 10) << "the integration no longer uses all subintervals";
  }
  EXPECT_NE(r.out.find(" *  ERROR NUMBER = 1\n"), std::string::npos) << r.out;
  const auto lines = e2e::read_lines(dir / "error_int.dat");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 2), " 1");
  EXPECT_EQ(lines[0].substr(47), "  779   10");
}

// Records accumulate within a program run; the next program run that fails
// starts the file afresh; a run without failures leaves it untouched. (A
// program run holds the connection of the log: each run here begins and
// ends with every connection closed.)
TEST(QuadratureLog, RecordsPerProgramRun) {
  e2e::TempDir dir;
  auto fail_times = [&](int n) {
    const in_process::WorkingDir run(dir.path());
    const auto r = in_process::call([n] {
      double v;
      for (int k = 0; k < n; ++k) integrate_dqag(hard, 1.0, v, settings());
      integrate_dqag([](double x) { return x * x; }, 0.5, v, settings());
    });
    EXPECT_FALSE(r.error);
  };
  fail_times(2);
  EXPECT_EQ(e2e::read_lines(dir / "error_int.dat").size(), 2u);
  fail_times(1);
  const std::string one = e2e::read_file(dir / "error_int.dat");
  EXPECT_EQ(e2e::read_lines(dir / "error_int.dat").size(), 1u);
  fail_times(0);
  EXPECT_EQ(e2e::read_file(dir / "error_int.dat"), one);
}

// The library prints at most 10 warnings per routine and code in a program
// run (the process); every failure is logged. Whatever failed before in this
// process, ten failures of the same code bring the count to its limit: the
// failures after them print nothing. The other routine counts apart. (The
// exact count of a whole run: program_test.cpp.)
TEST(QuadratureLog, WarningsAreLimitedButEveryFailureIsLogged) {
  e2e::TempDir dir;
  const in_process::WorkingDir cwd(dir.path());
  double v;
  const auto first = in_process::call([&] {
    for (int k = 0; k < 10; ++k) integrate_dqag(hard, 1.0, v, settings());
  });
  const auto after = in_process::call([&] {
    for (int k = 0; k < 2; ++k) integrate_dqag(hard, 1.0, v, settings());
    integrate_dqagi([](double x) { return std::cos(x); }, 0.0, v, settings());
  });
  EXPECT_FALSE(first.error);
  EXPECT_FALSE(after.error);
  EXPECT_LE(itest::count_of(first.out, "ROUTINE DQAG "), 10);
  EXPECT_EQ(itest::count_of(after.out, "ROUTINE DQAG "), 0);
  EXPECT_EQ(itest::count_of(after.out, "ROUTINE DQAGI "), 1);
  rt::close_all();
  const auto lines = e2e::read_lines(dir / "error_int.dat");
  ASSERT_EQ(lines.size(), 13u);
  const int code = std::stoi(lines[12].substr(0, 2));
  EXPECT_GE(code, 1);
  EXPECT_LE(code, 5);
}

// Tolerances that cannot be met, or no subinterval at all, are invalid input:
// the library's fatal message, then the program stops (no pause) without a
// log record.
TEST(QuadratureLog, InvalidSettingsEndTheProgram) {
  const std::string message =
      " ***MESSAGE FROM ROUTINE DQAG IN LIBRARY SLATEC.\n"
      " ***POTENTIALLY RECOVERABLE ERROR, PROG ABORTED, TRACEBACK REQUESTED\n"
      " *  ABNORMAL RETURN\n"
      " *  ERROR NUMBER = 6\n"
      " *\n"
      " ***END OF MESSAGE\n"
      " ***JOB ABORT DUE TO UNRECOVERED ERROR.\n";
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    e2e::TempDir dir;
    const in_process::WorkingDir cwd(dir.path());
    param_type p = settings();
    if (variant == 0) {
      p.quad_epsabs = 0;
      p.quad_epsrel = 0;
    } else {
      p.quad_limit = 0;
    }
    double v;
    const auto r = in_process::call([&] { integrate_dqag([](double x) { return x; }, 1.0, v, p); });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(in_process::is_stop(r.error, message, false));
    EXPECT_FALSE(e2e::fs::exists(dir / "error_int.dat"));
  }
}

// An error raised by the integrand, which the quadrature library calls, is
// carried past the library's frames and raised again when it returns,
// before any warning or log record; the library is not called further with
// that integrand.
TEST(QuadratureLog, ErrorOfTheIntegrandPassesTheLibrary) {
  e2e::TempDir dir;
  const in_process::WorkingDir cwd(dir.path());
  for (const bool upper : {false, true}) {
    SCOPED_TRACE(upper ? "DQAGI" : "DQAG");
    int calls = 0;
    const integrand_fn f = [&](double x) {
      if (++calls == 5) return LegendreP_R(x, 2, 2);  // an order the functions refuse
      return std::cos(3000 * x);
    };
    double v = 7;
    const auto r = in_process::call([&] {
      if (upper) integrate_dqagi(f, 0.0, v, settings());
      else integrate_dqag(f, 1.0, v, settings());
    });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(in_process::is_stop(r.error, " ERROR : Illegal value for m in LegendreP_R !\n", true));
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(v, 7.0);
  }
  rt::close_all();
  EXPECT_FALSE(e2e::fs::exists(dir / "error_int.dat"));
}

}  // namespace

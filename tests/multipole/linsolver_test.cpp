// The dense solver of the multipole systems and its multiple-precision
// fallback: acceptance rule, status lines, the records of "error_lin.dat",
// the process-wide precision sequence and its bound, singular and
// non-finite systems. The cases that raise the fallback's precision, or
// depend on where it starts, run in a child process: the precision belongs
// to the whole process (it is never reset), and a child of a process that
// never raised it starts as a new program does. The others run in the test's
// own process, in a working directory of their own.
#include <gtest/gtest.h>
#include <lapack.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "child_process.h"
#include "multipole_fixture.h"

using vardolin::record::cplx;
using vardolin::model::linsolver;

namespace {

using Matrix = std::vector<cplx>;  // column-major

std::string ftext(const std::string& s) { return " " + s; }  // free-format line of one text

std::string free_integer(long v) {
  std::string s = std::to_string(v);
  return std::string(12 - s.size(), ' ') + s;
}

// The three values of a linsolver record: 1/RCOND, FERR, relres.
std::vector<double> record_values(const std::string& line) {
  std::vector<double> v;
  const char* p = line.c_str();
  char* end = nullptr;
  for (int k = 0; k < 3; ++k) {
    const double d = std::strtod(p, &end);
    if (end == p) break;
    v.push_back(d);
    p = end;
  }
  return v;
}

// Upper bidiagonal system c x_k - K x_(k+1) = delta_(k,n), c = 0.6 + 0.8 i:
// x_k = K^(n-k) / c^(n-k+1). Its double-precision residual grows like
// K^(n-1) times the rounding unit; small relative changes of its entries
// change the solution only a little, component by component.
void bidiagonal(int n, double K, Matrix& a, std::vector<cplx>& b) {
  a.assign(static_cast<std::size_t>(n) * n, cplx(0.0));
  b.assign(n, cplx(0.0));
  for (int k = 0; k < n; ++k) {
    a[k * n + k] = cplx(0.6, 0.8);
    if (k + 1 < n) a[(k + 1) * n + k] = -K;
  }
  b[n - 1] = 1.0;
}

cplx bidiagonal_solution(int n, double K, int k) {  // k = 0..n-1
  using lc = std::complex<long double>;
  const int e = n - 1 - k;
  const lc c(0.6L, 0.8L);
  lc x = 1.0L / c;
  for (int j = 0; j < e; ++j) x *= static_cast<long double>(K) / c;
  return {static_cast<double>(x.real()), static_cast<double>(x.imag())};
}

}  // namespace

TEST(Linsolver, WellConditionedSystemAcceptedSilentlyWithOneRecord) {
  mpt::ScopedTempCwd dir;
  const Matrix a = {{4, 1}, {1, -1}, {0, 0.5}, {2, 0}, {5, 0}, {1, 1}, {0.5, 0}, {0, 2}, {3, -1}};
  const std::vector<cplx> x = {{1, 2}, {-0.5, 0.25}, {3, -1}};
  std::vector<cplx> sol(3, 0.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) sol[i] += a[j * 3 + i] * x[j];
  const auto r = in_process::call([&] { linsolver(const_cast<cplx*>(a.data()), sol.data(), 3, 1e-5); });
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.out, "");
  rt::close_all();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::abs(sol[i] - x[i]), 0.0, 1e-14);
  const auto lines = e2e_lines(dir.path() / "error_lin.dat");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 78u);  // three doubles of 25 columns, each after a blank
  const auto v = record_values(lines[0]);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_GT(v[0], 1.0);  // 1/RCOND
  EXPECT_LT(v[0], 100.0);
  EXPECT_LT(v[2], 1e-15);  // relres
}

// An exactly singular matrix: the status line with the index of the zero
// pivot and an infinite condition number. A consistent right-hand side is
// solved by the substitution (its zero pivot meets a zero); an inconsistent
// one leaves infinite values, goes to the fallback, whose residual can never
// reach the tolerance (two equal rows): the precision rises to 1000 digits
// and stops there, the last solution kept, the record written, a warning.
TEST(Linsolver, ExactlySingularMatrix) {
  struct Case {
    cplx b2;
    bool fallback;
  };
  for (const Case c : {Case{2.0, false}, Case{1.0, true}}) {
    SCOPED_TRACE(c.fallback ? "inconsistent" : "consistent");
    mpt::ScopedTempCwd dir;
    mpt::SharedValues sol(2);
    const auto r = child::run(
        [&] {
          Matrix a = {1, 1, 1, 1};
          std::vector<cplx> b = {c.b2, 2};
          linsolver(a.data(), b.data(), 2, 1e-5);
          sol[0] = b[0];
          sol[1] = b[1];
        },
        "", dir.path());
    EXPECT_EQ(r.status, child::returned);
    const auto out = mpt::split_lines(r.out);
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0], " Error code in LU decomposition :  " + free_integer(2));
    const auto lines = e2e_lines(dir.path() / "error_lin.dat");
    ASSERT_EQ(lines.size(), c.fallback ? 2u : 1u);
    EXPECT_EQ(lines[0].substr(0, 26), std::string(23, ' ') + "inf");
    if (!c.fallback) {
      EXPECT_EQ(out.size(), 1u);
      EXPECT_EQ(sol[0], cplx(2.0));
      EXPECT_EQ(sol[1], cplx(0.0));
      continue;
    }
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[out.size() - 2], ftext("ZMlinsolver under progress !!"));
    EXPECT_EQ(out.back(), ftext("WARNING (ZMlinsolver) : tolerance not reached at 1000 digits"));
    // Both rows give A x = 2 for the computed x: residual (1, 0), ratio 1/sqrt(5).
    EXPECT_EQ(lines[1], " 1000         0.4472");
    EXPECT_TRUE(std::isfinite(std::abs(sol[0])));
  }
}

// The acceptance test is strict: a residual equal to the tolerance is not
// accepted, the next double above it is.
TEST(Linsolver, ResidualEqualToToleranceGoesToTheFallback) {
  mpt::ScopedTempCwd dir;
  const Matrix a = {{0.3, 0.7}, {1.1, -0.2}, {0.45, 0.1}, {-0.6, 0.9}, {0.8, 0.35},
                    {0.15, -1.3}, {0.95, 0.05}, {-0.25, 0.6}, {0.55, 0.45}};
  auto solve = [&](double tol) {
    Matrix A = a;
    std::vector<cplx> b = {{1.0 / 3, 0.1}, {-2.0 / 7, 0.2}, {0.3, -1.0 / 9}};
    linsolver(A.data(), b.data(), 3, tol);
  };
  const auto first = child::run([&] { solve(1.0); }, "", dir.path());
  EXPECT_EQ(first.status, child::returned);
  EXPECT_EQ(first.out, "");
  auto lines = e2e_lines(dir.path() / "error_lin.dat");
  ASSERT_EQ(lines.size(), 1u);
  const double relres = record_values(lines[0]).at(2);  // 17 digits: the double itself
  const auto again = child::run(
      [&] {
        solve(relres);
        solve(std::nextafter(relres, 1.0));
      },
      "", dir.path());
  EXPECT_EQ(again.status, child::returned);
  EXPECT_EQ(again.out, ftext("ZMlinsolver under progress !!") + "\n");
  lines = e2e_lines(dir.path() / "error_lin.dat");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "    0         0.0000");
  EXPECT_EQ(record_values(lines[2]).at(2), relres);
}

// Ill-conditioned systems that double precision cannot solve: the fallback
// solves them; the precision counter stays 0 while the start-up precision
// suffices, then rises in steps of 5 from 5 digits, and a later fallback
// continues from where the last one left it.
TEST(Linsolver, FallbackSolvesIllConditionedSystemsWithRisingPrecision) {
  mpt::ScopedTempCwd dir;
  const double K = 1234.567;
  const int sizes[4] = {10, 17, 17, 20};
  mpt::SharedValues sol(25 * 4);
  const auto r = child::run(
      [&] {
        for (int c = 0; c < 4; ++c) {
          Matrix a;
          std::vector<cplx> b;
          bidiagonal(sizes[c], K, a, b);
          linsolver(a.data(), b.data(), sizes[c], 1e-5);
          for (int k = 0; k < sizes[c]; ++k) sol[25 * c + k] = b[k];
        }
      },
      "", dir.path());
  EXPECT_EQ(r.status, child::returned);
  std::string progress;
  for (int c = 0; c < 4; ++c) progress += ftext("ZMlinsolver under progress !!") + "\n";
  EXPECT_EQ(r.out, progress);
  const auto lines = e2e_lines(dir.path() / "error_lin.dat");
  ASSERT_EQ(lines.size(), 8u);
  for (int c = 0; c < 4; ++c) {
    EXPECT_GT(record_values(lines[2 * c]).at(2), 1e-5) << "double precision fails, case " << c;
    EXPECT_EQ(lines[2 * c + 1].size(), 20u);
    EXPECT_EQ(lines[2 * c + 1].substr(5), "         0.0000") << c;
    for (int k = 0; k < sizes[c]; ++k) {
      const cplx x = bidiagonal_solution(sizes[c], K, k);
      EXPECT_NEAR(std::abs(sol[25 * c + k] - x), 0.0, 1e-13 * std::abs(x)) << c << " " << k;
    }
  }
  const int c1 = std::atoi(lines[3].substr(0, 5).c_str());
  const int c2 = std::atoi(lines[5].substr(0, 5).c_str());
  const int c3 = std::atoi(lines[7].substr(0, 5).c_str());
  EXPECT_EQ(lines[1].substr(0, 5), "    0");  // first attempt at the start-up precision
  EXPECT_EQ(c1 % 5, 0);
  EXPECT_GT(c1, 50);  // 5, 10, ... up past the start-up 50 digits
  EXPECT_LE(c1, 65);
  EXPECT_EQ(c2, c1);  // starts at the precision left by the previous fallback
  EXPECT_GT(c3, c1);  // and raises the counter from there
  EXPECT_EQ(c3 % 5, 0);
}

// The status lines carry each routine's own INFO, negative ones included:
// a matrix with an infinite or not-a-number element (newer LAPACK releases
// reject such a norm in the condition estimate with INFO = -5). The
// reference codes come from the four routines called directly.
TEST(Linsolver, StatusLinesCarryTheRoutinesOwnCodes) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const char* texts[4] = {"Error code in LU decomposition : ",
                          "Error code in LU backsubstitution : ",
                          "Error code in condition number evaluation : ",
                          "Error code in iterative improvment of solution : "};
  for (double bad : {inf, nan}) {
    SCOPED_TRACE(bad);
    const Matrix a = {1, 0, bad, 2};
    const std::vector<cplx> b0 = {1, 1};
    // Reference: the routines called as the solver calls them.
    Matrix af = a;
    std::vector<cplx> x = b0, work(4);
    std::vector<double> rwork(4);
    lapack_int n = 2, nrhs = 1, ipiv[2], info[4];
    double anorm = std::max(std::abs(a[0]) + std::abs(a[1]), std::abs(a[2]) + std::abs(a[3]));
    if (std::isnan(bad)) anorm = nan;
    double rcond = 0, ferr = 0, berr = 0;
    auto lc = [](cplx* p) { return reinterpret_cast<lapack_complex_double*>(p); };
    Matrix a_in = a;
    std::vector<cplx> b_in = b0;
    LAPACK_zgetrf(&n, &n, lc(af.data()), &n, ipiv, &info[0]);
    LAPACK_zgetrs("N", &n, &nrhs, lc(af.data()), &n, ipiv, lc(x.data()), &n, &info[1]);
    LAPACK_zgecon("1", &n, lc(af.data()), &n, &anorm, &rcond, lc(work.data()), rwork.data(),
                  &info[2]);
    LAPACK_zgerfs("N", &n, &nrhs, lc(a_in.data()), &n, lc(af.data()), &n, ipiv, lc(b_in.data()), &n,
                  lc(x.data()), &n, &ferr, &berr, lc(work.data()), rwork.data(), &info[3]);
    std::string expected;
    for (int k = 0; k < 4; ++k)
      if (info[k] != 0) expected += ftext(std::string(texts[k]) + " " + free_integer(info[k])) + "\n";
    expected += ftext("ZMlinsolver under progress !!") + "\n";

    mpt::ScopedTempCwd dir;
    Matrix A = a;
    std::vector<cplx> b = b0;
    const auto r = in_process::call([&] { linsolver(A.data(), b.data(), 2, 1e-5); });
    EXPECT_FALSE(r.error);
    const std::size_t warn = r.out.find(" WARNING (ZMlinsolver)");
    ASSERT_NE(warn, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(0, warn), expected);
  }
}

// Infinite or not-a-number values: no loop; a not-a-number solution, the
// record and a warning.
TEST(Linsolver, NonFiniteSystemGivesNanAtOnce) {
  mpt::ScopedTempCwd dir;
  Matrix a = {1, 0, std::numeric_limits<double>::infinity(), 2};
  std::vector<cplx> sol = {1, 1};
  const auto r = in_process::call([&] { linsolver(a.data(), sol.data(), 2, 1e-5); });
  EXPECT_FALSE(r.error);
  rt::close_all();
  const auto out = mpt::split_lines(r.out);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[out.size() - 2], ftext("ZMlinsolver under progress !!"));
  EXPECT_EQ(out.back(), ftext("WARNING (ZMlinsolver) : inf or nan in the system, solution set to nan"));
  const auto lines = e2e_lines(dir.path() / "error_lin.dat");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "    0            nan");
  EXPECT_TRUE(std::isnan(sol[0].real()) && std::isnan(sol[1].imag()));
}

// A row of zeros cannot be scaled: pause with the message, then stop. The
// status line of the double-precision solve and the fallback's line come
// first.
TEST(Linsolver, RowOfZerosStopsTheProgram) {
  mpt::ScopedTempCwd dir;
  Matrix a = {1, 0, 2, 0};
  std::vector<cplx> b = {1, 1};
  const auto r = in_process::call([&] { linsolver(a.data(), b.data(), 2, 1e-5); });
  EXPECT_EQ(r.out, ftext("Error code in LU decomposition : ") + " " + free_integer(2) + "\n" +
                       ftext("ZMlinsolver under progress !!") + "\n");
  EXPECT_TRUE(in_process::is_stop(r.error, "", true, "singular matrix in ZMLUDCMP"));
  // The double-precision record was written before the stop.
  rt::close_all();
  EXPECT_EQ(e2e_lines(dir.path() / "error_lin.dat").size(), 1u);
}

// Records accumulate within a program run (the connection of the log); the
// next program run starts the log afresh.
TEST(Linsolver, NewRunStartsTheLogAfresh) {
  e2e::TempDir dir;
  auto solve = [] {
    Matrix a = {2, 0, 0, 3};
    std::vector<cplx> b = {1, 1};
    linsolver(a.data(), b.data(), 2, 1e-5);
  };
  {
    const in_process::WorkingDir run(dir.path());
    solve();
    solve();
  }
  EXPECT_EQ(e2e_lines(dir.path() / "error_lin.dat").size(), 2u);
  {
    const in_process::WorkingDir run(dir.path());
    solve();
  }
  EXPECT_EQ(e2e_lines(dir.path() / "error_lin.dat").size(), 1u);
}

// The multiple-precision arithmetic of the solver's fallback against the
// library's own operations: complex products, their sums and differences
// rounded as mpc_mul followed by mpc_sub or mpc_add (the same bits and the
// same signs of zeros), moduli as mpc_abs rounds them, decimal numbers
// rounded as mpfr_set_str rounds their text; and the fallback's solutions,
// worked eight rows at a time, the same as worked one value at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/zm_lanes.h"
#include "model/zm_number.h"
#include "child_process.h"
#include "multipole_fixture.h"

using vardolin::record::cplx;
using vardolin::model::ZMlinsolver;

namespace zm = vardolin::model::zm;

namespace {

// The same value, sign of zero included.
bool same(mpfr_srcptr a, mpfr_srcptr b) {
  if (mpfr_zero_p(a) || mpfr_zero_p(b))
    return mpfr_zero_p(a) && mpfr_zero_p(b) && mpfr_signbit(a) == mpfr_signbit(b);
  return mpfr_equal_p(a, b) != 0;
}
bool same(mpc_srcptr a, mpc_srcptr b) {
  return same(mpc_realref(a), mpc_realref(b)) && same(mpc_imagref(a), mpc_imagref(b));
}

std::string text(mpc_srcptr z) {
  char buf[400];
  mpfr_snprintf(buf, sizeof buf, "(%Ra, %Ra)", mpc_realref(z), mpc_imagref(z));
  return buf;
}

// A part for a product test: zeros of both signs, values with few bits
// (exact products and sums that cancel), values near a power of two (carries
// in the rounding), powers of two one bit beyond the precision (a small
// integer off them is a tie), and full-length values over a wide exponent
// range.
void random_part(mpfr_ptr x, std::mt19937_64& g, gmp_randstate_t st) {
  switch (g() % 9) {
    case 8:
      mpfr_set_ui_2exp(x, 1, mpfr_get_prec(x) + 1 + static_cast<long>(g() % 3), MPFR_RNDN);
      if (g() & 1) mpfr_neg(x, x, MPFR_RNDN);
      return;
    case 0:
      mpfr_set_zero(x, g() & 1 ? -1 : 1);
      return;
    case 1:
      mpfr_set_si(x, static_cast<long>(g() % 7) - 3, MPFR_RNDN);
      return;
    case 2:
      mpfr_set_ui(x, 1, MPFR_RNDN);
      mpfr_nextbelow(x);
      if (g() & 1) mpfr_nextabove(x), mpfr_nextabove(x);
      break;
    default:
      mpfr_urandomb(x, st);
  }
  if (mpfr_zero_p(x)) mpfr_set_ui(x, 1, MPFR_RNDN);
  mpfr_mul_2si(x, x, static_cast<long>(g() % 81) - 40, MPFR_RNDN);
  if (g() & 1) mpfr_neg(x, x, MPFR_RNDN);
}

// acc = +-2^k and x y = +-(2^(k-p-1) + 2^(k-2p)) with y = 1: the difference
// lies just below the midpoint under 2^k only because of the bits of x y
// that fall below the sum's frame.
void below_midpoint(mpc_ptr acc, mpc_ptr x, mpc_ptr y, std::mt19937_64& g) {
  const mpfr_prec_t p = mpfr_get_prec(mpc_realref(acc));
  const long k = static_cast<long>(g() % 41) - 20;
  const bool neg = g() & 1;
  mpfr_set_ui_2exp(mpc_realref(acc), 1, k, MPFR_RNDN);
  mpfr_set_ui_2exp(mpc_realref(x), 1, k - p - 1, MPFR_RNDN);
  mpfr_t low;
  mpfr_init2(low, 2);
  mpfr_set_ui_2exp(low, 1, k - 2 * p, MPFR_RNDN);
  mpfr_add(mpc_realref(x), mpc_realref(x), low, MPFR_RNDN);  // exact: p bits
  mpfr_clear(low);
  if (neg) mpfr_neg(mpc_realref(acc), mpc_realref(acc), MPFR_RNDN);
  if (neg) mpfr_neg(mpc_realref(x), mpc_realref(x), MPFR_RNDN);
  mpfr_set_zero(mpc_imagref(acc), 1);
  mpfr_set_zero(mpc_imagref(x), 1);
  mpc_set_ui(y, 1, MPC_RNDNN);
}

}  // namespace

TEST(FallbackArith, ProductsAndTheirSumsRoundAsTheLibrary) {
  std::mt19937_64 g(7);
  gmp_randstate_t st;
  gmp_randinit_mt(st);
  gmp_randseed_ui(st, 11);
  // one, two and three limbs worked directly, above that the library
  for (const mpfr_prec_t prec : {27, 64, 100, 128, 177, 190, 193, 300}) {
    SCOPED_TRACE(prec);
    zm::Arith ar(prec);
    zm::ComplexArray v(7, prec);  // x, y, acc, got, want, scratch, copy of acc
    int bad = 0;
    for (int trial = 0; trial < 4000 && bad < 5; ++trial) {
      for (int k = 0; k < 3; ++k) {
        random_part(mpc_realref(v[k]), g, st);
        random_part(mpc_imagref(v[k]), g, st);
      }
      if (trial % 5 == 0) {  // acc equal to the product: a difference that cancels
        mpc_mul(v[2], v[0], v[1], MPC_RNDNN);
        if (trial % 10 == 0) mpc_neg(v[2], v[2], MPC_RNDNN);
      }
      if (trial % 7 == 0 && prec <= 190) below_midpoint(v[2], v[0], v[1], g);
      const int op = trial % 3;  // acc - x y, acc + x y, x y
      mpc_set(v[3], v[2], MPC_RNDNN);
      mpc_mul(v[5], v[0], v[1], MPC_RNDNN);
      if (op == 0) {
        ar.sub_product(v[3], v[0], v[1]);
        mpc_sub(v[4], v[2], v[5], MPC_RNDNN);
      } else if (op == 1) {
        ar.add_product(v[3], v[0], v[1]);
        mpc_add(v[4], v[2], v[5], MPC_RNDNN);
      } else {
        ar.mul(v[3], v[0], v[1]);
        mpc_set(v[4], v[5], MPC_RNDNN);
      }
      if (!same(v[3], v[4]) && ++bad <= 5)
        ADD_FAILURE() << "op " << op << " x " << text(v[0]) << " y " << text(v[1]) << " acc "
                      << text(v[2]) << ": " << text(v[3]) << " instead of " << text(v[4]);
      // the modulus (parts up to 80 binary places apart, and beyond the precision)
      if (trial % 3 == 0)
        mpfr_mul_2si(mpc_imagref(v[2]), mpc_imagref(v[2]), -(prec + static_cast<long>(g() % 8)),
                     MPFR_RNDN);
      ar.abs(mpc_realref(v[3]), v[2]);
      mpc_abs(mpc_realref(v[4]), v[2], MPFR_RNDN);
      if (!same(mpc_realref(v[3]), mpc_realref(v[4])) && ++bad <= 5)
        ADD_FAILURE() << "modulus of " << text(v[2]);
    }
  }
  gmp_randclear(st);
}

// The eight-row operations against the library: sums of products down the
// rows (as in the factorisation's columns, ragged or not, and the residual),
// products alone (as in the scaling of a column) and products of two vectors.
TEST(FallbackArith, EightRowsRoundAsTheLibrary) {
  std::mt19937_64 g(9);
  gmp_randstate_t st;
  gmp_randinit_mt(st);
  gmp_randseed_ui(st, 13);
  for (const mpfr_prec_t prec : {157, 177, 190}) {
    if (!zm::lanes::available(prec)) GTEST_SKIP() << "no eight-row operations on this processor";
    SCOPED_TRACE(prec);
    zm::Arith ar(prec);
    int bad = 0;
    for (int trial = 0; trial < 60 && bad < 5; ++trial) {
      const int rows = 1 + static_cast<int>(g() % 19), cols = 1 + static_cast<int>(g() % 12);
      const int mode = trial % 4;  // sum, ragged sum, product alone, products of two vectors
      zm::ComplexArray xs(static_cast<std::size_t>(rows) * cols, prec), ys(cols + rows, prec),
          acc(rows, prec), want(rows, prec), tmp(1, prec);
      for (std::size_t k = 0; k < xs.size(); ++k)
        random_part(mpc_realref(xs[k]), g, st), random_part(mpc_imagref(xs[k]), g, st);
      for (std::size_t k = 0; k < ys.size(); ++k)
        random_part(mpc_realref(ys[k]), g, st), random_part(mpc_imagref(ys[k]), g, st);
      const bool subtract = g() & 1;
      for (int i = 0; i < rows; ++i) {
        random_part(mpc_realref(acc[i]), g, st);
        random_part(mpc_imagref(acc[i]), g, st);
        if (g() % 4 == 0) {  // a sum that cancels at its first step
          mpc_mul(acc[i], xs[i], ys[0], MPC_RNDNN);
          if (!subtract) mpc_neg(acc[i], acc[i], MPC_RNDNN);
        }
      }
      if (mode == 0 && trial % 8 == 0) {  // one step that rounds on bits fallen off
        below_midpoint(acc[0], xs[0], ys[0], g);
        if (!subtract) mpc_neg(xs[0], xs[0], MPC_RNDNN);
      }
      zm::lanes::Matrix X(rows, cols), Y(cols + rows, 1), A(rows, 1);
      for (std::size_t k = 0; k < xs.size(); ++k) X.set(static_cast<int>(k), xs[k]);
      for (std::size_t k = 0; k < ys.size(); ++k) Y.set(static_cast<int>(k), ys[k]);
      for (int i = 0; i < rows; ++i) A.set(i, acc[i]);
      std::vector<zm::core::V3> prods(2 * static_cast<std::size_t>(rows));
      const int cap = 1 + static_cast<int>(g() % cols);
      switch (mode) {
        case 0:
        case 1:
          zm::lanes::sum_rows({rows, &A, 0, &X, 0, rows, &Y, 0, 1, cap, mode == 1, subtract, false},
                              ar);
          break;
        case 2:
          zm::lanes::sum_rows({rows, &A, 0, &X, 0, 0, &Y, 0, 0, 1, false, false, true}, ar);
          break;
        default:
          zm::lanes::products(X, 0, Y, 0, rows, prods.data(), ar);
      }
      for (int i = 0; i < rows; ++i) {
        // the library, one operation after the other
        mpc_set(want[i], acc[i], MPC_RNDNN);
        const int count = mode == 1 ? std::min(i + 1, cap) - 1 : (mode == 0 ? cap : 1);
        for (int k = 0; k < count; ++k) {
          mpc_mul(tmp[0], xs[static_cast<std::size_t>(k) * rows + i], ys[mode == 3 ? i : k],
                  MPC_RNDNN);
          if (mode >= 2)
            mpc_set(want[i], tmp[0], MPC_RNDNN);
          else if (subtract)
            mpc_sub(want[i], want[i], tmp[0], MPC_RNDNN);
          else
            mpc_add(want[i], want[i], tmp[0], MPC_RNDNN);
        }
        if (mode == 3) {
          zm::core::pack<3>(mpc_realref(tmp[0]), prods[2 * i]);
          zm::core::pack<3>(mpc_imagref(tmp[0]), prods[2 * i + 1]);
        } else {
          A.get(i, tmp[0]);
        }
        if (!same(tmp[0], want[i]) && ++bad <= 5)
          ADD_FAILURE() << "mode " << mode << " row " << i << ": " << text(tmp[0]) << " instead of "
                        << text(want[i]);
      }
    }
  }
  gmp_randclear(st);
}

TEST(FallbackArith, DecimalNumbersRoundAsTheirText) {
  std::mt19937_64 g(3);
  for (const mpfr_prec_t prec : {17, 64, 177, 190, 300}) {
    SCOPED_TRACE(prec);
    zm::Arith ar(prec);
    zm::RealArray v(3, prec);
    int bad = 0;
    for (int trial = 0; trial < 3000 && bad < 5; ++trial) {
      // 16 or 17 digits as the free-format texts hold them, all exponents of doubles
      const std::uint64_t m = trial % 50 == 0 ? 0 : g() % 100000000000000000ull;
      const int e = static_cast<int>(g() % 660) - 345;
      const bool neg = g() & 1;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s%llue%d", neg ? "-" : "",
                    static_cast<unsigned long long>(m), e);
      mpfr_set_str(v[0], buf, 10, MPFR_RNDN);
      if (m == 0) mpfr_set_zero(v[0], 1);  // the text of zero is unsigned
      zm::set_decimal(v[1], neg, m, e);
      ar.set_decimal(v[2], neg, m, e);
      if ((!same(v[1], v[0]) || !same(v[2], v[0])) && ++bad <= 5) ADD_FAILURE() << buf;
    }
  }
}

// Systems that take the one-at-a-time path in places: small integers (exact
// products, differences that cancel to zero, zeros of both signs), zero
// elements, real columns next to complex ones, a wide range of magnitudes,
// and sizes around the eight rows of a step; and 2 x 2 systems whose
// factorisation meets exact ties: 1e54 - 12 and 1e27 x 1e27 - 3 x 4 take one
// bit more than the 177 bits of the start-up precision, the last one a 1
// after an even bit (the text of 1e54 is 1.0000000000000001E+054 and that of
// 1e27 is exact).
TEST(FallbackArith, EightRowsAtATimeGiveTheSameSolutionsAsOneAtATime) {
  struct Sys {
    int n;
    std::vector<cplx> a, b;
  };
  std::vector<Sys> systems;
  std::mt19937_64 g(5);
  for (const int n : {1, 3, 7, 8, 9, 16, 17, 23}) {
    for (int kind = 0; kind < 2; ++kind) {
      Sys s{n, std::vector<cplx>(static_cast<std::size_t>(n) * n), std::vector<cplx>(n)};
      for (int j = 0; j < n; ++j) {
        const bool real_column = j < n / 2;
        for (int i = 0; i < n; ++i) {
          cplx& z = s.a[static_cast<std::size_t>(j) * n + i];
          if (kind == 0) {
            z = cplx(static_cast<double>(g() % 7) - 3,
                     real_column ? 0.0 : static_cast<double>(g() % 5) - 2);
          } else {
            const double scale = std::pow(10.0, static_cast<double>(g() % 25) - 12);
            const double re = scale * (static_cast<double>(g() % 2000000) / 1e6 - 1);
            z = cplx(re,
                     real_column ? 0.0 : 0.3 * re * (static_cast<double>(g() % 1000) / 500 - 1));
            if (g() % 9 == 0) z = 0.0;
          }
        }
        s.a[static_cast<std::size_t>(j) * n + j] += cplx(kind == 0 ? 5 : 1e-3, 0);
      }
      for (int i = 0; i < n; ++i)
        s.b[i] = i % 3 == 1 ? cplx(0.0) : cplx(1.0 / (i + 1), i % 2 ? 0.25 : 0.0);
      systems.push_back(std::move(s));
    }
  }
  const cplx D = 1e54;
  systems.push_back({2, {1.0, 2.0, 6.0, D}, {1.0, 1.0}});
  systems.push_back({2, {1.0, cplx(3, 1), cplx(5, 3), D}, {1.0, cplx(0, 1)}});
  systems.push_back({2, {1.0, cplx(1e27, 3), cplx(1e27, 4), 1e30}, {1.0, 1.0}});
  std::size_t total = 0;
  for (const Sys& s : systems) total += static_cast<std::size_t>(s.n);
  std::vector<cplx> sol[2];
  std::string log[2];
  for (const int lanes : {0, 1}) {
    mpt::ScopedTempCwd dir;
    mpt::SharedValues out(total);
    // Each in a child process, so that both start at the precision a new
    // program starts with (the fallback's precision belongs to the process).
    const auto r = child::run(
        [&] {
          zm::allow_lanes(lanes == 1);
          std::size_t at = 0;
          for (const Sys& s : systems) {
            std::vector<cplx> b = s.b;
            ZMlinsolver(s.a.data(), b.data(), s.n, mpt::default_solver_tol());
            for (int k = 0; k < s.n; ++k) out[at + k] = b[k];
            at += static_cast<std::size_t>(s.n);
          }
        },
        "", dir.path());
    EXPECT_EQ(r.status, child::returned);
    sol[lanes].assign(out.data(), out.data() + total);
    log[lanes] = mpt::slurp(dir.path() / "error_lin.dat");
  }
  EXPECT_EQ(log[1], log[0]);
  EXPECT_EQ(std::count(log[0].begin(), log[0].end(), '\n'), static_cast<long>(systems.size()));
  int bad = 0;
  for (std::size_t k = 0; k < total; ++k)
    if (std::memcmp(&sol[0][k], &sol[1][k], sizeof(cplx)) != 0 && ++bad <= 5)
      ADD_FAILURE() << "element " << k << std::hexfloat << ": " << sol[1][k] << " instead of "
                    << sol[0][k];
  EXPECT_EQ(bad, 0);
}

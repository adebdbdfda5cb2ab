// Multiple-precision fallback of the linear solver: the system is solved again
// by a Crout LU factorisation in multiple-precision complex arithmetic, with a
// working precision that rises in steps of 5 decimal digits until the relative
// residual reaches the tolerance.
//
// Every value enters as the decimal number of its free-format text (16 or 17
// significant digits), not as the exact value of the double: the digits come
// from the free-format writer and are rounded once to the working precision.
// All numbers of an attempt live in arrays made for it; the loops allocate
// nothing. Where the processor allows it, the factorisation, the
// substitutions and the residual run eight rows at a time (zm_lanes.h), with
// the same results.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "linsolver_mod.h"

namespace vardolin::model {

namespace {

// Decimal digits last requested by the fallback in this process: 0 until a
// fallback needed a second attempt; never reset.
int zm_precision = 0;

// Requests beyond this many digits are not made: a system whose residual
// does not reach the tolerance there keeps its last solution.
constexpr int kMaxDigits = 1000;

void write_record(const std::string& ratio_text) {
  rt::fmt_write(rt::open_out("error_lin.dat"), "(i5,5x,a10)", {zm_precision, ratio_text});
}

// The decimal numbers of the free-format texts of a complex value's parts.
struct Texts {
  rt::ListDecimal re, im;
};
Texts texts_of(cplx v) {
  return {rt::list_real8_decimal(v.real()), rt::list_real8_decimal(v.imag())};
}

void set_from(mpc_ptr z, const Texts& t, zm::Arith& ar) {
  ar.set_decimal(mpc_realref(z), t.re.negative, t.re.mantissa, t.re.exp10);
  ar.set_decimal(mpc_imagref(z), t.im.negative, t.im.mantissa, t.im.exp10);
}

// Relative tolerance under which two magnitudes judged on their rough values
// may still be in either order once rounded at the working precision.
double near_tolerance(mpfr_prec_t prec) {
  return std::ldexp(1.0, -40) + std::ldexp(1.0, 4 - static_cast<int>(prec));
}

// Storage kept from one fallback to the next: the arrays are made again at
// each use, but their memory stays, which spares the fresh pages that a new
// allocation of that size would cost at every call.
struct Store {
  std::vector<Texts> a_text, b_text;
  zm::lanes::Matrix a0, az, ut, x, xm, sm;
};
Store& store() {
  static Store s;
  return s;
}

}  // namespace

int zm_precision_counter() { return zm_precision; }

namespace {

// The factorisation's operations on its matrix, on the library's values one
// at a time.
class ScalarOps {
 public:
  ScalarOps(ZmMatrix& a, zm::Arith& ar) : a_(a), ar_(ar) {}
  zm::Magnitude magnitude(int i, int j) { return zm::magnitude(a_(i, j)); }
  void modulus(int i, int j, mpfr_ptr r) { ar_.abs(r, a_(i, j)); }
  // a(i,j) minus the sum over k < min(i,j) of a(i,k) a(k,j), for every row
  void update_column(int j) {
    const int n = a_.n;
    for (int i = 1; i <= n; ++i)
      ar_.sub_products(a_(i, j), a_(i, 1), n, a_(1, j), 1, std::min(i, j) - 1);
  }
  void swap_rows(int i1, int i2) {
    for (int k = 1; k <= a_.n; ++k) mpc_swap(a_(i1, k), a_(i2, k));
  }
  mpc_ptr pivot(int j) { return a_(j, j); }
  void scale_below(int j, mpc_srcptr inv) {
    for (int i = j + 1; i <= a_.n; ++i) ar_.mul(a_(i, j), a_(i, j), inv);
  }
  void finish() {}

 private:
  ZmMatrix& a_;
  zm::Arith& ar_;
};

// The same eight rows at a time, on the matrix in the eight-row form.
class LaneOps {
 public:
  LaneOps(zm::lanes::Matrix& m, zm::Arith& ar)
      : m_(m), ar_(ar), n_(m.rows()), one_(1, 1), z_(2, ar.prec()) {}
  zm::Magnitude magnitude(int i, int j) { return m_.magnitude(m_.index(i, j)); }
  void modulus(int i, int j, mpfr_ptr r) {
    m_.get(m_.index(i, j), z_[0]);
    ar_.abs(r, z_[0]);
  }
  void update_column(int j) {
    zm::lanes::sum_rows({n_, &m_, m_.index(1, j), &m_, m_.index(1, 1), n_, &m_, m_.index(1, j), 1,
                         j, true, true, false},
                        ar_);
  }
  void swap_rows(int i1, int i2) { m_.swap_rows(i1, i2); }
  // The pivot in the library's form; written back by scale_below.
  mpc_ptr pivot(int j) {
    m_.get(m_.index(j, j), z_[1]);
    return z_[1];
  }
  void scale_below(int j, mpc_srcptr inv) {
    m_.set(m_.index(j, j), z_[1]);
    if (j == n_) return;
    one_.set(0, inv);
    zm::lanes::sum_rows({n_ - j, &m_, m_.index(j + 1, j), &m_, m_.index(j + 1, j), 0, &one_, 0, 0,
                         1, false, false, true},
                        ar_);
  }
  void finish() {}

 private:
  zm::lanes::Matrix& m_;
  zm::Arith& ar_;
  int n_;
  zm::lanes::Matrix one_;
  zm::ComplexArray z_;
};

template <class Ops>
void factorise(Ops& ops, int n, std::vector<int>& indx, zm::Arith& ar) {
  const mpfr_prec_t prec = ar.prec();
  const double tol = near_tolerance(prec);
  indx.assign(n, 0);
  zm::RealArray VV(static_cast<std::size_t>(n), prec);
  zm::RealArray r(3, prec);  // amax, m, dum
  mpfr_ptr amax = r[0], m = r[1], dum = r[2];
  zm::ComplexArray inv(1, prec);
  std::vector<zm::Magnitude> mag(static_cast<std::size_t>(n) + 1);

  // Row scale factors 1/max|a(i,j)|. The largest rounded modulus is the
  // rounded modulus of the largest: only the elements near the top, judged
  // on rough magnitudes, have their modulus formed.
  for (int i = 1; i <= n; ++i) {
    zm::Magnitude top;
    for (int j = 1; j <= n; ++j) {
      mag[j] = ops.magnitude(i, j);
      if (mag[j] > top) top = mag[j];
    }
    mpfr_set_zero(amax, 1);
    if (top.m != 0) {
      for (int j = 1; j <= n; ++j) {
        if (!zm::near_or_above(mag[j], top, tol)) continue;
        ops.modulus(i, j, m);
        if (mpfr_greater_p(m, amax)) mpfr_set(amax, m, MPFR_RNDN);
      }
    }
    if (mpfr_zero_p(amax)) throw rt::fatal_error::pause_and_stop("", "singular matrix in ZMLUDCMP");
    mpfr_ui_div(VV[i - 1], 1, amax, MPFR_RNDN);
  }

  for (int j = 1; j <= n; ++j) {
    ops.update_column(j);
    // The pivot is the last row whose rounded VV(i)|a(i,j)| is the largest
    // (ties go to the later row). Rows clearly below the largest on rough
    // magnitudes cannot be it; the others are rounded as the rule says.
    zm::Magnitude top;
    for (int i = j; i <= n; ++i) {
      mag[i] = zm::magnitude(VV[i - 1]) * ops.magnitude(i, j);
      if (mag[i] > top) top = mag[i];
    }
    mpfr_set_zero(amax, 1);
    int imax = j;
    for (int i = j; i <= n; ++i) {
      if (!zm::near_or_above(mag[i], top, tol)) continue;
      ops.modulus(i, j, m);
      mpfr_mul(dum, VV[i - 1], m, MPFR_RNDN);
      if (mpfr_greaterequal_p(dum, amax)) {  // ties go to the later row
        imax = i;
        mpfr_set(amax, dum, MPFR_RNDN);
      }
    }
    if (imax != j) {
      ops.swap_rows(imax, j);
      mpfr_set(VV[imax - 1], VV[j - 1], MPFR_RNDN);
    }
    indx[j - 1] = imax;
    mpc_ptr pivot = ops.pivot(j);
    if (mpfr_zero_p(mpc_realref(pivot)) && mpfr_zero_p(mpc_imagref(pivot))) {
      // tiny pivot 1e-60 + 1e-60 i
      ar.set_decimal(mpc_realref(pivot), false, 1, -60);
      ar.set_decimal(mpc_imagref(pivot), false, 1, -60);
    }
    if (j < n) mpc_ui_div(inv[0], 1, pivot, MPC_RNDNN);
    ops.scale_below(j, inv[0]);
  }
  ops.finish();
}

}  // namespace

void ZMLUDCMP(ZmMatrix& a, std::vector<int>& indx, zm::Arith& ar) {
  ScalarOps ops(a, ar);
  factorise(ops, a.n, indx, ar);
}

void ZMLUDCMP(zm::lanes::Matrix& a, std::vector<int>& indx, zm::Arith& ar) {
  LaneOps ops(a, ar);
  factorise(ops, a.rows(), indx, ar);
}

void ZMLUBKSB(ZmMatrix& a, const std::vector<int>& indx, zm::ComplexArray& b, zm::Arith& ar) {
  const int n = a.n;
  zm::ComplexArray s(1, ar.prec());
  mpc_ptr sum = s[0];
  int ii = 0;
  for (int i = 1; i <= n; ++i) {
    const int ll = indx[i - 1];
    mpc_set(sum, b[ll - 1], MPC_RNDNN);
    mpc_set(b[ll - 1], b[i - 1], MPC_RNDNN);
    if (ii != 0) {
      ar.sub_products(sum, a(i, ii), n, b[ii - 1], 1, i - ii);
    } else if (!mpfr_zero_p(mpc_realref(sum)) || !mpfr_zero_p(mpc_imagref(sum))) {
      ii = i;
    }
    mpc_set(b[i - 1], sum, MPC_RNDNN);
  }
  for (int i = n; i >= 1; --i) {
    mpc_set(sum, b[i - 1], MPC_RNDNN);
    if (i < n) ar.sub_products(sum, a(i, i + 1), n, b[i], 1, n - i);
    mpc_div(b[i - 1], sum, a(i, i), MPC_RNDNN);
  }
}

void ZMLUBKSB(const zm::lanes::Matrix& a, const std::vector<int>& indx, zm::ComplexArray& b,
              zm::Arith& ar) {
  const int n = a.rows();
  zm::ComplexArray s(2, ar.prec());
  mpc_ptr sum = s[0];
  // Forward substitution: the row interchanges first, then the eliminations
  // column by column, eight rows at a time; each b(i) receives the same
  // terms in the same order as row by row, from the first row whose value is
  // not zero on.
  for (int i = 1; i <= n; ++i) mpc_swap(b[i - 1], b[indx[i - 1] - 1]);
  int ii = 1;
  while (ii <= n && mpfr_zero_p(mpc_realref(b[ii - 1])) && mpfr_zero_p(mpc_imagref(b[ii - 1])))
    ++ii;
  zm::lanes::Matrix& x = store().x;
  x.reset(n, 1);
  for (int i = ii; i <= n; ++i) x.set(i - 1, b[i - 1]);
  for (int j = ii; j < n; ++j)
    zm::lanes::sum_rows(
        {n - j, &x, j, &a, a.index(j + 1, j), 0, &x, j - 1, 0, 1, false, true, false}, ar);
  // Back substitution: each row's products eight at a time (U by rows), then
  // its differences in order.
  zm::lanes::Matrix& Ut = store().ut;
  Ut.reset(n, n);
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j) Ut.copy(Ut.index(j, i), a, a.index(i, j));
  std::vector<zm::core::V3> p(2 * static_cast<std::size_t>(n));
  const zm::core::Cut& cut = ar.cut();
  for (int i = n; i >= 1; --i) {
    zm::core::V3 re = x.part(0, i - 1), im = x.part(1, i - 1);
    if (i < n) {
      zm::lanes::products(Ut, Ut.index(i + 1, i), x, i, n - i, p.data(), ar);
      for (int k = 0; k < n - i; ++k) {
        zm::core::add_to(re, p[2 * k], true, cut);
        zm::core::add_to(im, p[2 * k + 1], true, cut);
      }
    }
    zm::core::pack<3>(mpc_realref(sum), re);
    zm::core::pack<3>(mpc_imagref(sum), im);
    a.get(a.index(i, i), s[1]);
    mpc_div(b[i - 1], sum, s[1], MPC_RNDNN);
    x.set(i - 1, b[i - 1]);
  }
}

void ZMlinsolver(const cplx* a, cplx* b, int n, double tol) {
  const std::size_t nn = static_cast<std::size_t>(n > 0 ? n : 0);

  // A system holding an infinite or not-a-number value has no meaningful
  // solution at any precision: it is not looped on.
  bool finite = true;
  for (std::size_t k = 0; k < nn * nn && finite; ++k)
    finite = std::isfinite(a[k].real()) && std::isfinite(a[k].imag());
  for (std::size_t k = 0; k < nn && finite; ++k)
    finite = std::isfinite(b[k].real()) && std::isfinite(b[k].imag());
  if (!finite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t k = 0; k < nn; ++k) b[k] = cplx(nan, nan);
    rt::list_write({"WARNING (ZMlinsolver) : inf or nan in the system, solution set to nan"});
    mpfr_t r;
    mpfr_init2(r, zm::bits());
    mpfr_set_nan(r);
    write_record(zm::format_f10_4(r));
    mpfr_clear(r);
    return;
  }

  // The texts do not depend on the working precision: their numbers are
  // formed once and rounded again at each attempt's precision.
  std::vector<Texts>& a_text = store().a_text;
  std::vector<Texts>& b_text = store().b_text;
  a_text.resize(nn * nn);
  b_text.resize(nn);
  for (std::size_t k = 0; k < nn * nn; ++k) a_text[k] = texts_of(a[k]);
  for (std::size_t k = 0; k < nn; ++k) b_text[k] = texts_of(b[k]);

  std::vector<int> INDX(nn);
  std::string ratio_text;
  bool converged = false;
  for (;;) {
    const mpfr_prec_t prec = zm::bits();
    zm::Arith ar(prec);
    const bool lanes = zm::lanes::available(prec);
    // The converted matrix A0, kept for the residual, and AZ, factorised: in
    // the library's form, or in the eight-row form when the work runs eight
    // rows at a time.
    ZmMatrix AZ(lanes ? 0 : n, prec), A0(lanes ? 0 : n, prec);
    zm::lanes::Matrix& A0m = store().a0;
    A0m.reset(lanes ? n : 0, n);
    zm::ComplexArray XZ(nn, prec), BZ(nn, prec);
    zm::RealArray rs(5, prec);
    for (int i = 1; i <= n; ++i) {
      set_from(XZ[i - 1], b_text[i - 1], ar);
      mpc_set(BZ[i - 1], XZ[i - 1], MPC_RNDNN);
    }
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const Texts& t = a_text[static_cast<std::size_t>(j - 1) * n + (i - 1)];
        if (lanes) {
          A0m.set_decimal(A0m.index(i, j), t.re, t.im, ar);
        } else {
          set_from(A0(i, j), t, ar);
          mpc_set(AZ(i, j), A0(i, j), MPC_RNDNN);
        }
      }
    if (lanes) {
      zm::lanes::Matrix& AZm = store().az;
      AZm = A0m;
      ZMLUDCMP(AZm, INDX, ar);
      ZMLUBKSB(AZm, INDX, XZ, ar);
    } else {
      ZMLUDCMP(AZ, INDX, ar);
      ZMLUBKSB(AZ, INDX, XZ, ar);
    }

    // Relative residual |A x - b| / |b|, each |z|^2 as the modulus squared.
    zm::ComplexArray S(nn, prec);  // the sums A x, row by row
    if (lanes) {
      zm::lanes::Matrix& xm = store().xm;
      zm::lanes::Matrix& sm = store().sm;
      xm.reset(n, 1);
      sm.reset(n, 1);
      for (int i = 0; i < n; ++i) xm.set(i, XZ[i]);
      zm::lanes::sum_rows({n, &sm, 0, &A0m, 0, n, &xm, 0, 1, n, false, false, false}, ar);
      for (int i = 0; i < n; ++i) sm.get(i, S[i]);
    } else {
      for (int i = 1; i <= n; ++i) ar.add_products(S[i - 1], A0(i, 1), n, XZ[0], 1, n);
    }
    mpfr_ptr num = rs[0], den = rs[1], t = rs[2], ratio = rs[3], tolz = rs[4];
    for (int i = 1; i <= n; ++i) {
      ar.abs(t, BZ[i - 1]);
      mpfr_sqr(t, t, MPFR_RNDN);
      mpfr_add(den, den, t, MPFR_RNDN);
      mpc_ptr s = S[i - 1];
      mpc_sub(s, s, BZ[i - 1], MPC_RNDNN);
      ar.abs(t, s);
      mpfr_sqr(t, t, MPFR_RNDN);
      mpfr_add(num, num, t, MPFR_RNDN);
    }
    mpfr_div(ratio, num, den, MPFR_RNDN);
    mpfr_sqrt(ratio, ratio, MPFR_RNDN);
    mpfr_set_d(tolz, tol, MPFR_RNDN);
    const bool done = !mpfr_greater_p(ratio, tolz);
    if (done || zm_precision + 5 > kMaxDigits) {
      for (std::size_t i = 0; i < nn; ++i) b[i] = zm::to_cplx(XZ[i]);
      ratio_text = zm::format_f10_4(ratio);
      converged = done;
      break;
    }
    zm_precision += 5;
    zm::set_digits(zm_precision);
  }

  if (!converged) rt::list_write({"WARNING (ZMlinsolver) : tolerance not reached at 1000 digits"});
  write_record(ratio_text);
}

}  // namespace vardolin::model

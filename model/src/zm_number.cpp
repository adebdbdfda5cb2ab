// Multiple-precision numbers of the linear solver's fallback: the working
// precision, the arrays, the operations at one precision (on the significands
// themselves through zm_core.h up to 190 bits, through the library above),
// decimal input, rough magnitudes and output.
#include "model/zm_number.h"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "model/zm_core.h"

namespace vardolin::model::zm {
namespace {

using namespace core;

// Guard bits carried beyond the binary equivalent of the requested digits.
constexpr int kGuardBits = 10;

int g_digits = 50;
mpfr_prec_t g_bits = 0;

mpfr_prec_t bits_for(int d) {
  if (d < 1) d = 1;
  const double b = std::ceil(d * 3.321928094887362) + kGuardBits;
  return static_cast<mpfr_prec_t>(b);
}

std::size_t limbs_of(mpfr_prec_t prec) { return static_cast<std::size_t>((prec + 63) / 64); }

// ---------------------------------------------------- powers of five
// 5^k exactly, for the decimal exponents of doubles; made when first asked.
class PowersOfFive {
 public:
  mpfr_srcptr get(unsigned k) {
    if (k >= p_.size()) p_.resize(k + 1);
    if (!p_[k]) p_[k] = std::make_unique<Exact>(k);
    return p_[k]->v;
  }

 private:
  struct Exact {
    explicit Exact(unsigned k) {
      mpfr_init2(v, static_cast<mpfr_prec_t>(2.33 * k) + 8);  // 5^k has k log2(5) bits
      mpfr_ui_pow_ui(v, 5, k, MPFR_RNDN);                     // exact at that precision
    }
    ~Exact() { mpfr_clear(v); }
    mpfr_t v;
  };
  std::vector<std::unique_ptr<Exact>> p_;
};

}  // namespace

void set_digits(int d) {
  g_digits = d;
  g_bits = bits_for(d);
}
int digits() { return g_digits; }
mpfr_prec_t bits() {
  if (g_bits == 0) g_bits = bits_for(g_digits);
  return g_bits;
}

// ------------------------------------------------------------- arrays
void ComplexArray::reset(std::size_t n, mpfr_prec_t prec) {
  const std::size_t nl = limbs_of(prec);
  v_.resize(n);
  limbs_.assign(2 * n * nl, 0);
  for (std::size_t k = 0; k < n; ++k) {
    mpfr_custom_init_set(mpc_realref(&v_[k]), MPFR_ZERO_KIND, 0, prec, &limbs_[2 * k * nl]);
    mpfr_custom_init_set(mpc_imagref(&v_[k]), MPFR_ZERO_KIND, 0, prec, &limbs_[(2 * k + 1) * nl]);
  }
}

void RealArray::reset(std::size_t n, mpfr_prec_t prec) {
  const std::size_t nl = limbs_of(prec);
  v_.resize(n);
  limbs_.assign(n * nl, 0);
  for (std::size_t k = 0; k < n; ++k)
    mpfr_custom_init_set(&v_[k], MPFR_ZERO_KIND, 0, prec, &limbs_[k * nl]);
}

// --------------------------------------------------------------- Arith
Arith::Arith(mpfr_prec_t prec)
    : prec_(prec), direct_(prec <= 190), limbs_(static_cast<int>(limbs_of(prec))) {
  if (direct_) {
    // Bits 0..191 of the three limbs; the last kept one is bit 192 - prec.
    const int sh = 192 - static_cast<int>(prec);
    for (int k = 0; k < 3; ++k) {
      const auto mask_below = [&](int bit) {  // bits below `bit` within limb k
        const int b = bit - 64 * k;
        return b <= 0 ? limb{0} : (b >= 64 ? ~limb{0} : (limb{1} << b) - 1);
      };
      const auto single = [&](int bit) {
        return bit >= 64 * k && bit < 64 * (k + 1) ? limb{1} << (bit - 64 * k) : limb{0};
      };
      cut_.keep[k] = ~mask_below(sh);
      cut_.unit[k] = single(sh);
      cut_.round[k] = single(sh - 1);
      cut_.below[k] = mask_below(sh - 1);
    }
  }
  scratch_.reset(1, prec);
  squares_.reset(2, 2 * prec);
  sum_.reset(1, 4 * prec + 8);
}

void Arith::abs(mpfr_ptr r, mpc_srcptr z) {
  mpfr_srcptr re = mpc_realref(z), im = mpc_imagref(z);
  // a zero part leaves the other's magnitude exactly
  if (mpfr_zero_p(im)) {
    mpfr_abs(r, re, MPFR_RNDN);
    return;
  }
  if (mpfr_zero_p(re)) {
    mpfr_abs(r, im, MPFR_RNDN);
    return;
  }
  // A part more than prec + 3 binary places below the other moves the
  // modulus by less than 2^-(2 prec + 7) of the larger part, far from half a
  // unit of its last place: it rounds to that part. Otherwise the sum of the
  // squares is exact in 4 prec + 8 bits, and its square root is rounded once.
  const long gap = mpfr_get_exp(re) - mpfr_get_exp(im);
  if (gap > prec_ + 3 || -gap > prec_ + 3) {
    mpfr_abs(r, gap > 0 ? re : im, MPFR_RNDN);
    return;
  }
  mpfr_sqr(squares_[0], re, MPFR_RNDN);
  mpfr_sqr(squares_[1], im, MPFR_RNDN);
  mpfr_add(sum_[0], squares_[0], squares_[1], MPFR_RNDN);
  mpfr_sqrt(r, sum_[0], MPFR_RNDN);
}

namespace {

template <int NL>
void dot_direct(mpc_ptr acc, const __mpc_struct* x, std::ptrdiff_t xs, const __mpc_struct* y,
                std::ptrdiff_t ys, int count, bool subtract, const Cut& c) {
  V3 re = unpack<NL>(mpc_realref(acc)), im = unpack<NL>(mpc_imagref(acc));
  for (int k = 0; k < count; ++k, x += xs, y += ys) {
    const V3 xr = unpack<NL>(mpc_realref(x)), xi = unpack<NL>(mpc_imagref(x));
    const V3 yr = unpack<NL>(mpc_realref(y)), yi = unpack<NL>(mpc_imagref(y));
    add_to(re, product_part(xr, yr, xi, yi, true, c), subtract, c);
    add_to(im, product_part(xr, yi, xi, yr, false, c), subtract, c);
  }
  pack<NL>(mpc_realref(acc), re);
  pack<NL>(mpc_imagref(acc), im);
}

template <int NL>
void mul_direct(mpc_ptr r, mpc_srcptr x, mpc_srcptr y, const Cut& c) {
  const V3 xr = unpack<NL>(mpc_realref(x)), xi = unpack<NL>(mpc_imagref(x));
  const V3 yr = unpack<NL>(mpc_realref(y)), yi = unpack<NL>(mpc_imagref(y));
  pack<NL>(mpc_realref(r), product_part(xr, yr, xi, yi, true, c));
  pack<NL>(mpc_imagref(r), product_part(xr, yi, xi, yr, false, c));
}

}  // namespace

void Arith::dot(mpc_ptr acc, const __mpc_struct* x, std::ptrdiff_t xs, const __mpc_struct* y,
                std::ptrdiff_t ys, int count, bool subtract) {
  switch (direct_ ? limbs_ : 0) {
    case 1:
      return dot_direct<1>(acc, x, xs, y, ys, count, subtract, cut_);
    case 2:
      return dot_direct<2>(acc, x, xs, y, ys, count, subtract, cut_);
    case 3:
      return dot_direct<3>(acc, x, xs, y, ys, count, subtract, cut_);
    default:
      for (int k = 0; k < count; ++k, x += xs, y += ys) {
        mpc_mul(scratch_[0], x, y, MPC_RNDNN);
        if (subtract)
          mpc_sub(acc, acc, scratch_[0], MPC_RNDNN);
        else
          mpc_add(acc, acc, scratch_[0], MPC_RNDNN);
      }
  }
}

void Arith::mul(mpc_ptr r, mpc_srcptr x, mpc_srcptr y) {
  switch (direct_ ? limbs_ : 0) {
    case 1:
      return mul_direct<1>(r, x, y, cut_);
    case 2:
      return mul_direct<2>(r, x, y, cut_);
    case 3:
      return mul_direct<3>(r, x, y, cut_);
    default:
      mpc_mul(r, x, y, MPC_RNDNN);
  }
}

// ------------------------------------------------------ decimal input
void Arith::set_decimal(mpfr_ptr x, bool negative, std::uint64_t mantissa, int exp10) {
  V3 v;
  if (direct_ && mantissa != 0 && core::decimal_value(mantissa, exp10, cut_, v)) {
    v.neg = negative;
    switch (limbs_) {
      case 1:
        return pack<1>(x, v);
      case 2:
        return pack<2>(x, v);
      default:
        return pack<3>(x, v);
    }
  }
  zm::set_decimal(x, negative, mantissa, exp10);
}

// ------------------------------------------------------ decimal input
void set_decimal(mpfr_ptr x, bool negative, std::uint64_t mantissa, int exp10) {
  if (mantissa == 0) {
    mpfr_set_zero(x, 1);
    return;
  }
  // The mantissa exactly, then one rounding: times or divided by 5^|exp10|,
  // then the exact power of two.
  limb ml[1];
  mpfr_t m;
  mpfr_custom_init_set(m, MPFR_ZERO_KIND, 0, 64, ml);
  mpfr_set_uj(m, mantissa, MPFR_RNDN);
  const unsigned k = static_cast<unsigned>(exp10 < 0 ? -exp10 : exp10);
  static PowersOfFive five;
  if (k <= 27) {  // 5^27 < 2^63
    unsigned long p = 1;
    for (unsigned j = 0; j < k; ++j) p *= 5;
    if (exp10 >= 0)
      mpfr_mul_ui(x, m, p, MPFR_RNDN);
    else
      mpfr_div_ui(x, m, p, MPFR_RNDN);
  } else if (exp10 >= 0) {
    mpfr_mul(x, m, five.get(k), MPFR_RNDN);
  } else {
    mpfr_div(x, m, five.get(k), MPFR_RNDN);
  }
  if (exp10 >= 0)
    mpfr_mul_2ui(x, x, k, MPFR_RNDN);
  else
    mpfr_div_2ui(x, x, k, MPFR_RNDN);
  if (negative) mpfr_neg(x, x, MPFR_RNDN);
}

// ------------------------------------------------------- magnitudes
namespace {

Magnitude part_magnitude(mpfr_srcptr x) {
  if (mpfr_zero_p(x)) return {};
  const limb* s = static_cast<const limb*>(mpfr_custom_get_significand(x));
  const int nl = static_cast<int>(limbs_of(mpfr_get_prec(x)));
  return {static_cast<double>(s[nl - 1] >> 11) * 0x1p-53, mpfr_custom_get_exp(x)};
}

// 2^-d, d = 0..40
constexpr double kHalf[41] = {0x1p0,   0x1p-1,  0x1p-2,  0x1p-3,  0x1p-4,  0x1p-5,  0x1p-6,
                              0x1p-7,  0x1p-8,  0x1p-9,  0x1p-10, 0x1p-11, 0x1p-12, 0x1p-13,
                              0x1p-14, 0x1p-15, 0x1p-16, 0x1p-17, 0x1p-18, 0x1p-19, 0x1p-20,
                              0x1p-21, 0x1p-22, 0x1p-23, 0x1p-24, 0x1p-25, 0x1p-26, 0x1p-27,
                              0x1p-28, 0x1p-29, 0x1p-30, 0x1p-31, 0x1p-32, 0x1p-33, 0x1p-34,
                              0x1p-35, 0x1p-36, 0x1p-37, 0x1p-38, 0x1p-39, 0x1p-40};

}  // namespace

Magnitude magnitude(mpfr_srcptr x) { return part_magnitude(x); }

Magnitude magnitude(mpc_srcptr x) {
  return modulus(part_magnitude(mpc_realref(x)), part_magnitude(mpc_imagref(x)));
}

Magnitude modulus(Magnitude a, Magnitude b) {
  if (b.m == 0) return a;
  if (a.m == 0) return b;
  if (a.e < b.e) std::swap(a, b);
  const long d = a.e - b.e;
  if (d > 40) return a;  // the smaller part changes the modulus by less than 2^-80
  const double r = b.m * kHalf[d];
  const double v = std::sqrt(a.m * a.m + r * r);  // in [1/2, sqrt 2)
  return v >= 1 ? Magnitude{0.5 * v, a.e + 1} : Magnitude{v, a.e};
}

Magnitude operator*(const Magnitude& a, const Magnitude& b) {
  if (a.m == 0 || b.m == 0) return {};
  const double m = a.m * b.m;  // in [1/4, 1)
  return m < 0.5 ? Magnitude{2 * m, a.e + b.e - 1} : Magnitude{m, a.e + b.e};
}

bool operator>(const Magnitude& a, const Magnitude& b) {
  if (a.m == 0 || b.m == 0) return b.m == 0 && a.m != 0;
  return a.e != b.e ? a.e > b.e : a.m > b.m;
}

bool near_or_above(const Magnitude& a, const Magnitude& b, double tol) {
  if (b.m == 0) return true;
  if (a.m == 0) return false;
  if (a.e > b.e) return true;
  if (a.e < b.e - 1) return false;
  return (a.e == b.e ? a.m : 0.5 * a.m) >= b.m * (1 - tol);
}

// ------------------------------------------------------------ output
std::complex<double> to_cplx(mpc_srcptr a) {
  return {mpfr_get_d(mpc_realref(a), MPFR_RNDN), mpfr_get_d(mpc_imagref(a), MPFR_RNDN)};
}

std::string format_f10_4(mpfr_srcptr a) {
  std::string s;
  if (mpfr_nan_p(a)) {
    s = "nan";
  } else if (mpfr_inf_p(a)) {
    s = mpfr_sgn(a) < 0 ? "-inf" : "inf";
  } else {
    char buf[64];
    const int len = mpfr_snprintf(buf, sizeof buf, "%.4RNf", a);
    if (len < 0 || len > 10) return std::string(10, '*');
    s = buf;
  }
  return std::string(10 - s.size(), ' ') + s;
}

}  // namespace vardolin::model::zm

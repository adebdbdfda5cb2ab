// Multiple-precision real and complex numbers (MPFR and MPC) for the linear
// solver's fallback: a process-wide working precision set in significant
// decimal digits; arrays of numbers whose significands share one block of
// storage; and the operations that the fallback repeats most, done without
// any allocation and rounded exactly as the library's own operations round
// them (every result the same to the last bit and the sign of a zero).
#pragma once
#include <mpc.h>
#include <mpfr.h>

#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vardolin::model::zm {

// Working precision of new values and results, in significant decimal
// digits (50 at program start). The binary precision carries a few guard
// bits beyond the requested digits.
void set_digits(int digits);
int digits();
mpfr_prec_t bits();

// n complex numbers of one precision, each +0 after reset. The significands
// live in one block owned by the array; the values must not be cleared or
// given another precision through the library (mpc_clear, mpc_set_prec).
class ComplexArray {
 public:
  ComplexArray() = default;
  ComplexArray(std::size_t n, mpfr_prec_t prec) { reset(n, prec); }
  ComplexArray(const ComplexArray&) = delete;
  ComplexArray& operator=(const ComplexArray&) = delete;
  void reset(std::size_t n, mpfr_prec_t prec);
  mpc_ptr operator[](std::size_t k) { return &v_[k]; }
  mpc_srcptr operator[](std::size_t k) const { return &v_[k]; }
  std::size_t size() const { return v_.size(); }

 private:
  std::vector<__mpc_struct> v_;
  std::vector<mp_limb_t> limbs_;
};

// The same for real numbers.
class RealArray {
 public:
  RealArray() = default;
  RealArray(std::size_t n, mpfr_prec_t prec) { reset(n, prec); }
  RealArray(const RealArray&) = delete;
  RealArray& operator=(const RealArray&) = delete;
  void reset(std::size_t n, mpfr_prec_t prec);
  mpfr_ptr operator[](std::size_t k) { return &v_[k]; }
  mpfr_srcptr operator[](std::size_t k) const { return &v_[k]; }
  std::size_t size() const { return v_.size(); }

 private:
  std::vector<__mpfr_struct> v_;
  std::vector<mp_limb_t> limbs_;
};

namespace detail {
// Where a significand of three 64-bit limbs (192 bits, limb 0 least
// significant) is cut to a precision: masks of the kept bits, of the last kept
// bit, of the bit after it and of the bits below that.
struct Cut {
  mp_limb_t keep[3] = {}, unit[3] = {}, round[3] = {}, below[3] = {};
};
}  // namespace detail

// Whether the fallback may work on eight rows at a time where the processor
// allows it (on by default); the results are the same either way.
void allow_lanes(bool on);

// The fallback's operations at one precision, for finite operands and
// results that all have that precision. Up to 190 bits the complex products
// work on the significands directly; above, the library's operations run on
// a scratch value.
class Arith {
 public:
  explicit Arith(mpfr_prec_t prec);
  mpfr_prec_t prec() const { return prec_; }
  // Where a significand is cut to the precision (up to 190 bits).
  const detail::Cut& cut() const { return cut_; }
  // acc = acc - x*y, respectively acc + x*y: the product rounded first, as
  // mpc_mul into a scratch value followed by mpc_sub, respectively mpc_add.
  void sub_product(mpc_ptr acc, mpc_srcptr x, mpc_srcptr y) { dot(acc, x, 0, y, 0, 1, true); }
  void add_product(mpc_ptr acc, mpc_srcptr x, mpc_srcptr y) { dot(acc, x, 0, y, 0, 1, false); }
  // The same repeated over count pairs x[k xs], y[k ys], k = 0, 1, ... in
  // that order: acc - x0 y0 - x1 y1 - ..., each product and each difference
  // rounded, respectively the sums.
  void sub_products(mpc_ptr acc, const __mpc_struct* x, std::ptrdiff_t xs, const __mpc_struct* y,
                    std::ptrdiff_t ys, int count) {
    dot(acc, x, xs, y, ys, count, true);
  }
  void add_products(mpc_ptr acc, const __mpc_struct* x, std::ptrdiff_t xs, const __mpc_struct* y,
                    std::ptrdiff_t ys, int count) {
    dot(acc, x, xs, y, ys, count, false);
  }
  // r = x*y as mpc_mul rounds it; r may be x or y.
  void mul(mpc_ptr r, mpc_srcptr x, mpc_srcptr y);
  // r = |z| rounded, as mpc_abs rounds it.
  void abs(mpfr_ptr r, mpc_srcptr z);
  // x = (-1)^negative mantissa 10^exp10 rounded as set_decimal below (x at
  // this precision).
  void set_decimal(mpfr_ptr x, bool negative, std::uint64_t mantissa, int exp10);

 private:
  void dot(mpc_ptr acc, const __mpc_struct* x, std::ptrdiff_t xs, const __mpc_struct* y,
           std::ptrdiff_t ys, int count, bool subtract);

  mpfr_prec_t prec_;
  bool direct_;
  int limbs_;  // significand limbs of a value
  detail::Cut cut_;
  ComplexArray scratch_;
  RealArray squares_, sum_;  // re^2 and im^2 exactly, and their exact sum
};

// x = (-1)^negative * mantissa * 10^exp10, correctly rounded to nearest at
// x's precision: the value that mpfr_set_str gives for the decimal text of
// that number. Zero is +0.
void set_decimal(mpfr_ptr x, bool negative, std::uint64_t mantissa, int exp10);

// A rough magnitude of |x| (x finite): mantissa in [0.5, 1) or 0, and a
// binary exponent; relative error below 2^-50.
struct Magnitude {
  double m = 0;
  long e = 0;
};
Magnitude magnitude(mpc_srcptr x);
Magnitude magnitude(mpfr_srcptr x);
// The modulus of re + i im from the magnitudes of its parts.
Magnitude modulus(Magnitude re, Magnitude im);
Magnitude operator*(const Magnitude& a, const Magnitude& b);
// a > b, and a >= b (1 - tol) (for 0 < tol < 1/2).
bool operator>(const Magnitude& a, const Magnitude& b);
bool near_or_above(const Magnitude& a, const Magnitude& b, double tol);

// Each part rounded to the nearest double.
std::complex<double> to_cplx(mpc_srcptr a);
// Fixed-point text of 10 characters with 4 decimals, right-justified, with
// the 0 before the point; ten asterisks when the number needs more room;
// inf, -inf and nan right-justified.
std::string format_f10_4(mpfr_srcptr a);

}  // namespace vardolin::model::zm

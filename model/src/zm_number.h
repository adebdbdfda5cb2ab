// Multiple-precision real and complex numbers (MPFR and MPC) for the linear
// solver's fallback: values that own their storage, a process-wide working
// precision set in significant decimal digits, and just the operations the
// fallback needs.
#pragma once
#include <mpc.h>
#include <mpfr.h>

#include <complex>
#include <string>
#include <string_view>

namespace zm {

// Working precision of new values and results, in significant decimal
// digits (50 at program start). The binary precision carries a few guard
// bits beyond the requested digits.
void set_digits(int digits);
int digits();
mpfr_prec_t bits();

class Real {
 public:
  Real();                          // 0 at the working precision
  explicit Real(double v);         // at the working precision
  Real(const Real& o);
  Real& operator=(const Real& o);  // takes the value and the precision of o
  ~Real();
  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }

 private:
  mpfr_t v_;
};

class Complex {
 public:
  Complex();  // 0 at the working precision
  Complex(const Complex& o);
  Complex& operator=(const Complex& o);  // takes the value and the precision of o
  ~Complex();
  mpc_ptr get() { return v_; }
  mpc_srcptr get() const { return v_; }

  // Sets the value from a decimal text at the working precision: either
  // "(re,im)" (the free-format text of a complex value) or a single real.
  // A part that is no number becomes not-a-number.
  void set_text(std::string_view text);
  // Sets re + i im from two decimal texts at the working precision.
  void set_parts(const char* re, const char* im);
  bool is_zero() const;  // both parts exactly zero

 private:
  mpc_t v_;
};

// ---- complex arithmetic at the working precision
Complex operator+(const Complex& a, const Complex& b);
Complex operator-(const Complex& a, const Complex& b);
Complex operator*(const Complex& a, const Complex& b);
Complex operator/(const Complex& a, const Complex& b);
// acc = acc - x*y, the product rounded first (tmp is scratch).
void sub_product(Complex& acc, const Complex& x, const Complex& y, Complex& tmp);
// acc = acc + x*y, the product rounded first (tmp is scratch).
void add_product(Complex& acc, const Complex& x, const Complex& y, Complex& tmp);
// a = a*b in place.
void mul_assign(Complex& a, const Complex& b);
Complex inverse(const Complex& a);  // 1/a
Real abs(const Complex& a);         // complex modulus
Real norm2(const Complex& a);       // |a| squared (modulus, then power 2)

// ---- real arithmetic at the working precision
Real operator+(const Real& a, const Real& b);
Real operator*(const Real& a, const Real& b);
Real operator/(const Real& a, const Real& b);
Real inverse(const Real& a);  // 1/a
Real sqrt(const Real& a);
bool operator>(const Real& a, const Real& b);   // false when either is nan
bool operator>=(const Real& a, const Real& b);  // false when either is nan
bool operator==(const Real& a, const Real& b);  // false when either is nan

// Each part rounded to the nearest double.
std::complex<double> to_cplx(const Complex& a);
// Fixed-point text of 10 characters with 4 decimals, right-justified, with
// the 0 before the point; ten asterisks when the number needs more room;
// inf, -inf and nan right-justified.
std::string format_f10_4(const Real& a);

}  // namespace zm

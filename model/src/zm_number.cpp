// Multiple-precision numbers of the linear solver's fallback.
#include "zm_number.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace zm {
namespace {

// Guard bits carried beyond the binary equivalent of the requested digits.
constexpr int kGuardBits = 10;

int g_digits = 50;
mpfr_prec_t g_bits = 0;

mpfr_prec_t bits_for(int d) {
  if (d < 1) d = 1;
  const double b = std::ceil(d * 3.321928094887362) + kGuardBits;
  return static_cast<mpfr_prec_t>(b);
}

std::string trim(std::string_view s) {
  std::size_t i = 0, j = s.size();
  while (i < j && (s[i] == ' ' || s[i] == '\t')) ++i;
  while (j > i && (s[j - 1] == ' ' || s[j - 1] == '\t')) --j;
  return std::string(s.substr(i, j - i));
}

// One real part from its decimal text (E or D exponent, inf, nan).
void set_real_text(mpfr_ptr x, std::string s) {
  for (char& c : s)
    if (c == 'D' || c == 'd') c = 'E';
  if (s.empty() || mpfr_set_str(x, s.c_str(), 10, MPFR_RNDN) != 0) mpfr_set_nan(x);
}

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

// ---------------------------------------------------------------- Real
Real::Real() {
  mpfr_init2(v_, bits());
  mpfr_set_zero(v_, 1);
}
Real::Real(double v) {
  mpfr_init2(v_, bits());
  mpfr_set_d(v_, v, MPFR_RNDN);
}
Real::Real(const Real& o) {
  mpfr_init2(v_, mpfr_get_prec(o.v_));
  mpfr_set(v_, o.v_, MPFR_RNDN);
}
Real& Real::operator=(const Real& o) {
  if (this != &o) {
    if (mpfr_get_prec(v_) != mpfr_get_prec(o.v_)) mpfr_set_prec(v_, mpfr_get_prec(o.v_));
    mpfr_set(v_, o.v_, MPFR_RNDN);
  }
  return *this;
}
Real::~Real() { mpfr_clear(v_); }

// ------------------------------------------------------------- Complex
Complex::Complex() {
  mpc_init2(v_, bits());
  mpc_set_ui(v_, 0, MPC_RNDNN);
}
Complex::Complex(const Complex& o) {
  mpc_init3(v_, mpfr_get_prec(mpc_realref(o.v_)), mpfr_get_prec(mpc_imagref(o.v_)));
  mpc_set(v_, o.v_, MPC_RNDNN);
}
Complex& Complex::operator=(const Complex& o) {
  if (this != &o) {
    const mpfr_prec_t pr = mpfr_get_prec(mpc_realref(o.v_));
    const mpfr_prec_t pi = mpfr_get_prec(mpc_imagref(o.v_));
    if (mpfr_get_prec(mpc_realref(v_)) != pr) mpfr_set_prec(mpc_realref(v_), pr);
    if (mpfr_get_prec(mpc_imagref(v_)) != pi) mpfr_set_prec(mpc_imagref(v_), pi);
    mpc_set(v_, o.v_, MPC_RNDNN);
  }
  return *this;
}
Complex::~Complex() { mpc_clear(v_); }

void Complex::set_text(std::string_view text) {
  mpc_set_prec(v_, bits());
  std::string s = trim(text);
  if (!s.empty() && s.front() == '(') {
    const std::size_t comma = s.find(',');
    const std::size_t close = s.rfind(')');
    if (comma != std::string::npos && close != std::string::npos && close > comma) {
      set_real_text(mpc_realref(v_), trim(s.substr(1, comma - 1)));
      set_real_text(mpc_imagref(v_), trim(s.substr(comma + 1, close - comma - 1)));
      return;
    }
    mpfr_set_nan(mpc_realref(v_));
    mpfr_set_nan(mpc_imagref(v_));
    return;
  }
  set_real_text(mpc_realref(v_), s);
  mpfr_set_zero(mpc_imagref(v_), 1);
}

void Complex::set_parts(const char* re, const char* im) {
  mpc_set_prec(v_, bits());
  set_real_text(mpc_realref(v_), re);
  set_real_text(mpc_imagref(v_), im);
}

bool Complex::is_zero() const {
  return mpfr_zero_p(mpc_realref(v_)) && mpfr_zero_p(mpc_imagref(v_));
}

// ------------------------------------------------------- arithmetic
Complex operator+(const Complex& a, const Complex& b) {
  Complex r;
  mpc_add(r.get(), a.get(), b.get(), MPC_RNDNN);
  return r;
}
Complex operator-(const Complex& a, const Complex& b) {
  Complex r;
  mpc_sub(r.get(), a.get(), b.get(), MPC_RNDNN);
  return r;
}
Complex operator*(const Complex& a, const Complex& b) {
  Complex r;
  mpc_mul(r.get(), a.get(), b.get(), MPC_RNDNN);
  return r;
}
Complex operator/(const Complex& a, const Complex& b) {
  Complex r;
  mpc_div(r.get(), a.get(), b.get(), MPC_RNDNN);
  return r;
}
void sub_product(Complex& acc, const Complex& x, const Complex& y, Complex& tmp) {
  mpc_mul(tmp.get(), x.get(), y.get(), MPC_RNDNN);
  mpc_sub(acc.get(), acc.get(), tmp.get(), MPC_RNDNN);
}
void add_product(Complex& acc, const Complex& x, const Complex& y, Complex& tmp) {
  mpc_mul(tmp.get(), x.get(), y.get(), MPC_RNDNN);
  mpc_add(acc.get(), acc.get(), tmp.get(), MPC_RNDNN);
}
void mul_assign(Complex& a, const Complex& b) { mpc_mul(a.get(), a.get(), b.get(), MPC_RNDNN); }
Complex inverse(const Complex& a) {
  Complex r;
  mpc_ui_div(r.get(), 1, a.get(), MPC_RNDNN);
  return r;
}
Real abs(const Complex& a) {
  Real r;
  mpc_abs(r.get(), a.get(), MPFR_RNDN);
  return r;
}
Real norm2(const Complex& a) {
  Real r = abs(a);
  mpfr_sqr(r.get(), r.get(), MPFR_RNDN);
  return r;
}

Real operator+(const Real& a, const Real& b) {
  Real r;
  mpfr_add(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}
Real operator*(const Real& a, const Real& b) {
  Real r;
  mpfr_mul(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}
Real operator/(const Real& a, const Real& b) {
  Real r;
  mpfr_div(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}
Real inverse(const Real& a) {
  Real r;
  mpfr_ui_div(r.get(), 1, a.get(), MPFR_RNDN);
  return r;
}
Real sqrt(const Real& a) {
  Real r;
  mpfr_sqrt(r.get(), a.get(), MPFR_RNDN);
  return r;
}
bool operator>(const Real& a, const Real& b) { return mpfr_greater_p(a.get(), b.get()) != 0; }
bool operator>=(const Real& a, const Real& b) { return mpfr_greaterequal_p(a.get(), b.get()) != 0; }
bool operator==(const Real& a, const Real& b) { return mpfr_equal_p(a.get(), b.get()) != 0; }

std::complex<double> to_cplx(const Complex& a) {
  return {mpfr_get_d(mpc_realref(a.get()), MPFR_RNDN), mpfr_get_d(mpc_imagref(a.get()), MPFR_RNDN)};
}

std::string format_f10_4(const Real& a) {
  std::string s;
  if (mpfr_nan_p(a.get())) {
    s = "nan";
  } else if (mpfr_inf_p(a.get())) {
    s = mpfr_sgn(a.get()) < 0 ? "-inf" : "inf";
  } else {
    char buf[64];
    const int len = mpfr_snprintf(buf, sizeof buf, "%.4RNf", a.get());
    if (len < 0 || len > 10) return std::string(10, '*');
    s = buf;
  }
  return std::string(10 - s.size(), ' ') + s;
}

}  // namespace zm

// Decimal forms of binary floating-point values, shared by the free-format
// and the formatted writers.
#pragma once
#include <cstdint>
#include <string>

namespace rt::detail {

// A non-negative decimal number 0.d1 d2 d3 ... x 10^exp10, d1 != 0 unless the
// number is zero (then digits is all zeros and exp10 is 0).
struct Decimal {
  std::string digits;
  int exp10 = 0;
  bool zero() const { return digits.find_first_not_of('0') == std::string::npos; }
};

// The same for the few significant digits of the free-format forms, held in
// place: 0.digits[0] ... digits[n-1] x 10^exp10.
struct ShortDecimal {
  static constexpr int kMaxDigits = 20;
  char digits[kMaxDigits];
  int n = 0;
  int exp10 = 0;
};

// |x| correctly rounded to `sig` significant digits (1 <= sig <= 20; x finite
// and not zero), an exact tie going to the even digit as the C library's
// "%.*e" rounds it.
ShortDecimal short_decimal(double x, int sig);

// |x| correctly rounded to one digit fewer than `more`, which is |x| rounded
// to more.n digits by short_decimal. Unless the last digit of `more` is a 5 the
// shorter rounding follows from `more` alone; a 5 may hide a tie or a value
// on either side of it, and |x| is rounded afresh.
ShortDecimal one_digit_fewer(const ShortDecimal& more, double x);

// The form of a finite value in free-format output: zero, and a value whose
// magnitude rounded to sig+1 digits lies from 0.1 to below 10^upper_exp, take
// the fixed form with `sig` significant digits; any other the exponent form
// with sig+1 digits. `d` holds those digits (none for zero).
struct FreeForm {
  bool fixed = true;
  ShortDecimal d;
};
FreeForm free_form(double x, int sig, int upper_exp);

// The same form as a number: |x| written as n x 10^(exp10 - digits), n the
// integer of the form's `digits` significant digits (n = 0 for zero).
struct FreeNumber {
  bool fixed = true;
  std::uint64_t n = 0;
  int digits = 0;
  int exp10 = 0;
};
FreeNumber free_number(double x, int sig, int upper_exp);

// |x| correctly rounded to `sig` significant digits (x finite, sig <= 20).
Decimal to_decimal(double x, int sig);

// Rounds half up to `keep` digits (keep may be <= 0 or beyond the digits held;
// missing digits count as zeros). A carry out of the first digit gives "1..."
// with exp10 one higher. The result holds exactly max(keep, 0) digits, or one
// digit "1" when everything carried into a new leading digit.
Decimal round_half_up(const Decimal& d, int keep);

// Fixed form of |x| with `d` decimals, rounded half up from the `sig`-digit
// decimal form. Integer part "0" when the value is below 1. Sets `is_zero`
// when every written digit is zero.
std::string fixed_digits(double ax, int sig, int d, bool& is_zero);

// The exponent of a number text: its sign and at least `width` digits.
void append_exponent(std::string& s, int e, int width);

}  // namespace rt::detail

// Decimal forms of binary floating-point values, shared by the free-format
// and the formatted writers.
#pragma once
#include <string>

namespace rt::detail {

// A non-negative decimal number 0.d1 d2 d3 ... x 10^exp10, d1 != 0 unless the
// number is zero (then digits is all zeros and exp10 is 0).
struct Decimal {
  std::string digits;
  int exp10 = 0;
  bool zero() const { return digits.find_first_not_of('0') == std::string::npos; }
};

// |x| correctly rounded to `sig` significant digits (x finite).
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

}  // namespace rt::detail

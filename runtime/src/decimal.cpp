#include "decimal.h"

#include <charconv>
#include <cmath>

namespace rt::detail {

ShortDecimal short_decimal(double x, int sig) {
  // Scientific form "d.ddd...e[+-]xx", correctly rounded from the binary value.
  char buf[48];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, sig - 1);
  ShortDecimal r;
  const char* p = buf;
  while (*p != 'e') {
    if (*p != '.') r.digits[r.n++] = *p;
    ++p;
  }
  ++p;
  const bool negative = *p++ == '-';
  int e = 0;
  while (p < res.ptr) e = 10 * e + (*p++ - '0');
  r.exp10 = (negative ? -e : e) + 1;
  return r;
}

ShortDecimal one_digit_fewer(const ShortDecimal& more, double x) {
  const char last = more.digits[more.n - 1];
  if (last == '5') return short_decimal(x, more.n - 1);
  ShortDecimal r = more;
  r.n = more.n - 1;
  if (last > '5') {
    int k = r.n - 1;
    while (k >= 0 && r.digits[k] == '9') r.digits[k--] = '0';
    if (k >= 0) {
      ++r.digits[k];
    } else {
      // 0.99..9 carried over: 0.100..0 x 10
      r.digits[0] = '1';
      ++r.exp10;
    }
  }
  return r;
}

FreeForm free_form(double x, int sig, int upper_exp) {
  FreeForm f;
  if (x == 0.0) return f;
  const ShortDecimal more = short_decimal(x, sig + 1);
  // 0.1 <= |x| < 10^upper_exp, judged on the value rounded to sig+1 digits
  f.fixed = more.exp10 >= 0 && more.exp10 <= upper_exp;
  f.d = f.fixed ? one_digit_fewer(more, x) : more;
  return f;
}

Decimal to_decimal(double x, int sig) {
  Decimal r;
  if (x == 0.0) {
    r.digits.assign(static_cast<std::size_t>(sig), '0');
    return r;
  }
  const ShortDecimal d = short_decimal(x, sig);
  r.digits.assign(d.digits, static_cast<std::size_t>(d.n));
  r.exp10 = d.exp10;
  return r;
}

void append_exponent(std::string& s, int e, int width) {
  s += e < 0 ? '-' : '+';
  char buf[12];
  int n = 0;
  for (unsigned a = static_cast<unsigned>(e < 0 ? -e : e); a != 0 || n < width; a /= 10)
    buf[n++] = static_cast<char>('0' + a % 10);
  while (n > 0) s += buf[--n];
}

Decimal round_half_up(const Decimal& d, int keep) {
  Decimal r;
  r.exp10 = d.exp10;
  if (keep < 0) {
    r.exp10 = 0;
    return r;  // nothing kept: zero
  }
  const auto digit = [&](int k) { return k < static_cast<int>(d.digits.size()) ? d.digits[k] : '0'; };
  for (int k = 0; k < keep; ++k) r.digits.push_back(digit(k));
  if (digit(keep) >= '5') {
    int k = keep - 1;
    while (k >= 0 && r.digits[k] == '9') r.digits[k--] = '0';
    if (k >= 0) {
      ++r.digits[k];
    } else {
      // carried out of the first digit: 0.999.. -> 0.1000.. x 10
      r.digits.insert(r.digits.begin(), '1');
      if (keep > 0) r.digits.pop_back();
      r.exp10 += 1;
    }
  }
  if (r.zero()) r.exp10 = 0;
  return r;
}

std::string fixed_digits(double ax, int sig, int d, bool& is_zero) {
  const Decimal full = to_decimal(ax, sig);
  Decimal v = full;
  if (!full.zero()) v = round_half_up(full, full.exp10 + d);
  is_zero = v.zero();
  const auto digit = [&](int k) {
    return (k >= 0 && k < static_cast<int>(v.digits.size())) ? v.digits[k] : '0';
  };
  std::string s;
  if (is_zero || v.exp10 <= 0) {
    s.push_back('0');
  } else {
    for (int k = 0; k < v.exp10; ++k) s.push_back(digit(k));
  }
  s.push_back('.');
  const int start = is_zero ? 0 : v.exp10;
  for (int k = 0; k < d; ++k) s.push_back(is_zero ? '0' : digit(start + k));
  return s;
}

}  // namespace rt::detail

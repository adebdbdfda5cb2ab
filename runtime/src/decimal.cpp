#include "decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt::detail {

Decimal to_decimal(double x, int sig) {
  Decimal r;
  const double ax = std::fabs(x);
  if (ax == 0.0) {
    r.digits.assign(static_cast<std::size_t>(sig), '0');
    r.exp10 = 0;
    return r;
  }
  // "%.*e" rounds correctly from the binary value: d.ddd...e[+-]xx
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", sig - 1, ax);
  std::string s(buf);
  const std::size_t e = s.find('e');
  for (std::size_t k = 0; k < e; ++k)
    if (s[k] != '.') r.digits.push_back(s[k]);
  r.exp10 = std::atoi(s.c_str() + e + 1) + 1;
  return r;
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

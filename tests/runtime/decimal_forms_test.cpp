// The decimal digits behind every written real, checked on many values
// against texts built here from the C library's "%.*e" (a correctly rounded
// conversion of its own) by the rules of the free-format fields and of the
// Ew.d and Fw.d items: boundaries of the fixed form at 0.1, 1e7 and 1e16,
// neighbours of every power of ten, roundings that carry (9.99...), exact
// ties, negative zero, infinities, not-a-number, subnormals, single precision,
// random bit patterns and random magnitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "rt/io.h"

namespace {

// |x| rounded to sig significant digits by the C library: the digits and the
// decimal exponent of the first one.
struct Sci {
  std::string digits;
  int e = 0;
};
Sci sci(double x, int sig) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", sig - 1, std::fabs(x));
  Sci s;
  const char* p = buf;
  for (; *p != 'e'; ++p)
    if (*p != '.') s.digits += *p;
  s.e = std::atoi(p + 1);
  return s;
}

std::string pad(const std::string& s, std::size_t w) {
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}

std::string exponent(int e, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%0*d", e < 0 ? '-' : '+', width, e < 0 ? -e : e);
  return buf;
}

// A free-format real field: sig digits fixed for rounded magnitudes in
// [0.1, 10^upper), else sig+1 digits in exponent form.
std::string free_field(double x, int sig, int upper, std::size_t fw, std::size_t tail,
                       std::size_t width, int expdigits) {
  if (std::isnan(x)) return pad(std::signbit(x) ? "-nan" : "nan", width);
  if (std::isinf(x)) return pad(x < 0 ? "-inf" : "inf", width);
  const std::string sign = std::signbit(x) ? "-" : "";
  if (x == 0.0) return pad("0." + std::string(sig - 1, '0'), fw) + std::string(tail, ' ');
  const Sci more = sci(x, sig + 1);
  if (more.e >= -1 && more.e < upper) {
    const Sci s = sci(x, sig);
    std::string t;
    if (s.e < 0) {
      t = "0." + std::string(-s.e - 1, '0') + s.digits;
    } else if (s.e + 1 >= sig) {
      t = s.digits + std::string(s.e + 1 - sig, '0') + ".";
    } else {
      t = s.digits.substr(0, s.e + 1) + "." + s.digits.substr(s.e + 1);
    }
    return pad(sign + t, fw) + std::string(tail, ' ');
  }
  return pad(sign + more.digits.substr(0, 1) + "." + more.digits.substr(1) + "E" +
                 exponent(more.e, expdigits),
             width);
}

// Rounds a digit string half up to `keep` digits (keep >= 1); true when it
// carried into a new leading digit (the result is then "1" and keep-1 zeros).
bool half_up(std::string& digits, int keep) {
  while (static_cast<int>(digits.size()) <= keep) digits += '0';
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (!up) return false;
  for (int k = keep - 1; k >= 0; --k) {
    if (digits[k] != '9') {
      ++digits[k];
      return false;
    }
    digits[k] = '0';
  }
  digits.insert(digits.begin(), '1');
  digits.pop_back();
  return true;
}

std::string fit(const std::string& sign, const std::string& body, int w) {
  std::string s = sign + body;
  if (static_cast<int>(s.size()) > w && body.compare(0, 2, "0.") == 0) s = sign + body.substr(1);
  return static_cast<int>(s.size()) > w ? std::string(w, '*') : pad(s, w);
}

std::string special(double x, int w) {
  std::string s = std::isnan(x) ? (std::signbit(x) ? "-nan" : "nan") : (x < 0 ? "-inf" : "inf");
  return static_cast<int>(s.size()) > w ? std::string(w, '*') : pad(s, w);
}

// Ew.d: "0." and d digits rounded half up from the 17-digit form.
std::string e_item(double x, int w, int d) {
  if (!std::isfinite(x)) return special(x, w);
  if (x == 0.0) return fit("", "0." + std::string(d, '0') + "E+00", w);
  Sci s = sci(x, 17);
  int e = s.e + 1;
  if (half_up(s.digits, d)) ++e;
  const int ae = e < 0 ? -e : e;
  return fit(x < 0 ? "-" : "", "0." + s.digits + (ae <= 99 ? "E" + exponent(e, 2) : exponent(e, 3)),
             w);
}

// Fw.d: rounded half up to d decimals from the 16-digit form.
std::string f_item(double x, int w, int d) {
  if (!std::isfinite(x)) return special(x, w);
  std::string digits = "0";
  int point = 1;  // digits before the decimal point
  if (x != 0.0) {
    const Sci s = sci(x, 16);
    digits = s.digits;
    point = s.e + 1;
    if (point < 1) {  // leading zeros after the point
      digits = std::string(1 - point, '0') + digits;
      point = 1;
    }
  }
  if (half_up(digits, point + d)) {  // 9.99.. carried into a new leading digit
    ++point;
    digits += '0';
  }
  const std::string body = digits.substr(0, point) + "." + digits.substr(point, d);
  const bool zero = body.find_first_not_of("0.") == std::string::npos;
  return fit(std::signbit(x) && !zero ? "-" : "", body, w);
}

std::vector<double> values() {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> v = {0.0,
                           -0.0,
                           inf,
                           -inf,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::max(),
                           0.1,
                           1e7,
                           1e16,
                           9.9999999999999995e15,
                           0.099999999999999999,
                           9999999.5,
                           99999995.0,
                           0.5,
                           2.5,
                           1234567890123456.5,
                           123456789012345.5,
                           1234567.5,
                           0.00012345675};
  for (int k = -324; k <= 308; ++k) {
    const double p = std::pow(10.0, k);
    double below = p, above = p;
    for (int s = 0; s < 3; ++s) {
      v.insert(v.end(), {below, above, -above});
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, inf);
    }
    for (int d = 1; d <= 18; d += 1) v.push_back(p * (1.0 - 0.5 * std::pow(10.0, -d)));  // 9.99..95
  }
  std::mt19937_64 g(20240611);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t u = g();
    double x;
    std::memcpy(&x, &u, sizeof x);
    v.push_back(x);
    v.push_back(std::ldexp(static_cast<double>(g() >> 11), -1074 + static_cast<int>(g() % 40)));
    v.push_back((g() & 1 ? -1 : 1) *
                std::pow(10.0, std::uniform_real_distribution<double>(-20, 20)(g)));
    // exact ties: halves and quarters of integers of up to 53 bits
    v.push_back(std::ldexp(static_cast<double>(g() >> (11 + g() % 45)) + 0.5,
                           static_cast<int>(g() % 8) - 4));
  }
  return v;
}

}  // namespace

TEST(DecimalForms, FreeFormatFieldsMatchTheCLibrarysRounding) {
  int bad = 0;
  for (const double x : values()) {
    const float f = static_cast<float>(x);
    const std::string want8 = free_field(x, 16, 16, 20, 5, 25, 3);
    const std::string want4 = free_field(static_cast<double>(f), 7, 7, 11, 4, 15, 2);
    const std::string got8 = rt::list_real8(x), got4 = rt::list_real4(f);
    if ((got8 != want8 || got4 != want4) && ++bad <= 10)
      ADD_FAILURE() << std::hexfloat << x << ": \"" << got8 << "\" \"" << got4 << "\" instead of \""
                    << want8 << "\" \"" << want4 << "\"";
    if (std::isfinite(x)) {
      // The value of the text, as the fallback solver takes it.
      const rt::ListDecimal d = rt::list_real8_decimal(x);
      std::string text = want8;
      text.erase(0, text.find_first_not_of(' '));
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s%llue%d", d.negative ? "-" : "",
                    static_cast<unsigned long long>(d.mantissa), d.exp10);
      if (std::strtod(buf, nullptr) != std::strtod(text.c_str(), nullptr) ||
          (d.mantissa != 0 &&
           std::to_string(d.mantissa).size() != (text.find('E') == std::string::npos ? 16u : 17u)))
        if (++bad <= 10)
          ADD_FAILURE() << std::hexfloat << x << ": " << buf << " for \"" << text << "\"";
    }
  }
  EXPECT_EQ(bad, 0);
}

TEST(DecimalForms, EditItemsMatchTheCLibrarysRounding) {
  struct Item {
    char kind;
    int w, d;
  };
  const Item items[] = {{'E', 20, 8}, {'E', 12, 3}, {'E', 30, 20}, {'E', 8, 1},  {'F', 10, 4},
                        {'F', 25, 5}, {'F', 8, 3},  {'F', 40, 20}, {'F', 30, 1}, {'F', 12, 0}};
  int bad = 0;
  for (const double x : values()) {
    for (const Item& it : items) {
      const std::string fmt =
          "(" + std::string(1, it.kind) + std::to_string(it.w) + "." + std::to_string(it.d) + ")";
      std::string got = rt::fmt_format(fmt, {x});
      if (!got.empty() && got.back() == '\n') got.pop_back();
      const std::string want = it.kind == 'E' ? e_item(x, it.w, it.d) : f_item(x, it.w, it.d);
      if (got != want && ++bad <= 10)
        ADD_FAILURE() << fmt << " " << std::hexfloat << x << ": \"" << got << "\" instead of \""
                      << want << "\"";
    }
  }
  EXPECT_EQ(bad, 0);
}

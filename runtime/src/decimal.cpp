#include "decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace rt::detail {

namespace {

using u128 = unsigned __int128;

// 5^j, j = 0..55 (5^55 < 2^128).
struct PowersOfFive {
  u128 p[56];
  constexpr PowersOfFive() : p() {
    p[0] = 1;
    for (int j = 1; j < 56; ++j) p[j] = p[j - 1] * 5;
  }
};
constexpr PowersOfFive kFive;

constexpr std::uint64_t kTen[20] = {1ull,
                                    10ull,
                                    100ull,
                                    1000ull,
                                    10000ull,
                                    100000ull,
                                    1000000ull,
                                    10000000ull,
                                    100000000ull,
                                    1000000000ull,
                                    10000000000ull,
                                    100000000000ull,
                                    1000000000000ull,
                                    10000000000000ull,
                                    100000000000000ull,
                                    1000000000000000ull,
                                    10000000000000000ull,
                                    100000000000000000ull,
                                    1000000000000000000ull,
                                    10000000000000000000ull};

// round(m 2^e 10^j), ties to even, when it fits 64 bits and j lies in the
// range handled here; false otherwise.
bool scaled(std::uint64_t m, int e, int j, std::uint64_t& n) {
  if (j >= 0) {
    if (j > 55) return false;
    // m 5^j exactly in three limbs, then times 2^(e + j)
    const u128 f = kFive.p[j];
    const u128 lo = static_cast<u128>(m) * static_cast<std::uint64_t>(f);
    const u128 hi = static_cast<u128>(m) * static_cast<std::uint64_t>(f >> 64) + (lo >> 64);
    const std::uint64_t p[3] = {static_cast<std::uint64_t>(lo), static_cast<std::uint64_t>(hi),
                                static_cast<std::uint64_t>(hi >> 64)};
    const int sh = e + j;
    if (sh >= 0) {
      if (p[1] != 0 || p[2] != 0 || sh >= 64 || (p[0] >> (63 - sh)) > 1) return false;
      n = p[0] << sh;
      return true;
    }
    const int s = -sh;
    if (s >= 192) return false;
    // q = p >> s, with the bit below it and whether any lower bit is set
    const int q = s >> 6, b = s & 63;
    std::uint64_t w[4] = {p[0], p[1], p[2], 0};
    const std::uint64_t q0 = b ? (w[q] >> b) | (w[q + 1] << (64 - b)) : w[q];
    const std::uint64_t q1 =
        q + 1 < 3 ? (b ? (w[q + 1] >> b) | (w[q + 2] << (64 - b)) : w[q + 1]) : 0;
    if (q1 != 0 || (q + 2 < 3 && w[q + 2] >> b != 0)) return false;
    const int rb = s - 1;  // the round bit
    const bool round = (w[rb >> 6] >> (rb & 63)) & 1;
    bool below = (w[rb >> 6] & ((std::uint64_t{1} << (rb & 63)) - 1)) != 0;
    for (int k = 0; k < (rb >> 6); ++k) below = below || w[k] != 0;
    n = q0 + (round && (below || (q0 & 1)) ? 1 : 0);
    return true;
  }
  // m 2^e / 10^k = (m 2^(e - k)) / 5^k, an integer numerator: no tie (5^k is odd)
  const int k = -j;
  if (k > 27 || e < k || e - k + 53 > 127) return false;
  const u128 num = static_cast<u128>(m) << (e - k);
  const std::uint64_t d = static_cast<std::uint64_t>(kFive.p[k]);
  const u128 q = num / d, r = num % d;
  if (q >> 64) return false;
  n = static_cast<std::uint64_t>(q) + (2 * r > d ? 1 : 0);
  return true;
}

// |x| rounded to sig <= 19 significant digits, ties to even, by exact integer
// arithmetic: the digits as the integer n in [10^(sig-1), 10^sig) and the
// decimal exponent of the first digit. False for values out of its range
// (subnormal, very large or very small).
bool exact_digits(double ax, int sig, std::uint64_t& n, int& first) {
  std::uint64_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  const int field = static_cast<int>((bits >> 52) & 0x7ff);
  if (field == 0 || field == 0x7ff) return false;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int e = field - 1075;  // ax = m 2^e
  // floor(log10 ax), perhaps one too low or too high
  int K = ((field - 1023) * 78913) >> 18;  // floor((field - 1023) log10 2)
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!scaled(m, e, sig - 1 - K, n)) return false;
    if (n >= kTen[sig]) {
      ++K;
    } else if (n < kTen[sig - 1]) {
      --K;
    } else {
      first = K;
      return true;
    }
  }
  return false;
}

}  // namespace

ShortDecimal short_decimal(double x, int sig) {
  ShortDecimal r;
  std::uint64_t n = 0;
  int first = 0;
  if (sig <= 19 && exact_digits(std::fabs(x), sig, n, first)) {
    for (int k = sig - 1; k >= 0; --k, n /= 10) r.digits[k] = static_cast<char>('0' + n % 10);
    r.n = sig;
    r.exp10 = first + 1;
    return r;
  }
  // Scientific form "d.ddd...e[+-]xx", correctly rounded from the binary value.
  char buf[48];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, sig - 1);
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

namespace {

FreeNumber free_number_of(const FreeForm& form) {
  FreeNumber f;
  f.fixed = form.fixed;
  f.digits = form.d.n;
  f.exp10 = form.d.exp10;
  for (int k = 0; k < form.d.n; ++k) f.n = 10 * f.n + static_cast<unsigned>(form.d.digits[k] - '0');
  return f;
}

}  // namespace

FreeForm free_form(double x, int sig, int upper_exp) {
  FreeForm f;
  if (x == 0.0) return f;
  const ShortDecimal more = short_decimal(x, sig + 1);
  // 0.1 <= |x| < 10^upper_exp, judged on the value rounded to sig+1 digits
  f.fixed = more.exp10 >= 0 && more.exp10 <= upper_exp;
  f.d = f.fixed ? one_digit_fewer(more, x) : more;
  return f;
}

FreeNumber free_number(double x, int sig, int upper_exp) {
  FreeNumber f;
  if (x == 0.0) return f;
  const double ax = std::fabs(x);
  std::uint64_t n = 0;
  int first = 0;
  if (sig + 1 <= 19 && exact_digits(ax, sig + 1, n, first)) {
    f.exp10 = first + 1;
    f.fixed = f.exp10 >= 0 && f.exp10 <= upper_exp;
    f.digits = sig + 1;
    if (f.fixed) {
      // one digit fewer, as one_digit_fewer does it
      const unsigned last = static_cast<unsigned>(n % 10);
      if (last == 5) {
        if (!exact_digits(ax, sig, n, first)) return free_number_of(free_form(x, sig, upper_exp));
        f.exp10 = first + 1;
      } else {
        n = n / 10 + (last > 5 ? 1 : 0);
        if (n == kTen[sig]) {  // 0.99..9 carried over: 0.100..0 x 10
          n = kTen[sig - 1];
          ++f.exp10;
        }
      }
      f.digits = sig;
    }
    f.n = n;
    return f;
  }
  return free_number_of(free_form(x, sig, upper_exp));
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

// Free-format (list-directed) output.
#include <cmath>
#include <cstdio>
#include <string>

#include "decimal.h"
#include "rt/io.h"

namespace rt {
namespace {

std::string right(const std::string& s, std::size_t w) {
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}

// inf / nan with a minus sign when negative.
std::string special(double x) {
  std::string s = std::signbit(x) ? "-" : "";
  s += std::isnan(x) ? "nan" : "inf";
  return s;
}

// Exponent form: one digit, the point, sig-1 digits, "E", sign, expdigits digits.
std::string exponent_form(double x, int sig, int expdigits) {
  const detail::Decimal d = detail::to_decimal(x, sig);
  std::string s = std::signbit(x) ? "-" : "";
  s += d.digits[0];
  s += '.';
  s += d.digits.substr(1);
  const int e = d.exp10 - 1;
  s += 'E';
  s += e < 0 ? '-' : '+';
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", expdigits, e < 0 ? -e : e);
  s += buf;
  return s;
}

// Fixed form with `sig` significant digits (a value below 1 as "0." and sig
// digits; zero as "0." and sig-1 zeros, unsigned).
std::string fixed_form(double x, int sig) {
  if (x == 0.0) return "0." + std::string(static_cast<std::size_t>(sig - 1), '0');
  const detail::Decimal d = detail::to_decimal(x, sig);
  std::string s = std::signbit(x) ? "-" : "";
  if (d.exp10 <= 0) {
    s += "0.";
    s += std::string(static_cast<std::size_t>(-d.exp10), '0');
    s += d.digits;
  } else {
    const std::size_t n = static_cast<std::size_t>(d.exp10);
    if (n >= d.digits.size()) {
      s += d.digits + std::string(n - d.digits.size(), '0') + ".";
    } else {
      s += d.digits.substr(0, n) + "." + d.digits.substr(n);
    }
  }
  return s;
}

// The real forms of free-format output: `sig` significant digits in the fixed
// form for magnitudes (rounded to sig+1 digits) in [0.1, upper), in `fw`
// columns plus `tail` blanks; else the exponent form in `width` columns.
std::string list_real(double x, int sig, double upper, std::size_t fw, std::size_t tail,
                      std::size_t width, int expdigits) {
  if (std::isnan(x) || std::isinf(x)) return right(special(x), width);
  bool fixed = (x == 0.0);
  if (!fixed) {
    const detail::Decimal d = detail::to_decimal(x, sig + 1);
    // 0.1 <= |x| < upper, judged on the rounded value 0.ddd x 10^exp10
    const int upper_exp = static_cast<int>(std::lround(std::log10(upper)));
    fixed = d.exp10 >= 0 && d.exp10 <= upper_exp;
  }
  if (fixed) return right(fixed_form(x, sig), fw) + std::string(tail, ' ');
  return right(exponent_form(x, sig + 1, expdigits), width);
}

std::string strip_blanks(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r.push_back(c);
  return r;
}

std::string item_text(const Item& it) {
  switch (it.kind()) {
    case Item::Kind::Integer: return list_integer(it.integer());
    case Item::Kind::Real8: return list_real8(it.real8());
    case Item::Kind::Real4: return list_real4(it.real4());
    case Item::Kind::Logical: return it.logical() ? " T" : " F";
    case Item::Kind::Chars: return std::string(it.chars());
    case Item::Kind::Complex8:
      return "(" + strip_blanks(list_real8(it.complex8().real())) + "," +
             strip_blanks(list_real8(it.complex8().imag())) + ")";
  }
  return {};
}

// Lays out the items in lines of at most limit-1 columns: a piece that would
// reach column `limit` on a line that already holds a value starts a new line.
// With `one_line`, the layout ends instead where a new line would begin.
std::string layout(Items items, std::size_t limit, bool one_line) {
  std::string out;
  std::string line;
  bool has_value = false;
  bool prev_text = false;
  bool stopped = false;
  if (items.size() == 0) return one_line ? std::string() : std::string("\n");
  line = " ";
  const auto new_line = [&]() {
    if (one_line) {
      stopped = true;
      return;
    }
    out += line;
    out += '\n';
    line = " ";
    has_value = false;
  };
  for (const Item& it : items) {
    const bool text = it.kind() == Item::Kind::Chars;
    const std::string v = item_text(it);
    int seps = 0;
    if (has_value && !(prev_text && text)) seps = 1;
    if (has_value && it.kind() == Item::Kind::Complex8) seps += 1;
    for (int k = 0; k < seps; ++k) {
      if (has_value && line.size() + 1 >= limit) {
        new_line();  // the new line's blank takes the separator's place
        break;
      }
      line += ' ';
    }
    if (stopped) break;
    if (has_value && line.size() + v.size() >= limit) new_line();
    if (stopped) break;
    line += v;
    has_value = true;
    prev_text = text;
  }
  out += line;
  if (!one_line) out += '\n';
  return out;
}

}  // namespace

std::string list_real8(double v) { return list_real(v, 16, 1e16, 20, 5, 25, 3); }

std::string list_real4(float v) { return list_real(static_cast<double>(v), 7, 1e7, 11, 4, 15, 2); }

std::string list_integer(long v) { return right(std::to_string(v), 12); }

std::string list_format(Items items) { return layout(items, 80, false); }

std::string list_format_text(Items items, std::size_t n) {
  std::string s = layout(items, n, true);
  s.resize(n, ' ');
  return s;
}

void list_write(Unit& u, Items items) { u.put(list_format(items)); }

}  // namespace rt

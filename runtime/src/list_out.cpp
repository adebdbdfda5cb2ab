// Free-format (list-directed) output.
#include <cmath>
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

// Exponent form: one digit, the point, the other digits, "E", sign, expdigits digits.
std::string exponent_form(double x, const detail::ShortDecimal& d, int expdigits) {
  std::string s;
  s.reserve(32);
  if (std::signbit(x)) s += '-';
  s += d.digits[0];
  s += '.';
  s.append(d.digits + 1, static_cast<std::size_t>(d.n - 1));
  s += 'E';
  detail::append_exponent(s, d.exp10 - 1, expdigits);
  return s;
}

// Fixed form with `sig` significant digits (a value below 1 as "0." and sig
// digits; zero as "0." and sig-1 zeros, unsigned).
std::string fixed_form(double x, const detail::ShortDecimal& d, int sig) {
  if (x == 0.0) return "0." + std::string(static_cast<std::size_t>(sig - 1), '0');
  std::string s;
  s.reserve(32);
  if (std::signbit(x)) s += '-';
  const std::size_t n = static_cast<std::size_t>(d.n);
  if (d.exp10 <= 0) {
    s += "0.";
    s.append(static_cast<std::size_t>(-d.exp10), '0');
    s.append(d.digits, n);
  } else {
    const std::size_t e = static_cast<std::size_t>(d.exp10);
    if (e >= n) {
      s.append(d.digits, n);
      s.append(e - n, '0');
      s += '.';
    } else {
      s.append(d.digits, e);
      s += '.';
      s.append(d.digits + e, n - e);
    }
  }
  return s;
}

// The real forms of free-format output: `sig` significant digits in the fixed
// form for magnitudes (rounded to sig+1 digits) in [0.1, 10^upper_exp), in
// `fw` columns plus `tail` blanks; else the exponent form in `width` columns.
std::string list_real(double x, int sig, int upper_exp, std::size_t fw, std::size_t tail,
                      std::size_t width, int expdigits) {
  if (std::isnan(x) || std::isinf(x)) return right(special(x), width);
  const detail::FreeForm f = detail::free_form(x, sig, upper_exp);
  if (f.fixed) return right(fixed_form(x, f.d, sig), fw) + std::string(tail, ' ');
  return right(exponent_form(x, f.d, expdigits), width);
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

std::string list_real8(double v) { return list_real(v, 16, 16, 20, 5, 25, 3); }

std::string list_real4(float v) { return list_real(static_cast<double>(v), 7, 7, 11, 4, 15, 2); }

ListDecimal list_real8_decimal(double v) {
  ListDecimal r;
  if (v == 0.0) return r;  // written unsigned
  const detail::FreeNumber f = detail::free_number(v, 16, 16);
  r.negative = std::signbit(v);
  r.mantissa = f.n;
  r.exp10 = f.exp10 - f.digits;
  return r;
}

std::string list_integer(long v) { return right(std::to_string(v), 12); }

std::string list_format(Items items) { return layout(items, 80, false); }

std::string list_format_text(Items items, std::size_t n) {
  std::string s = layout(items, n, true);
  s.resize(n, ' ');
  return s;
}

void list_write(Unit& u, Items items) { u.put(list_format(items)); }

}  // namespace rt

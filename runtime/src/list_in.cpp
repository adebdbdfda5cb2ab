// Free-format (list-directed) input.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "rt/io.h"

namespace rt {
namespace detail {
// Failed reads store their diagnostic in this shared string before returning Error, and io_failure
// in units.cpp prints it for an Error status.
std::string& last_read_message();
}

namespace {

// A carriage return counts as a blank, so a line ending in CR LF leaves no stray character at the
// end of a value.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
// These end an unquoted value, so in "5/" the value is "5" and the slash is left to end the read.
bool ends_bare(char c) { return is_blank(c) || c == ',' || c == '/'; }

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Accepts an optional sign and then one or more decimal digits, and nothing else; the result must
// fit in int.
std::optional<long> parse_integer(const std::string& t) {
  std::size_t k = 0;
  bool neg = false;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) neg = t[k++] == '-';
  if (k == t.size()) return std::nullopt;
  long v = 0;
  for (; k < t.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(t[k]))) return std::nullopt;
    v = v * 10 + (t[k] - '0');
    // Checking while accumulating keeps v small; the bound INT_MAX+1 lets "-2147483648" through,
    // and a positive value of that size is rejected further down.
    if (v > static_cast<long>(INT_MAX) + 1) return std::nullopt;
  }
  v = neg ? -v : v;
  if (v > INT_MAX || v < INT_MIN) return std::nullopt;
  return v;
}

// A real number: [sign] digits [. digits] or [sign] . digits, then an optional
// exponent: E, D or Q (either case) with an optional sign, or a bare sign, and
// digits. Also inf, infinity and nan (either case, optional sign). Returns
// the number as a text that strtod reads.
std::optional<std::string> normalise_real(const std::string& t) {
  std::size_t k = 0;
  std::string s;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) s.push_back(t[k++]);
  // The lower-cased rest is used only to recognise inf and nan; digits are still read from t.
  const std::string rest = lower(t.substr(k));
  if (rest == "inf" || rest == "infinity" || rest == "nan" ||
      (rest.rfind("nan(", 0) == 0 && rest.back() == ')')) {
    // The sign is kept and a nan payload is dropped, so "-Infinity" becomes "-inf" and "NaN(7)"
    // becomes "nan".
    return s + (rest[0] == 'i' ? "inf" : "nan");
  }
  int mant_digits = 0;
  while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) {
    s.push_back(t[k++]);
    ++mant_digits;
  }
  if (k < t.size() && t[k] == '.') {
    s.push_back(t[k++]);
    while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) {
      s.push_back(t[k++]);
      ++mant_digits;
    }
  }
  // At least one digit is needed on either side of the point, so "." and "+." are rejected while
  // "5." and ".5" are accepted.
  if (mant_digits == 0) return std::nullopt;
  if (k == t.size()) return s;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[k])));
  // D and Q exponent letters become 'e', the only letter strtod reads; a bare sign also starts an
  // exponent, so "1.5+3" becomes "1.5e+3".
  if (c == 'e' || c == 'd' || c == 'q') {
    ++k;
  } else if (c != '+' && c != '-') {
    return std::nullopt;
  }
  s.push_back('e');
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) s.push_back(t[k++]);
  int exp_digits = 0;
  while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) {
    s.push_back(t[k++]);
    ++exp_digits;
  }
  // The exponent needs digits and nothing may follow it, so "1e" and "1.0x" fail.
  if (exp_digits == 0 || k != t.size()) return std::nullopt;
  return s;
}

std::optional<double> parse_real8(const std::string& t) {
  const auto s = normalise_real(t);
  if (!s) return std::nullopt;
  errno = 0;
  const double v = std::strtod(s->c_str(), nullptr);
  // Only overflow is rejected; an explicit "inf" sets no ERANGE and is accepted, and underflow
  // keeps whatever strtod returns.
  if (errno == ERANGE && std::isinf(v)) return std::nullopt;  // overflow
  return v;
}

// Parsed with strtof, so a text such as "1e39" that fits a double overflows here and is rejected.
std::optional<float> parse_real4(const std::string& t) {
  const auto s = normalise_real(t);
  if (!s) return std::nullopt;
  errno = 0;
  const float v = std::strtof(s->c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) return std::nullopt;
  return v;
}

// An optional leading dot, then the first letter decides and the rest is ignored: ".TRUE.", "t"
// and "Tomato" are true; "." alone fails.
std::optional<bool> parse_logical(const std::string& t) {
  std::size_t k = 0;
  if (k < t.size() && t[k] == '.') ++k;
  if (k == t.size()) return std::nullopt;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[k])));
  if (c == 't') return true;
  if (c == 'f') return false;
  return std::nullopt;
}

std::string trim_blanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// "(re, im)" without its parentheses: two reals separated by a comma.
std::optional<std::complex<double>> parse_complex(const std::string& inner) {
  // Splits at the first comma, so "1.0, 2.0" gives (1.0, 2.0), while "1,2,3" fails because "2,3"
  // is not a real.
  const std::size_t comma = inner.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const auto re = parse_real8(trim_blanks(inner.substr(0, comma)));
  const auto im = parse_real8(trim_blanks(inner.substr(comma + 1)));
  if (!re || !im) return std::nullopt;
  return std::complex<double>(*re, *im);
}

// Null means no value (an empty item or "r*"); Quoted holds the text between the quotes with
// doubled quotes collapsed; Paren holds the text inside the parentheses of a complex value.
struct Token {
  enum class Kind { Null, Bare, Quoted, Paren } kind = Kind::Null;
  std::string text;
};

class Reader {
 public:
  explicit Reader(InUnit& u) : u_(u) {}

  // The first line is fetched before any target, so an input with no lines gives End even for an
  // empty target list.
  ReadStatus read(Targets targets) {
    if (!fetch()) return ReadStatus::End;
    std::size_t index = 0;
    for (const Target& t : targets) {
      ++index;
      index_ = index;
      // A new token is read only when the previous one's repeat count is used up, so "3*7" fills
      // three targets from one token.
      if (repeat_ == 0) {
        const ReadStatus s = next_token(t);
        if (s != ReadStatus::Ok) return s;
        // A slash ends the read with Ok and leaves this and the remaining targets unchanged.
        if (slash_) return ReadStatus::Ok;
      }
      --repeat_;
      // A null value leaves its target unchanged.
      if (token_.kind == Token::Kind::Null) continue;
      if (!store(t, index)) return ReadStatus::Error;
    }
    return ReadStatus::Ok;
  }

 private:
  bool fetch() {
    if (!u_.next_line(line_)) return false;
    pos_ = 0;
    return true;
  }
  // Moves to the next non-blank character, across line ends; false at end of input.
  bool skip_blanks() {
    for (;;) {
      while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
      if (pos_ < line_.size()) return true;
      if (!fetch()) return false;
    }
  }

  ReadStatus next_token(const Target& t) {
    if (!skip_blanks()) return ReadStatus::End;
    // One comma after a value is its separator, not an empty item: in "1,,2" the first comma
    // follows 1 and the second is an empty value.
    if (need_separator_ && line_[pos_] == ',') {
      ++pos_;
      if (!skip_blanks()) return ReadStatus::End;
    }
    need_separator_ = false;
    const char c = line_[pos_];
    if (c == ',') {  // empty value
      ++pos_;
      token_ = Token{};
      repeat_ = 1;
      return ReadStatus::Ok;
    }
    // The slash is not consumed; read stops as soon as slash_ is set.
    if (c == '/') {
      slash_ = true;
      return ReadStatus::Ok;
    }
    // r*value or r*
    repeat_ = 1;
    std::size_t k = pos_;
    while (k < line_.size() && std::isdigit(static_cast<unsigned char>(line_[k]))) ++k;
    // Digits followed directly by '*' form a repeat count, as in "3*1.5"; digits without '*' are
    // left for value_token from the same position.
    if (k > pos_ && k < line_.size() && line_[k] == '*') {
      const auto r = parse_integer(line_.substr(pos_, k - pos_));
      // A count of zero or one beyond int range is an error, e.g. "0*5".
      if (!r || *r < 1) {
        detail::last_read_message() = "Bad repeat count in item " + std::to_string(index_) + " of list input";
        return ReadStatus::Error;
      }
      repeat_ = static_cast<int>(*r);
      pos_ = k + 1;
      // "r*" followed by the line end, a blank, a comma or a slash gives r null values; a
      // following comma is taken as their separator.
      if (pos_ >= line_.size() || ends_bare(line_[pos_])) {
        token_ = Token{};  // r empty values
        if (pos_ < line_.size() && line_[pos_] == ',') ++pos_;
        return ReadStatus::Ok;
      }
    }
    return value_token(t);
  }

  ReadStatus value_token(const Target& t) {
    token_ = Token{};
    // Set before the value is read, so that the next comma counts as this value's separator.
    need_separator_ = true;
    const char c = line_[pos_];
    if (c == '\'' || c == '"') {
      token_.kind = Token::Kind::Quoted;
      ++pos_;
      for (;;) {
        if (pos_ >= line_.size()) {
          // A quoted text may run onto the next line; the lines are joined with nothing between
          // them, and input that ends inside the quotes gives End.
          if (!fetch()) return ReadStatus::End;  // the text continues on the next line
          continue;
        }
        if (line_[pos_] == c) {
          // A doubled quote stands for one quote of the same kind: 'it''s' reads as it's.
          if (pos_ + 1 < line_.size() && line_[pos_ + 1] == c) {
            token_.text.push_back(c);
            pos_ += 2;
            continue;
          }
          ++pos_;
          return ReadStatus::Ok;
        }
        token_.text.push_back(line_[pos_++]);
      }
    }
    // A parenthesis starts a Paren token only for a complex target; for other targets it starts a
    // bare token and fails to parse.
    if (c == '(' && t.kind() == Target::Kind::Complex8) {
      token_.kind = Token::Kind::Paren;
      ++pos_;
      for (;;) {
        if (pos_ >= line_.size()) {
          if (!fetch()) return ReadStatus::End;
          // A line break inside the parentheses becomes a blank, so "(1.0," then " 2.0)" reads as
          // "1.0,  2.0".
          token_.text.push_back(' ');
          continue;
        }
        if (line_[pos_] == ')') {
          ++pos_;
          return ReadStatus::Ok;
        }
        token_.text.push_back(line_[pos_++]);
      }
    }
    token_.kind = Token::Kind::Bare;
    while (pos_ < line_.size() && !ends_bare(line_[pos_])) token_.text.push_back(line_[pos_++]);
    return ReadStatus::Ok;
  }

  // Numeric and logical targets accept only unquoted values, so '5' in quotes fails for an
  // integer; a complex target needs the parenthesised form.
  bool store(const Target& t, std::size_t index) {
    const std::string& s = token_.text;
    const bool plain = token_.kind == Token::Kind::Bare;
    const auto bad = [&](const char* what) {
      detail::last_read_message() =
          std::string("Bad value during ") + what + " read (item " + std::to_string(index) + " of the list)";
      return false;
    };
    switch (t.kind()) {
      case Target::Kind::Integer: {
        const auto v = plain ? parse_integer(s) : std::nullopt;
        if (!v) return bad("integer");
        *static_cast<int*>(t.ptr()) = static_cast<int>(*v);
        return true;
      }
      case Target::Kind::Real8: {
        const auto v = plain ? parse_real8(s) : std::nullopt;
        if (!v) return bad("floating point");
        *static_cast<double*>(t.ptr()) = *v;
        return true;
      }
      case Target::Kind::Real4: {
        const auto v = plain ? parse_real4(s) : std::nullopt;
        if (!v) return bad("floating point");
        *static_cast<float*>(t.ptr()) = *v;
        return true;
      }
      case Target::Kind::Logical: {
        const auto v = plain ? parse_logical(s) : std::nullopt;
        if (!v) return bad("logical");
        *static_cast<bool*>(t.ptr()) = *v;
        return true;
      }
      case Target::Kind::Complex8: {
        const auto v = token_.kind == Token::Kind::Paren ? parse_complex(s) : std::nullopt;
        if (!v) return bad("complex");
        *static_cast<std::complex<double>*>(t.ptr()) = *v;
        return true;
      }
      case Target::Kind::Chars: {
        char* p = static_cast<char*>(t.ptr());
        const std::size_t n = t.length();
        // The text is truncated or padded with blanks to the target length: "ab" into four
        // characters gives "ab  ".
        for (std::size_t k = 0; k < n; ++k) p[k] = k < s.size() ? s[k] : ' ';
        return true;
      }
    }
    return false;
  }

  InUnit& u_;
  std::string line_;
  std::size_t pos_ = 0;
  // True after a value until the next token, so that one following comma is skipped as a
  // separator.
  bool need_separator_ = false;
  bool slash_ = false;
  // Uses of token_ still left; read decrements it once per target.
  int repeat_ = 0;
  // One-based number of the current target, used in the repeat-count message.
  std::size_t index_ = 0;
  Token token_;
};

}  // namespace

// A fresh Reader per call starts at a new line, so what is left of the last line used by one read
// is not seen by the next.
ReadStatus list_read(InUnit& u, Targets targets) { return Reader(u).read(targets); }

}  // namespace rt

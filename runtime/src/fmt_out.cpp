// Formatted output driven by format texts such as "(a,f8.3)".
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "decimal.h"
#include "rt/io.h"

namespace rt {
namespace {

// One parsed format item. A Group holds its items in children, and repeat applies to every kind.
// For X, w is the count of blanks, and a 'd' descriptor is stored as E.
struct Node {
  enum class Kind { Group, A, I, F, E, X, Slash, Literal } kind = Kind::Group;
  int repeat = 1;
  int w = -1;  // -1: none given
  int d = 0;
  int m = -1;  // minimum digits of an integer
  std::string literal;
  std::vector<Node> children;
};

// Declared noreturn, so every parse or edit error ends here instead of returning to the caller.
[[noreturn]] void format_error(std::string_view format, const std::string& why) {
  io_failure(5, "WRITE", "format " + std::string(format), "Bad format: " + why);
}

// Recursive-descent reader over the format text; pos_ only ever moves forward.
class Parser {
 public:
  explicit Parser(std::string_view f) : f_(f) {}

  // The whole text must be one parenthesised group, with only blanks or tabs around it.
  Node parse() {
    skip();
    if (pos_ >= f_.size() || f_[pos_] != '(') format_error(f_, "missing opening parenthesis");
    ++pos_;
    Node root = group_body();
    skip();
    if (pos_ != f_.size()) format_error(f_, "text after the closing parenthesis");
    return root;
  }

 private:
  void skip() {
    while (pos_ < f_.size() && (f_[pos_] == ' ' || f_[pos_] == '\t')) ++pos_;
  }
  bool digit() const { return pos_ < f_.size() && std::isdigit(static_cast<unsigned char>(f_[pos_])); }
  // Checks the limit after each digit, so a long digit run is rejected before int can overflow.
  int number() {
    int v = 0;
    while (digit()) {
      v = v * 10 + (f_[pos_] - '0');
      if (v > 100000) format_error(f_, "number too large");
      ++pos_;
    }
    return v;
  }

  // After an opening parenthesis: items up to the matching closing one.
  Node group_body() {
    Node g;
    g.kind = Node::Kind::Group;
    // Commas are skipped, so items need no separator: "(a'x'i3)" parses like "(a,'x',i3)".
    for (;;) {
      skip();
      if (pos_ >= f_.size()) format_error(f_, "missing closing parenthesis");
      const char c = f_[pos_];
      if (c == ')') {
        ++pos_;
        return g;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (c == '/') {
        ++pos_;
        Node n;
        n.kind = Node::Kind::Slash;
        g.children.push_back(n);
        continue;
      }
      // Either quote opens a literal, closed by the same one. A doubled quote inside stands for
      // one, so 'it''s' gives it's.
      if (c == '\'' || c == '"') {
        ++pos_;
        Node n;
        n.kind = Node::Kind::Literal;
        for (;;) {
          if (pos_ >= f_.size()) format_error(f_, "unterminated text");
          if (f_[pos_] == c) {
            if (pos_ + 1 < f_.size() && f_[pos_ + 1] == c) {
              n.literal.push_back(c);
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          n.literal.push_back(f_[pos_++]);
        }
        g.children.push_back(n);
        continue;
      }
      // An optional repeat count; for X it is the number of blanks instead.
      int repeat = 1;
      bool has_repeat = false;
      if (digit()) {
        repeat = number();
        has_repeat = true;
        skip();
      }
      if (pos_ >= f_.size()) format_error(f_, "unexpected end");
      const char k = static_cast<char>(std::tolower(static_cast<unsigned char>(f_[pos_])));
      ++pos_;
      Node n;
      n.repeat = repeat;
      switch (k) {
        case '(':
          // The nested group replaces n wholly, so its repeat count is set again afterwards.
          n = group_body();
          n.repeat = repeat;
          break;
        case 'a':
          n.kind = Node::Kind::A;
          if (digit()) n.w = number();
          break;
        case 'i':
          n.kind = Node::Kind::I;
          if (!digit()) format_error(f_, "I without a width");
          n.w = number();
          if (pos_ < f_.size() && f_[pos_] == '.') {
            ++pos_;
            n.m = number();
          }
          break;
        case 'f':
        case 'e':
        case 'd':
          n.kind = k == 'f' ? Node::Kind::F : Node::Kind::E;
          if (!digit()) format_error(f_, std::string(1, k) + " without a width");
          n.w = number();
          if (pos_ >= f_.size() || f_[pos_] != '.') format_error(f_, "missing decimals");
          ++pos_;
          if (!digit()) format_error(f_, "missing decimals");
          n.d = number();
          break;
        case 'x':
          n.kind = Node::Kind::X;
          // "3x" becomes w = 3 with repeat 1; a bare "x" is one blank.
          n.w = has_repeat ? repeat : 1;
          n.repeat = 1;
          break;
        default:
          // f_[pos_ - 1] is the character just read, shown in its original case.
          format_error(f_, std::string("unknown edit descriptor '") + f_[pos_ - 1] + "'");
      }
      g.children.push_back(std::move(n));
    }
  }

  std::string_view f_;
  std::size_t pos_ = 0;
};

std::string stars(int w) { return std::string(static_cast<std::size_t>(w), '*'); }

// Places a signed number text in w columns: drops the 0 of a leading "0." when
// that alone makes it fit, else fills the field with asterisks.
std::string fit(std::string body, bool negative, int w) {
  // Example: body "0.500", negative, w = 5: "-0.500" has 6 characters, so the 0 is dropped and
  // "-.500" fits.
  std::string s = (negative ? "-" : "") + body;
  if (static_cast<int>(s.size()) > w && body.size() >= 2 && body[0] == '0' && body[1] == '.') {
    s = (negative ? "-" : "") + body.substr(1);
  }
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::string special(double x, int w) {
  // Infinities take a minus when negative. A NaN keeps its sign bit as "-nan".
  std::string s = std::signbit(x) && !std::isnan(x) ? "-" : "";
  if (std::isnan(x)) s = std::signbit(x) ? "-nan" : "nan";
  else s += "inf";
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::string edit_f(double x, int w, int d) {
  if (!std::isfinite(x)) return special(x, w);
  bool is_zero = false;
  // The value is rounded half up to d decimals from its 16-significant-digit form. A result that
  // rounds to zero is written unsigned.
  const std::string body = detail::fixed_digits(std::fabs(x), 16, d, is_zero);
  return fit(body, std::signbit(x) && !is_zero, w);
}

std::string edit_e(double x, int w, int d) {
  if (!std::isfinite(x)) return special(x, w);
  std::string body = "0.";
  int e = 0;
  if (x == 0.0) {
    body += std::string(static_cast<std::size_t>(d), '0');
  } else {
    // The mantissa is 0.ddd with d digits, from 17 significant digits rounded half up. Example:
    // 123.456 with d = 3 gives digits "123", exp10 3, so "0.123E+03".
    const detail::Decimal r = detail::round_half_up(detail::to_decimal(x, 17), d);
    for (int k = 0; k < d; ++k) body.push_back(k < static_cast<int>(r.digits.size()) ? r.digits[k] : '0');
    e = r.exp10;
  }
  const int ae = e < 0 ? -e : e;
  // Above 99 the E is dropped to make room for a three-digit exponent: exponent -100 gives
  // "0.123-100".
  if (ae <= 99) body += 'E';
  detail::append_exponent(body, e, ae <= 99 ? 2 : 3);
  return fit(body, x != 0.0 && std::signbit(x), w);
}

std::string edit_i(long v, int w, int m) {
  // Negating through unsigned long keeps the most negative long from overflowing.
  std::string digits = std::to_string(v < 0 ? -static_cast<unsigned long>(v) : static_cast<unsigned long>(v));
  if (m >= 0) {
    // With m = 0 a zero value has no digits, so the field is all blanks.
    if (m == 0 && v == 0) digits.clear();
    while (static_cast<int>(digits.size()) < m) digits.insert(digits.begin(), '0');
  }
  const std::string s = (v < 0 ? "-" : "") + digits;
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// A value of the list after complex values are split into their two parts.
struct Value {
  Item::Kind kind;
  long i = 0;
  double x = 0;
  bool b = false;
  std::string_view s;
};

// Walks the node tree over the flattened values. next_ indexes the next value. pending_ holds X
// blanks until the next emit, so trailing X blanks never reach the line. line_ is the open line
// and out_ the finished ones.
class Writer {
 public:
  Writer(std::string_view format, const std::vector<Value>& values) : format_(format), values_(values) {}

  // Runs the nodes; false when a data item found the list exhausted.
  bool run(const std::vector<Node>& nodes, std::size_t from = 0) {
    for (std::size_t k = from; k < nodes.size(); ++k) {
      const Node& n = nodes[k];
      for (int r = 0; r < n.repeat; ++r) {
        switch (n.kind) {
          case Node::Kind::Group:
            if (!run(n.children)) return false;
            break;
          case Node::Kind::X:
            pending_ += static_cast<std::size_t>(n.w);
            break;
          case Node::Kind::Slash:
            end_line();
            break;
          case Node::Kind::Literal:
            emit(n.literal);
            break;
          default:
            // Running out of values stops the whole format here, so literals after this descriptor
            // are not written.
            if (next_ >= values_.size()) return false;
            emit(edit(n, values_[next_++]));
        }
      }
    }
    return true;
  }

  std::string result(const Node& root, bool advance) {
    const std::vector<Node>& top = root.children;
    // Reversion point: the last parenthesised group of the format, else the start.
    std::size_t back = 0;
    // back ends as the index of the last top-level group, or 0 when there is none.
    for (std::size_t k = 0; k < top.size(); ++k)
      if (top[k].kind == Node::Kind::Group) back = k;
    bool more = run(top);
    while (more && next_ < values_.size()) {
      const std::size_t before = next_;
      end_line();
      // Each reuse of the format starts a new line and resumes at the reversion point.
      more = run(top, back);
      // A pass that consumed no value would loop forever, as with "('x')" given values, so it is
      // an error.
      if (next_ == before) format_error(format_, "no edit descriptor for the values");
    }
    // The open line is always appended, and it gets a newline only when advance is set.
    out_ += line_;
    if (advance) out_ += '\n';
    return out_;
  }

 private:
  void emit(const std::string& s) {
    // X blanks are placed only now, in front of the next text written.
    line_.append(pending_, ' ');
    pending_ = 0;
    line_ += s;
  }
  void end_line() {
    out_ += line_;
    out_ += '\n';
    line_.clear();
    // Blanks from X before a slash are discarded.
    pending_ = 0;
  }

  std::string edit(const Node& n, const Value& v) {
    switch (n.kind) {
      case Node::Kind::A: {
        if (v.kind != Item::Kind::Chars) mismatch("a text");
        // Without a width the whole text is written. A narrower width keeps the leading w
        // characters; a wider one pads on the left.
        if (n.w < 0) return std::string(v.s);
        const std::size_t w = static_cast<std::size_t>(n.w);
        if (w <= v.s.size()) return std::string(v.s.substr(0, w));
        return std::string(w - v.s.size(), ' ') + std::string(v.s);
      }
      case Node::Kind::I:
        if (v.kind != Item::Kind::Integer) mismatch("an integer");
        return edit_i(v.i, n.w, n.m);
      case Node::Kind::F:
      case Node::Kind::E: {
        double x = v.x;
        // F and E accept integers by converting them to double.
        if (v.kind == Item::Kind::Integer) x = static_cast<double>(v.i);
        else if (v.kind != Item::Kind::Real8 && v.kind != Item::Kind::Real4) mismatch("a real");
        return n.kind == Node::Kind::F ? edit_f(x, n.w, n.d) : edit_e(x, n.w, n.d);
      }
      default:
        return {};
    }
  }
  [[noreturn]] void mismatch(const char* wanted) {
    // next_ was already advanced past the offending value, so the number reported counts items
    // from 1.
    format_error(format_, "item " + std::to_string(next_) + " is not " + wanted);
  }

  std::string_view format_;
  const std::vector<Value>& values_;
  std::size_t next_ = 0;
  std::size_t pending_ = 0;
  std::string line_;
  std::string out_;
};

}  // namespace

std::string fmt_format(std::string_view format, Items items, bool advance) {
  const Node root = Parser(format).parse();
  std::vector<Value> values;
  // Twice the item count leaves room for every complex item splitting into two values.
  values.reserve(items.size() * 2);
  for (const Item& it : items) {
    Value v{};
    v.kind = it.kind();
    switch (it.kind()) {
      case Item::Kind::Integer: v.i = it.integer(); break;
      case Item::Kind::Real8: v.x = it.real8(); break;
      case Item::Kind::Real4: v.x = static_cast<double>(it.real4()); break;
      case Item::Kind::Logical: v.b = it.logical(); break;
      case Item::Kind::Chars: v.s = it.chars(); break;
      // A complex value becomes two Real8 values, the real part pushed here and the imaginary part
      // by the common push below.
      case Item::Kind::Complex8:
        v.kind = Item::Kind::Real8;
        v.x = it.complex8().real();
        values.push_back(v);
        v.x = it.complex8().imag();
        break;
    }
    values.push_back(v);
  }
  return Writer(format, values).result(root, advance);
}

void fmt_write(Unit& u, std::string_view format, Items items, bool advance) {
  // The complete text, newlines included, goes to the unit in one put call.
  u.put(fmt_format(format, items, advance));
}

}  // namespace rt

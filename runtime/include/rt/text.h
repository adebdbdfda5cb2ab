// Fixed-length texts: blank-padded character fields of a declared length.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

// Texts compare as if the shorter were padded with blanks; case-sensitive.
bool text_equal(std::string_view a, std::string_view b);
// Without leading and trailing blanks.
std::string trim(std::string_view s);
// Without trailing blanks.
std::string trim_right(std::string_view s);
// Without leading blanks.
std::string trim_left(std::string_view s);
// Cut to n characters or padded with blanks to n.
std::string pad(std::string_view s, std::size_t n);

// A text field of N characters. Assignment cuts a longer value to N
// characters and pads a shorter one with blanks.
template <std::size_t N>
class Text {
 public:
  static constexpr std::size_t length = N;

  Text() { buf_.fill(' '); }
  Text(std::string_view s) { assign(s); }  // NOLINT: implicit like a Fortran assignment
  Text(const char* s) { assign(s); }       // NOLINT
  Text(const std::string& s) { assign(s); }  // NOLINT
  template <std::size_t M>
  Text(const Text<M>& o) { assign(o.view()); }  // NOLINT

  Text& operator=(std::string_view s) { assign(s); return *this; }
  Text& operator=(const char* s) { assign(s); return *this; }
  Text& operator=(const std::string& s) { assign(s); return *this; }
  template <std::size_t M>
  Text& operator=(const Text<M>& o) { assign(o.view()); return *this; }

  void assign(std::string_view s) {
    std::size_t k = 0;
    for (; k < N && k < s.size(); ++k) buf_[k] = s[k];
    for (; k < N; ++k) buf_[k] = ' ';
  }

  // All N characters, trailing blanks included.
  std::string_view view() const { return {buf_.data(), N}; }
  std::string str() const { return std::string(buf_.data(), N); }
  std::string trimmed() const { return trim(view()); }
  std::string trimmed_right() const { return trim_right(view()); }
  char* data() { return buf_.data(); }
  const char* data() const { return buf_.data(); }
  char& operator[](std::size_t i) { return buf_[i]; }
  char operator[](std::size_t i) const { return buf_[i]; }

  friend bool operator==(const Text& a, std::string_view b) { return text_equal(a.view(), b); }
  friend bool operator==(const Text& a, const char* b) { return text_equal(a.view(), b); }
  template <std::size_t M>
  friend bool operator==(const Text& a, const Text<M>& b) { return text_equal(a.view(), b.view()); }

 private:
  std::array<char, N> buf_{};
};

}  // namespace rt

/*
 * Helpers for blank-padded text: comparison that treats the shorter text as padded with blanks,
 * removal of leading or trailing blanks, and padding or cutting to a fixed length.
 */
#include "rt/text.h"

namespace rt {

// Only ' ' counts as padding: "ab" equals "ab  " but not "ab\t".
bool text_equal(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  for (std::size_t k = 0; k < n; ++k) {
    const char ca = k < a.size() ? a[k] : ' ';
    const char cb = k < b.size() ? b[k] : ' ';
    if (ca != cb) return false;
  }
  return true;
}

std::string trim_right(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return std::string(s.substr(0, e));
}

std::string trim_left(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return std::string(s.substr(b));
}

std::string trim(std::string_view s) { return trim_left(trim_right(s)); }

std::string pad(std::string_view s, std::size_t n) {
  // "abc" with n 2 gives "ab"; with n 5 gives "abc  ".
  std::string r(s.substr(0, n < s.size() ? n : s.size()));
  r.resize(n, ' ');
  return r;
}

}  // namespace rt

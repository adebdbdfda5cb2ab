// Warnings of the film and spectrum units, framed by lines of hyphens.
#include <algorithm>
#include <string>
#include <vector>

#include "optics_internal.h"
#include "rt/runtime.h"

namespace vardolin::optics {

// With width 0 the rule fits the longest of the heading and the lines, e.g. 29 hyphens for routine
// "abc" when every line is shorter. A given width is kept even when a line is longer.
void warning_box(std::string_view routine, const std::vector<std::string>& lines,
                 std::size_t width) {
  const std::string heading = " Warning (subroutine : " + std::string(routine) + ") !";
  if (width == 0) {
    width = heading.size();
    for (const std::string& l : lines) width = std::max(width, l.size());
  }
  const std::string rule(width, '-');
  rt::list_write({});
  rt::list_write({rule});
  rt::list_write({heading});
  for (const std::string& l : lines) rt::list_write({l});
  rt::list_write({rule});
}

std::string energies_line(std::string_view label, const std::vector<int>& at,
                          const param_type& param, std::size_t most) {
  std::string s = std::string(label) + " (eV) :";
  // Writes at most `most` energies in f8.4 fields, then " ..." if any indices were left out.
  for (std::size_t k = 0; k < at.size() && k < most; ++k)
    s += rt::fmt_format("(f8.4)", {param.energy(at[k])}, false);
  if (at.size() > most) s += " ...";
  return s;
}

}  // namespace vardolin::optics

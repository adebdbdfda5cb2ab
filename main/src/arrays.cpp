#include "arrays.h"

#include <unistd.h>

#include <cstdio>

namespace vardolin_detail {

void memory_exhausted(const char* name) {
  rt::out().flush();
  std::fputs("Error allocating the array ", stderr);
  std::fputs(name, stderr);
  std::fputs(": Cannot allocate memory\n", stderr);
  rt::finish(1);
}

double memory_bytes() {
  static const double bytes = [] {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0) return 1e18;
    return static_cast<double>(pages) * static_cast<double>(page);
  }();
  return bytes;
}

}  // namespace vardolin_detail

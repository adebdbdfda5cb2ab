#include "arrays.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vardolin_detail {

void memory_exhausted(const char* name) {
  rt::out().flush();
  std::fputs("Error allocating ", stderr);
  std::fputs(name, stderr);
  std::fputs(": Cannot allocate memory\n", stderr);
  rt::finish(1);
}

namespace {

// Memory the system can still give without swapping, from the kernel's
// estimate in /proc/meminfo; 0 when it cannot be read.
double available_bytes() {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return 0.0;
  char line[256];
  double bytes = 0.0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "MemAvailable:", 13) == 0) {
      bytes = std::strtod(line + 13, nullptr) * 1024.0;  // given in kB
      break;
    }
  }
  std::fclose(f);
  return bytes;
}

}  // namespace

double memory_bytes() {
  static const double bytes = [] {
    const double avail = available_bytes();
    if (avail > 0.0) return avail;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0) return 1e18;
    return static_cast<double>(pages) * static_cast<double>(page);
  }();
  return bytes;
}

}  // namespace vardolin_detail

// The memory diagnostic and the memory the system can give.
#include "setup/storage.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vardolin::setup {

rt::fatal_error memory_error(const char* what) {
  return rt::fatal_error::diagnostic(std::string("Error allocating ") + what + ": Cannot allocate memory\n");
}

void memory_exhausted(const char* what) { throw memory_error(what); }

namespace {

// What is being allocated, for the diagnostic of a failed allocation.
const char* g_allocating = "the work storage of the run";

}  // namespace

const char* storage_being_allocated() { return g_allocating; }

allocating_scope::allocating_scope(const char* what) : outer_(g_allocating) { g_allocating = what; }
allocating_scope::~allocating_scope() { g_allocating = outer_; }

namespace detail {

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

// Address space left under the process's limit (ulimit -v); very large when
// there is no limit or the process's size cannot be read.
double address_space_left() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1e300;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 1e300;
  long pages = 0;
  const bool read = std::fscanf(f, "%ld", &pages) == 1;
  std::fclose(f);
  const long page = sysconf(_SC_PAGE_SIZE);
  if (!read || page <= 0) return 1e300;
  return static_cast<double>(limit.rlim_cur) - static_cast<double>(pages) * static_cast<double>(page);
}

}  // namespace

double memory_bytes() {
  static const double physical = [] {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0) return 1e18;
    return static_cast<double>(pages) * static_cast<double>(page);
  }();
  const double avail = available_bytes();
  return std::min(avail > 0.0 ? avail : physical, address_space_left());
}

}  // namespace detail

}  // namespace vardolin::setup

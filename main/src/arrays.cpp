#include "arrays.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

void memory_exhausted(const char* what) {
  rt::out().flush();
  std::fputs("Error allocating ", stderr);
  std::fputs(what, stderr);
  std::fputs(": Cannot allocate memory\n", stderr);
  rt::finish(1);
}

namespace {

// What is being allocated, for the diagnostic of a failed allocation.
const char* g_allocating = "the work storage of the run";

}  // namespace

void allocation_failed() { memory_exhausted(g_allocating); }

void stop_on_failed_allocation() { std::set_new_handler(allocation_failed); }

allocating_scope::allocating_scope(const char* what) : outer_(g_allocating) { g_allocating = what; }
allocating_scope::~allocating_scope() { g_allocating = outer_; }

namespace vardolin_detail {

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

double run_bytes(const param_type& param) {
  const double c = sizeof(cplx), r = sizeof(double);
  const double e = param.n_energy;
  const bool island = param.geometry == "island";
  const bool coated = param.geometry == "coated";

  // Held for the whole run, per photon energy: the grid, the dielectric
  // functions (the coating's too for "coated"), island_response, surf_coef
  // and spectrum, and quad_amp for the island model.
  double held = e * (r + (coated ? 3 : 2) * c + 4 * c + sizeof(surf_coef_type) + r + (island ? 3 * c : 0.0));
  // The surface coefficients' work per photon energy: the four
  // polarizabilities, the two that an interaction renormalises and the four
  // it yields; the three quadrupole polarizabilities of the island model.
  double work = e * (4 * c + 2 * c + 4 * c + (island ? 3 * c : 0.0));

  if (island) {
    const double m = param.Mpole_order, n = 2.0 * m, m1 = m + 1.0;
    // The systems of both azimuthal orders and their right-hand sides, the
    // tables of the truncation integrals and of the normalisation.
    held += n * n * 2 * c + n * 2 * c + m1 * m1 * 2 * (sizeof(int_X_type) + r) + m1 * 2 * sizeof(int_Z_type);
    // A solve: the factorised copy of the system, and the multiple-precision
    // fallback, which holds every element as a decimal text and in two
    // copies at its starting precision: about 450 bytes an element with the
    // allocator's overhead, counted as 512.
    work = std::max(work, n * n * (c + 512.0));
    // The truncation integrals: the Gauss-Legendre route tabulates four
    // complex and four real values and one int_Z_type per node, order and
    // azimuthal order; the adaptive route keeps up to 64 MiB of node values
    // in blocks of 2 MiB (at least 1024 nodes of ten values per order), and
    // a hash of the nodes met.
    const double mib = 1024.0 * 1024.0;
    const double integrals = param.integration == "gauleg"
                                 ? param.n_gauleg * m1 * 2 * (4 * c + 4 * r + sizeof(int_Z_type))
                                 : 74 * mib + 1024.0 * 10 * m1 * r;
    work = std::max(work, integrals);
  }
  // Buffers of the files and of the plot, the potential map, the logs.
  const double slack = 16.0 * 1024 * 1024;
  return held + work + slack;
}

}  // namespace vardolin_detail

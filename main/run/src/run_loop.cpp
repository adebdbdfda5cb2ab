// The run loop: one simulation after another from the parameter file
// "Vardolin.inc" until the user answers "n".
#include <gmp.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "run/run.h"
#include "run/steps.h"
#include "setup/storage.h"

namespace {

// Index of the grid energy nearest `energy_pot` (the lowest index on a tie).
int nearest_energy(const param_type& param) {
  int best = 1;
  double dist = std::fabs(param.energy(1) - param.energy_pot);
  for (int i = 2; i <= param.n_energy; ++i) {
    const double d = std::fabs(param.energy(i) - param.energy_pot);
    if (d < dist) {
      dist = d;
      best = i;
    }
  }
  return best;
}

// The multiple-precision library's storage, from the C allocator: a request
// that fails ends the program with the memory diagnostic (the library's own
// handler would abort).
void* mp_allocate(std::size_t n) {
  void* p = std::malloc(n);
  if (p == nullptr) allocation_failed();
  return p;
}
void* mp_reallocate(void* p, std::size_t, std::size_t n) {
  void* q = std::realloc(p, n);
  if (q == nullptr && n != 0) allocation_failed();
  return q;
}
void mp_free(void* p, std::size_t) { std::free(p); }

[[noreturn]] void simulations() {
  param_type param;
  run_arrays arrays;
  int i_pot = 0;
  rt::Text<1> answer;

  for (;;) {
    // Banner, parameters, per-run arrays, energy grid and materials.
    initialize(arrays, param);

    // Grid energy of the potential map.
    i_pot = nearest_energy(param);
    param.energy_pot = param.energy(i_pot);

    if (param.geometry == "island") {
      run_island_model(arrays, param, i_pot);
    } else if (param.geometry == "Yamaguchi" || param.geometry == "coated") {
      run_dipole_model(arrays, param);
    } else {
      rt::list_write({" Error in vardolin for param%geometry !"});
      rt::pause();
      rt::stop();
    }

    run_spectrum_and_results(arrays, param);

    param.energy.deallocate();
    param.eps_substrate.deallocate();
    param.eps_island.deallocate();
    if (param.eps_coating.allocated()) param.eps_coating.deallocate();
    arrays.spectrum.deallocate();

    // Another simulation?
    for (;;) {
      rt::list_write({});
      rt::fmt_write("(a)", {"  Other simulation (y-n) ?  "});
      rt::list_read_or_fail(rt::in(), {answer});
      rt::list_write({});
      if (answer == "y") break;
      if (answer == "n") rt::finish(0);
      rt::list_write({"Band answer !"});
    }
  }
}

}  // namespace

void run_loop() {
  // A failed allocation ends the program with the memory diagnostic and
  // exit status 1, wherever it happens.
  stop_on_failed_allocation();
  mp_set_memory_functions(mp_allocate, mp_reallocate, mp_free);
  try {
    simulations();
  } catch (const std::bad_alloc&) {  // a size that no allocation is even tried for
    allocation_failed();
  } catch (const std::length_error&) {
    allocation_failed();
  }
}

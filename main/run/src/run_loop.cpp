// The run loop (one simulation after another from "Vardolin.inc" until the
// user answers "n") and the handler of the errors that end the program.
#include <gmp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "run/run.h"
#include "run/steps.h"
#include "setup/setup.h"
#include "setup/storage.h"

namespace vardolin::run {

using setup::memory_error;
using setup::setup_coating;
using setup::storage_being_allocated;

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
// that fails ends the program with the memory diagnostic (not the library's).
[[noreturn]] void allocation_failed();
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

    // The potential map at the grid energy nearest to the one asked for.
    i_pot = nearest_energy(param);
    param.energy_pot = param.energy(i_pot);

    if (param.mode.geometry == Geometry::island) {
      run_island_model(arrays, param, i_pot);
    } else {
      // The coating's dielectric function on the grid (the interactive
      // finite-size corrections ask again, for the coating).
      if (param.mode.geometry == Geometry::coated) setup_coating(param);
      // The dipole models have no quadrupole interaction: the dipole one
      // serves, and the results header names it.
      if (param.mode.interaction == Interaction::quadrupole) set_mode(param, Interaction::dipole);
      run_dipole_model(arrays, param);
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

// A failed allocation ends the program at once with the memory diagnostic,
// naming the storage being allocated. It cannot be thrown as an error: the
// allocation may have been asked for by a C library (whose frames an
// exception must not cross) or inside code that cannot unwind, and a handler
// of operator new may only throw std::bad_alloc.
[[noreturn]] void allocation_failed() { end_program(memory_error(storage_being_allocated())); }

// Prints what the error holds and ends the program; an output failure on
// the way is thrown as an error in its turn.
[[noreturn]] void show_and_end(const rt::fatal_error& error) {
  if (!error.output().empty()) rt::out().put(error.output());
  if (error.pauses()) rt::pause(error.pause_text());
  switch (error.how()) {
    case rt::fatal_error::ending::stop:
      rt::stop();
    case rt::fatal_error::ending::diagnostic: {
      rt::out().flush();
      const std::string& text = error.diagnostic_text();
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fflush(stderr);
      rt::finish(error.status());
    }
    case rt::fatal_error::ending::io_failure:
      rt::fail(error.diagnostic_text(), error.status());
  }
  rt::stop();
}

}  // namespace

void end_program(const rt::fatal_error& error) {
  rt::fatal_error current = error;
  for (;;) {
    try {
      show_and_end(current);
    } catch (const rt::fatal_error& failure) {
      current = failure;
    }
  }
}

void end_program_on_failed_allocation() {
  std::set_new_handler(allocation_failed);
  mp_set_memory_functions(mp_allocate, mp_reallocate, mp_free);
}

void run_loop() {
  // A failed allocation ends the program with the memory diagnostic and
  // exit status 1, wherever it happens.
  end_program_on_failed_allocation();
  try {
    simulations();
  } catch (const rt::fatal_error& error) {
    end_program(error);
  } catch (const std::bad_alloc&) {  // a size that no allocation is even tried for
    allocation_failed();
  } catch (const std::length_error&) {
    allocation_failed();
  }
}

}  // namespace vardolin::run

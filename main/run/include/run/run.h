// The run loop of the program and the arrays of one run.
#pragma once
#include "record/param.h"
#include "rt/runtime.h"

namespace vardolin::run {

// The parameter record and the records shared by the libraries.
using namespace record;

// The per-run arrays of the run loop; each has storage only while the run
// needs it. M = Mpole_order, nE = n_energy.
struct run_arrays {
  rt::FArray<cplx, 3> Mpole_matrix;            // (1:2M, 1:2M, 0:1)
  rt::FArray<cplx, 2> Mpole_coef;              // (1:2M, 0:1)
  rt::FArray<int_X_type, 3> int_X;             // (0:M, 0:M, 0:1)
  rt::FArray<int_Z_type, 2> int_Z;             // (0:M, 0:1)
  rt::FArray<double, 3> norm_ll;               // (0:M, 0:M, 0:1)
  rt::FArray<cplx, 3> island_response;         // (1:2, 0:1, 1:nE) island; (1:2, 1:2, 1:nE) dipole models
  rt::FArray<cplx, 2> quad_amp;                // (1:3, 1:nE)
  rt::FArray<surf_coef_type, 1> surf_coef;     // (1:nE)
  rt::FArray<double, 1> spectrum;              // (1:nE)
};

// Banner, parameters, per-run arrays and materials of one run. The whole run
// must fit in memory, the work arrays of its steps included, or the program
// ends with the memory diagnostic before any array is made.
void initialize(run_arrays& arrays, param_type& param);

// The program: one simulation after another from the parameter file
// "Vardolin.inc" until the user answers "n". A fatal error raised by any
// routine of a run ends the program through end_program; a failed
// allocation anywhere ends it with the memory diagnostic and exit status 1.
[[noreturn]] void run_loop();

// The program's one error handler: prints what `error` holds (its output,
// its pause, its diagnostic) exactly as the program writes them, closes
// every file and ends the program with the error's exit status. An output
// failure while doing so is handled in its turn the same way.
[[noreturn]] void end_program(const rt::fatal_error& error);

// From here on, an allocation that fails anywhere in the process (through
// operator new, a library's vector included, or in the multiple-precision
// library) ends the program at once with the memory diagnostic naming the
// storage being allocated (see allocating_scope), and exit status 1.
void end_program_on_failed_allocation();

}  // namespace vardolin::run

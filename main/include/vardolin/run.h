// Run control, parameters and materials: the routines the other subsystems
// and the program call.
#pragma once
#include "vardolin/param.h"

// Defaults, then the parameter file "Vardolin.inc", then the island geometry.
// A value that no run can compute with (a keyword outside its list, a number
// out of its range) stops the program before the geometry is derived.
void set_defaults(param_type& param);
// Reads the 31 values of "Vardolin.inc" into their fields. A name that holds
// a control character stops the program as soon as it is read.
void Read_Param(param_type& param);
// Derives radius_base, density, lattice_constant, coverage, island_type, xi0,
// foci_distance, island_volume, mean_thickness, shape_ratio,
// truncation_height, truncated_above, truncation and radius_perp2.
void derive_geometry(param_type& param);

// Diagnostic of exhausted memory on standard error, "Error allocating
// <what>: Cannot allocate memory" (what: "the array energy"...); every file
// is closed and the program ends with exit status 1.
[[noreturn]] void memory_exhausted(const char* what);
// The diagnostic for an allocation that failed: it names the storage of the
// innermost allocating_scope, the run's work storage outside any.
[[noreturn]] void allocation_failed();
// From here on, an allocation through operator new that fails anywhere in
// the process (a vector in a library included) ends the program with that
// diagnostic.
void stop_on_failed_allocation();
// While it lives, the diagnostic of a failed allocation names `what` as the
// storage being allocated.
class allocating_scope {
 public:
  explicit allocating_scope(const char* what);
  ~allocating_scope();
  allocating_scope(const allocating_scope&) = delete;
  allocating_scope& operator=(const allocating_scope&) = delete;

 private:
  const char* outer_;
};

// Banner, parameters, per-run arrays and materials of one run.
void initialize(run_arrays& arrays, param_type& param);
// Normalisation factors of products of associated Legendre functions.
void set_normalisation(rt::FArray<double, 3>& norm_ll, const param_type& param);

// Energy grid, island and substrate dielectric functions (with the
// finite-size correction when one is chosen).
void setup_materials(param_type& param);
// Reads dir/material.nk and interpolates epsilon onto the energy grid.
void get_epsilon(const rt::FArray<double, 1>& energy, rt::FArray<cplx, 1>& eps,
                 const rt::Text<10>& material, const rt::Text<200>& dir);
// Bisection search in a monotonic single-precision table xx(1:n) (xx[0] is
// xx(1)); returns j from 0 to n.
int locate(const float* xx, int n, float x);
// Replaces the bulk Drude term of eps by a size-dependent one.
void dielectric_func_corrections(rt::FArray<cplx, 1>& eps, const rt::Text<10>& material,
                                 const rt::Text<200>& dir, const param_type& param);

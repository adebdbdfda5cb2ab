// Run control, parameters and materials: the routines the other subsystems
// and the program call.
#pragma once
#include "vardolin/param.h"

// Defaults, then the parameter file "Vardolin.inc", then the island geometry.
void set_defaults(param_type& param);
// Reads the 31 values of "Vardolin.inc" into their fields.
void Read_Param(param_type& param);
// Derives radius_base, density, lattice_constant, coverage, island_type, xi0,
// foci_distance, island_volume, mean_thickness, shape_ratio,
// truncation_height, truncated_above, truncation and radius_perp2.
void derive_geometry(param_type& param);

// Diagnostic of exhausted memory on standard error, "Error allocating
// <what>: Cannot allocate memory" (what: "the array energy"...); every file
// is closed and the program ends with exit status 1.
[[noreturn]] void memory_exhausted(const char* what);
// From here on, an allocation that fails anywhere in the process (a vector
// in a library included) ends the program with that diagnostic.
void stop_on_failed_allocation();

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

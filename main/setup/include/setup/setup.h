// Setup of a run: the parameter file and the island geometry, the energy
// grid, the dielectric functions of the materials with their finite-size
// corrections, and the normalisation table of the Legendre products.
#pragma once
#include "record/param.h"
#include "rt/runtime.h"

namespace vardolin::setup {

// The parameter record and the records shared by the libraries.
using namespace record;

// Defaults, then the parameter file "Vardolin.inc", its keywords parsed
// (parse_modes), then the island geometry.
// A value that no run can compute with (a keyword outside its list, a number
// out of its range) is refused before the geometry is derived: the fatal
// error of its message, a pause and the stop. So are a missing or unreadable
// file and the faults below; the I/O failures of the reads are raised too.
void set_defaults(param_type& param);
// Reads the 31 values of "Vardolin.inc" into their fields. A name that holds
// a control character is refused as soon as it is read.
void Read_Param(param_type& param);
// Derives, from the values read and the modes of the interaction and the
// network, radius_base, density, lattice_constant, coverage, island_type, xi0,
// foci_distance, island_volume, mean_thickness, shape_ratio,
// truncation_height, truncated_above and abs_truncation (the truncation ratio
// keeps its sign).
void derive_geometry(param_type& param);

// Normalisation factors of products of associated Legendre functions.
void set_normalisation(rt::FArray<double, 3>& norm_ll, const param_type& param);

// Energy grid, island and substrate dielectric functions (with the
// finite-size correction when one is chosen).
void setup_materials(param_type& param);
// The coating's dielectric function eps_coating on the energy grid, with the
// finite-size correction of its metal when one is chosen (the interactive
// corrections ask again, for the coating).
void setup_coating(param_type& param);
// Reads dir/material.nk and interpolates epsilon onto the energy grid.
void get_epsilon(const rt::FArray<double, 1>& energy, rt::FArray<cplx, 1>& eps,
                 const rt::Text<10>& material, const rt::Text<200>& dir);
// Bisection search in a monotonic single-precision table xx(1:n) (xx[0] is
// xx(1)); returns j from 0 to n.
int locate(const float* xx, int n, float x);
// Replaces the bulk Drude term of eps by a size-dependent one, of the kind
// param.mode.mean_free_path chooses. Called with Correction::none (which no
// run does), it says so and only takes the bulk term out.
void dielectric_func_corrections(rt::FArray<cplx, 1>& eps, const rt::Text<10>& material,
                                 const rt::Text<200>& dir, const param_type& param);

}  // namespace vardolin::setup

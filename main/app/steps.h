// The model and spectrum steps of one run, called by the run loop in order.
#pragma once
#include "vardolin/param.h"

// Island model: integrals, the energy loop with its two solves per energy,
// the multipole table, the potential map at energy i_pot, then the surface
// coefficients. Releases the model arrays as the run loop prescribes.
void run_island_model(run_arrays& arrays, param_type& param, int i_pot);

// Dipole models "Yamaguchi" and "coated": polarizabilities, then surface
// coefficients; releases island_response.
void run_dipole_model(run_arrays& arrays, param_type& param);

// " Calculating the Fresnel coefficient ! Wait...", the spectrum, release of
// surf_coef, an empty line, then the summary, results file and plot.
void run_spectrum_and_results(run_arrays& arrays, param_type& param);

// The model and spectrum steps of one run, called by the run loop in order,
// and the tables the steps write.
#pragma once
#include "run/run.h"

namespace vardolin::run {

// The parameter record and the records shared by the libraries.
using namespace record;

// The steps read the parameters and write none: the run loop makes the few
// changes a run makes to them (the energy of the potential map, the
// coating's dielectric function, the interaction of the dipole models).

// Island model: integrals, the energy loop with its two solves per energy,
// the multipole table, the potential map at energy i_pot, then the surface
// coefficients. Releases the model arrays as the run loop prescribes.
void run_island_model(run_arrays& arrays, const param_type& param, int i_pot);

// Dipole models "Yamaguchi" and "coated" (the coating's dielectric function
// already on the grid, an interaction of "none" or "dipole"): the
// polarizabilities, their table on request, then the surface coefficients;
// releases island_response.
void run_dipole_model(run_arrays& arrays, const param_type& param);

// " Calculating the Fresnel coefficient ! Wait...", the spectrum, release of
// surf_coef, an empty line, then the summary, results file and plot.
void run_spectrum_and_results(run_arrays& arrays, const param_type& param);

// One record of "Multipole_Strenght.dat": the energy, then the exterior
// amplitudes A_1..A_M of both azimuthal orders, laid out as the format
// "(f10.5,8x,71(2f10.5,5x))" lays them (a line ends after 71 groups, the
// following lines carry the remaining groups without the energy, and no
// line ends in blanks).
void write_multipole_record(const param_type& param, const rt::FArray<cplx, 2>& Mpole_coef,
                            int i_energy);

// The polarizability table of the dipole models: one record a1/Vn, a3/Vn per
// photon energy (Vn the island volume in units of radius_perp^3), after any
// records an island-model run of this process left on the connection; the
// file is closed once the table is complete.
void write_dipole_polarizabilities(const param_type& param,
                                   const rt::FArray<cplx, 3>& island_response);

}  // namespace vardolin::run

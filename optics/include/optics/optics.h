// Film coefficients, spectra, results and plots: the routines other
// subsystems call.
#pragma once
#include <string_view>

#include "record/param.h"
#include "rt/runtime.h"

namespace vardolin::optics {

// The parameter record and the records shared by the libraries.
using namespace record;

// ---- Surface coefficients. alpha is (1:4, 1:nE): a1, a2, a3, a4.
void surf_const_coef_island(rt::FArray<surf_coef_type, 1>& surf_coef,
                            const rt::FArray<cplx, 3>& island_response,
                            const rt::FArray<cplx, 2>& quad_amp, const param_type& param);
void surf_const_coef_island_Yamaguchi(rt::FArray<surf_coef_type, 1>& surf_coef,
                                      const rt::FArray<cplx, 3>& island_response,
                                      const param_type& param);
void surf_coef_no_interaction(rt::FArray<surf_coef_type, 1>& surf_coef,
                              const rt::FArray<cplx, 2>& alpha, const param_type& param);
void surf_coef_dipole_interaction(rt::FArray<surf_coef_type, 1>& surf_coef,
                                  const rt::FArray<cplx, 2>& alpha, const param_type& param);
// alpha_q is (1:3, 1:nE).
void quadrupole_response_island(rt::FArray<cplx, 2>& alpha_q, const rt::FArray<cplx, 2>& quad_amp,
                                const param_type& param);
void surf_coef_quadrupole_interaction(rt::FArray<surf_coef_type, 1>& surf_coef,
                                      const rt::FArray<cplx, 2>& alpha,
                                      const rt::FArray<cplx, 2>& alpha_q, const param_type& param);
// "Polarizability.dat", shared by the island and the dipole models: one
// connection, opened on first use and kept open (records accumulate) until
// close_polarizability_table. write_polarizability_record writes one record,
// "(f10.5,5x,2(2f13.5,8x))": the photon energy, then the two complex values
// (island model: a1/Vn and z^2*a3/Vn; dipole models: a1/Vn and a3/Vn).
void write_polarizability_record(double energy, cplx first, cplx second);
void close_polarizability_table();

// ---- Spectrum, results, plots.
// The quantity param.mode.out of every photon energy by the formula family
// param.mode.fresnel; an absorbance from the sheet formulas is what the film
// neither reflects nor transmits.
void diff_ref_coef(rt::FArray<double, 1>& spectrum, const rt::FArray<surf_coef_type, 1>& surf_coef,
                   const param_type& param);
void write2screen2file(const rt::FArray<double, 1>& spectrum, const param_type& param);
// Measured-spectrum comparison, the ending of write2screen2file when
// compare_exp is true.
void compare_with_experiment(const rt::FArray<double, 1>& spectrum, const param_type& param,
                             std::string_view quantity_name);
// Computed spectrum (y1) and, when y2 is non-null, the measured one, in a
// window on the X display; without a display, a warning line and no plot.
void plot_spectrum(const float* x, const float* y1, const float* y2, int n, std::string_view xlabel,
                   std::string_view ylabel, std::string_view title);
// Map of idim x jdim single-precision values (column-major, first index the
// row) as a colour image with wedge and contour lines, on the device named at
// the prompt; a device that cannot be opened gets a warning line and no plot,
// end of input at the prompt is the input diagnostic.
void Contour(const float* map, int idim, int jdim, std::string_view title, int flag);

}  // namespace vardolin::optics

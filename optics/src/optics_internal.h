// Routines of the film and spectrum units that only this library and its
// tests call: the formula families behind diff_ref_coef, the island
// polarizabilities, and the frame of incidence they share.
#pragma once
#include <complex>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "optics/optics.h"

namespace vardolin::optics {

// The parameter record and the records shared by the libraries.
using namespace record;

// Principal complex square root of the spectrum formulas: a negative real
// number gets the root with a positive imaginary part whatever the sign of
// its zero imaginary part (so that ct is i*sqrt(st^2 - 1) above total
// reflection on a non-absorbing substrate).
cplx csqrt_optics(cplx z);

// Island polarizabilities a1..a4 (alpha(1:4, 1:nE)) from the leading
// multipole amplitudes; writes "Polarizability.dat" on request.
void polarizability_island(rt::FArray<cplx, 2>& alpha, const rt::FArray<cplx, 3>& island_response,
                           const param_type& param);

// The four invariants of the film at one photon energy.
struct invariant_type {
  cplx I1{};
  cplx I2{};
  cplx I3{};
  double I4 = 0;
};

// Formula families; each loops over all energies and writes spectrum(i):
// the reflection formulas the reflectance (Quantity::R) or the differential
// reflectivity (Quantity::DR), the transmission formulas the transmittance
// (T) or the differential transmittance (DT), as `quantity` says.
void diff_ref_coef_constitutive(rt::FArray<double, 1>& spectrum,
                                const rt::FArray<surf_coef_type, 1>& surf_coef,
                                const param_type& param, Quantity quantity);
void diff_tran_coef_constitutive(rt::FArray<double, 1>& spectrum,
                                 const rt::FArray<surf_coef_type, 1>& surf_coef,
                                 const param_type& param, Quantity quantity);
void diff_ref_coef_constitutive_all(rt::FArray<double, 1>& spectrum,
                                    const rt::FArray<surf_coef_type, 1>& surf_coef,
                                    const param_type& param, Quantity quantity);
void diff_tran_coef_constitutive_all(rt::FArray<double, 1>& spectrum,
                                     const rt::FArray<surf_coef_type, 1>& surf_coef,
                                     const param_type& param, Quantity quantity);
void coef_invariants(rt::FArray<invariant_type, 1>& invariants,
                     const rt::FArray<surf_coef_type, 1>& surf_coef, const param_type& param);
void diff_ref_coef_invariants(rt::FArray<double, 1>& spectrum,
                              const rt::FArray<invariant_type, 1>& invariants,
                              const param_type& param, Quantity quantity);
void diff_tran_coef_invariants(rt::FArray<double, 1>& spectrum,
                               const rt::FArray<invariant_type, 1>& invariants,
                               const param_type& param, Quantity quantity);
// The absorbance.
void Absorp_coef_invariants(rt::FArray<double, 1>& spectrum,
                            const rt::FArray<invariant_type, 1>& invariants,
                            const param_type& param);
// The thin-layer formula of the differential reflectivity.
void diff_ref_coef_aspnes(rt::FArray<double, 1>& spectrum,
                          const rt::FArray<surf_coef_type, 1>& surf_coef, const param_type& param);

// ---- Warnings framed by lines of hyphens.

// An empty line, a rule of `width` hyphens, " Warning (subroutine : <routine>) !",
// each of `lines`, the rule again: all free-format lines. A width of 0 takes
// the length of the longest text (heading included).
void warning_box(std::string_view routine, const std::vector<std::string>& lines,
                 std::size_t width = 0);

// "<label> (eV) :" followed by the energies of the first `most` grid indices
// of `at`, each in f8.4, and " ..." when `at` holds more.
std::string energies_line(std::string_view label, const std::vector<int>& at,
                          const param_type& param, std::size_t most = 5);

}  // namespace vardolin::optics

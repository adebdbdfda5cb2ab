// Island-island interaction: multipole sums over the arrangement of the
// islands (square and hexagonal lattices, continuum of the mean-field and
// renormalised arrangements), the renormalised dipole polarizabilities, and
// the per-energy effective polarizabilities of the dipole and quadrupole
// interaction.
#pragma once
#include <vector>

#include "record/param.h"

namespace vardolin::optics {

// The parameter record and the records shared by the libraries.
using namespace record;

// ---- Interaction sums. Lengths in lattice constants unless stated.

// Axial multipole kernel P_n(x/r)/r^(n+1) of order n = 2, 3, 4 (0 otherwise).
double multipole_kernel(int n, double x, double r);

// Pair correlation of the islands at each distance (nm): 1 everywhere
// (uncorrelated islands beyond contact).
std::vector<double> pair_correlation(const std::vector<double>& distance);

// Sum of the order-n kernel over the points (i, j) != (0, 0), |i|, |j| <= N,
// of the unit square lattice at vertical offset x, times sqrt((2n+1)/(4 pi)).
// N <= 0 gives 0.
double square_lattice_sum(double x, int n, int N);

// The same over the points u(1, 0) + v(1/2, sqrt(3)/2) != 0 of the hexagonal
// lattice of unit nearest-neighbour distance within N hexagonal rings
// (max(|u|, |v|, |u + v|) <= N). N <= 0 gives 0.
double hexagonal_lattice_sum(double x, int n, int N);

// Continuum sum: sqrt((2n+1)/(4 pi)) times the Ng-point Gauss-Legendre
// integral over rho in [1, U] of rho g(rho) K(n, x, sqrt(rho^2 + x^2)); rho and
// x in units of the contact distance 2 radius_base (nm).
double mft_radial_integral(double x, int n, double U, int Ng, double radius_base);

// Interaction sum of order n at the height parameter p (0 for the neighbours,
// |truncation_height|/radius_perp for the image layer), in lattice-constant
// units, for the arrangement param.network.
double lattice_sum(double p, int n, const param_type& param);

// ---- Renormalised polarizabilities ("RPT").

// The six radial integrals I[0..5] over rho in [1, U] (Ng Gauss-Legendre
// nodes) at vertical offset x, both in units of 2 radius_base.
void rpt_radial_integrals(double x, double U, double radius_base, double I[6], int Ng);

// Replaces a(1, i) (parallel dipole a1) and a(2, i) (perpendicular dipole a3)
// of every energy by the renormalised polarizabilities; d is
// |truncation_height|/radius_perp. Energies whose passes do not converge keep
// the last pass and are listed in one warning box.
void rpt_renormalize(double d, const param_type& param, rt::FArray<cplx, 2>& a);

// The renormalisation of every energy for given radial integrals; the number
// of fixed-point passes of each energy goes to passes (if given). Returns the
// energy indices whose passes ended at the limit without converging (a value
// that the last pass left exactly as it was counts as converged).
std::vector<int> rpt_renormalize_with(const double I[6], const param_type& param,
                                      rt::FArray<cplx, 2>& a, std::vector<int>* passes = nullptr);

// ---- Effective polarizabilities of one photon energy.

// Dipole interaction: a1 and a3 corrected by the sums S0 (neighbours) and S1
// (image layer) of order 2, with Lr the lattice constant in units of
// radius_perp.
void dipole_interaction_alpha(cplx a1, cplx a3, double ea, cplx es, bool truncated_above, double S0,
                              double S1, double Lr, cplx& a1_eff, cplx& a3_eff);

// Dipole and quadrupole interaction: a[0..3] = a1 ... a4 and aq[0..2] the
// quadrupole responses, coupled through the sums S0[k] (neighbours) and Sd[k]
// (image layer) of order k + 2; L is the lattice constant in units of
// radius_perp. Gives a_eff[0..3] = a1* ... a4*.
void quadrupole_interaction_alpha(const cplx a[4], const cplx aq[3], double ea, cplx es,
                                  bool truncated_above, const double S0[3], const double Sd[3],
                                  double L, cplx a_eff[4]);

}  // namespace vardolin::optics

// Internal routines of the multipole system and of its two solvers.
#pragma once
#include <vector>

#include "model/model.h"
#include "model/zm_lanes.h"
#include "model/zm_number.h"

namespace vardolin::model {

// The parameter record and the records shared by the libraries.
using namespace record;

// ---- The two formula sets of the multipole system (centre of the spheroid
// on or above the substrate plane, respectively below it).
void Multipole_System_above(rt::FArray<cplx, 3>& Mpole_matrix, rt::FArray<cplx, 2>& Mpole_coef,
                            int i_energy, const param_type& param,
                            const rt::FArray<int_X_type, 3>& int_X,
                            const rt::FArray<int_Z_type, 2>& int_Z,
                            const rt::FArray<double, 3>& norm_ll);
void Multipole_System_below(rt::FArray<cplx, 3>& Mpole_matrix, rt::FArray<cplx, 2>& Mpole_coef,
                            int i_energy, const param_type& param,
                            const rt::FArray<int_X_type, 3>& int_X,
                            const rt::FArray<int_Z_type, 2>& int_Z,
                            const rt::FArray<double, 3>& norm_ll);

// A square matrix of multiple-precision complex numbers, column-major,
// indices from 1 as in the factorisation's description.
struct ZmMatrix {
  int n = 0;
  zm::ComplexArray v;
  ZmMatrix(int n_, mpfr_prec_t prec) : n(n_), v(static_cast<std::size_t>(n_) * n_, prec) {}
  mpc_ptr operator()(int i, int j) { return v[static_cast<std::size_t>(j - 1) * n + (i - 1)]; }
};

// Crout LU factorisation with implicit (row-scaled) partial pivoting; indx
// (1..n, stored from indx[0]) records the row interchanged at each step.
// A row of zeros is a fatal error (a pause with "singular matrix in
// ZMLUDCMP", then the stop). The same on a matrix in the
// eight-row form (the same factors).
void ZMLUDCMP(ZmMatrix& a, std::vector<int>& indx, zm::Arith& ar);
void ZMLUDCMP(zm::lanes::Matrix& a, std::vector<int>& indx, zm::Arith& ar);
// Forward and back substitution with the factors of ZMLUDCMP; b (b[0] is
// element 1) is replaced by the solution.
void ZMLUBKSB(ZmMatrix& a, const std::vector<int>& indx, zm::ComplexArray& b, zm::Arith& ar);
void ZMLUBKSB(const zm::lanes::Matrix& a, const std::vector<int>& indx, zm::ComplexArray& b,
              zm::Arith& ar);

// Significant decimal digits last requested by the fallback in this process
// (0 until a fallback needed a second attempt).
int zm_precision_counter();

}  // namespace vardolin::model

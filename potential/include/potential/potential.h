// Potential maps around an island at one photon energy.
#pragma once
#include "record/param.h"
#include "rt/runtime.h"

namespace vardolin::potential {

// The parameter record and the records shared by the libraries.
using namespace record;

void Get_Potential(const rt::FArray<cplx, 2>& Mpole_coef, const rt::FArray<int_X_type, 3>& int_X,
                   const rt::FArray<int_Z_type, 2>& int_Z, int i_energy, const param_type& param);

}  // namespace vardolin::potential

// The polarizabilities of the island model and the surface coefficients of
// the film are formed here from the leading multipole amplitudes. Until then
// the surface coefficients stay as created.
#include "optics/optics.h"

void surf_const_coef_island(rt::FArray<surf_coef_type, 1>&, const rt::FArray<cplx, 3>&,
                            const rt::FArray<cplx, 2>&, param_type&) {}

// Island-island interaction: the dipole and quadrupole coupling of the film.
// These bodies hold the place of the interaction unit until it is merged; the
// interaction unit replaces this file.
#include "optics/optics.h"

void surf_coef_dipole_interaction(rt::FArray<surf_coef_type, 1>&, const rt::FArray<cplx, 2>&,
                                  param_type&) {}

void quadrupole_response_island(rt::FArray<cplx, 2>&, const rt::FArray<cplx, 2>&,
                                const param_type&) {}

void surf_coef_quadrupole_interaction(rt::FArray<surf_coef_type, 1>&, const rt::FArray<cplx, 2>&,
                                      const rt::FArray<cplx, 2>&, param_type&) {}

// Dipole-model step of a run: polarizabilities of the bare or coated spheroid,
// then the surface coefficients of the film.
#include "model/model.h"
#include "optics/optics.h"
#include "steps.h"

void run_dipole_model(run_arrays& arrays, param_type& param) {
  Yamaguchi(param, arrays.island_response);
  surf_const_coef_island_Yamaguchi(arrays.surf_coef, arrays.island_response, param);
  arrays.island_response.deallocate();
}

// Dipole-model step of a run: polarizabilities of the bare or coated spheroid
// and their table, then the surface coefficients of the film.
#include "model/model.h"
#include "optics/optics.h"
#include "run/steps.h"

namespace vardolin::run {

using model::Yamaguchi;
using optics::close_polarizability_table;
using optics::surf_const_coef_island_Yamaguchi;
using optics::write_polarizability_record;

void write_dipole_polarizabilities(const param_type& param,
                                   const rt::FArray<cplx, 3>& island_response) {
  const double R = param.radius_perp;
  const double Vn = param.island_volume / (R * R * R);
  for (int i = 1; i <= param.n_energy; ++i)
    write_polarizability_record(param.energy(i), island_response(1, 1, i) / Vn,
                                island_response(1, 2, i) / Vn);
  close_polarizability_table();
}

void run_dipole_model(run_arrays& arrays, const param_type& param) {
  Yamaguchi(param, arrays.island_response);
  if (param.write_polarizability) write_dipole_polarizabilities(param, arrays.island_response);
  surf_const_coef_island_Yamaguchi(arrays.surf_coef, arrays.island_response, param);
  arrays.island_response.deallocate();
}

}  // namespace vardolin::run

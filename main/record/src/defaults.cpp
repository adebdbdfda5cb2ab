// The default values of a run's parameters.
#include <filesystem>
#include <string>

#include "record/param.h"

#ifndef VARDOLIN_DATA_DIR
#define VARDOLIN_DATA_DIR "data"
#endif
#ifndef VARDOLIN_INSTALLED_DATA_DIR
#define VARDOLIN_INSTALLED_DATA_DIR "../share/vardolin"
#endif

namespace vardolin::record {

namespace {

// The built-in directory of the material tables. An installed program finds
// its tables beside it (<prefix>/bin/vardolin and <prefix>/share/vardolin,
// wherever the prefix was put); a program run from its build tree, which has
// no such directory, uses the source tree's tables.
std::string default_data_dir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path installed = (exe.parent_path() / VARDOLIN_INSTALLED_DATA_DIR).lexically_normal();
    if (fs::is_directory(installed, ec)) return installed.string();
  }
  return VARDOLIN_DATA_DIR;
}

}  // namespace

void set_default_values(param_type& param) {
  param.energy_min = 1.5;
  param.energy_max = 5.0;
  param.angle = 0.7853981633974483;
  param.field_phi = 0.0;
  param.field_theta = 0.7853981633974483;
  param.polarization = "p";
  param.geometry = "island";
  param.island_material = "ag";
  param.substrate_material = "mgo";
  param.coating_material = "ag";
  param.mean_free_path = "none";
  param.surface_effects = false;
  param.temperature = 300.0;
  param.radius_par = 8.8;
  param.radius_perp = 7.0;
  param.truncation = 0.99;
  param.coating_thickness = 1.0;
  param.network = "square";
  param.coverage = 0.3922219;
  param.lattice_constant = 19.245;
  param.interaction = "none";
  param.dielectric_dir = default_data_dir();
  param.result_file = "results";
  param.fresnel = "constitutive";
  param.out = "DR";
  param.exp_file = "experi";
  param.compare_exp = false;
  param.write_multipoles = false;
  param.write_polarizability = false;
  param.bound = "none";
  param.energy_pot = 3.0;
  param.n_energy = 30;
  param.n_lattice = 500;
  param.Mpole_order = 5;
  param.integration = "quadpack";
  param.mode = run_modes{};
  param.n_gauleg = 250;
  param.quad_limit = 30;
  // Tolerances and constants as the single-precision numbers nearest to
  // 1e-12, 1e-9, 1e-5, 6.582122e-16 eV s and 2.9979246e17 nm/s.
  param.quad_epsabs = 9.999999960041972e-13;
  param.quad_epsrel = 9.999999717180685e-10;
  param.solver_tol = 9.999999747378752e-06;
  param.eps_ambient = 1.0;
  param.hbar = 6.582122038336941e-16;
  param.c_light = 2.997924624722821e17;
}

}  // namespace vardolin::record

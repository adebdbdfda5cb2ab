// Parameters of a run: defaults, the parameter file "Vardolin.inc", the
// derived island geometry; the banner and the per-run arrays; the
// normalisation table of the Legendre products.
#include <cmath>
#include <filesystem>
#include <string>

#include "arrays.h"
#include "param_checks.h"
#include "vardolin/run.h"

#ifndef VARDOLIN_DATA_DIR
#define VARDOLIN_DATA_DIR "data"
#endif
#ifndef VARDOLIN_INSTALLED_DATA_DIR
#define VARDOLIN_INSTALLED_DATA_DIR "../share/vardolin"
#endif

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

constexpr double pi = 3.141592653589793;
const char* const param_file = "Vardolin.inc";

// Message, pause and stop of a fatal error of the parameters.
[[noreturn]] void fatal(rt::Items message) {
  rt::list_write(message);
  rt::pause();
  rt::stop();
}

// The lines of a file as they are read, counted.
class CountedLines : public rt::InUnit {
 public:
  explicit CountedLines(rt::InUnit& u) : u_(u) {}
  bool next_line(std::string& line) override {
    if (!u_.next_line(line)) return false;
    ++count_;
    return true;
  }
  std::string name() const override { return u_.name(); }
  int count() const { return count_; }

 private:
  rt::InUnit& u_;
  int count_ = 0;
};

}  // namespace

void set_defaults(param_type& param) {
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

  Read_Param(param);
  // Values that no run can compute with stop the program here, before the
  // geometry is derived from them.
  vardolin_detail::refuse_unusable_values(param);
  derive_geometry(param);
}

void Read_Param(param_type& param) {
  if (!rt::file_exists(param_file)) {
    rt::list_write({"Error in Read_Param ! File Vardoline.inc non existing"});
    rt::pause();
    rt::stop();
  }
  rt::InFile file(param_file);

  // The fields in the order of the file's lines.
  const rt::Target fields[31] = {
      param.dielectric_dir,     param.polarization,     param.energy_min,
      param.energy_max,         param.angle,            param.geometry,
      param.island_material,    param.substrate_material, param.coating_material,
      param.mean_free_path,     param.surface_effects,  param.radius_par,
      param.radius_perp,        param.coating_thickness, param.truncation,
      param.network,            param.coverage,         param.lattice_constant,
      param.interaction,        param.fresnel,          param.out,
      param.write_multipoles,   param.write_polarizability, param.n_energy,
      param.Mpole_order,        param.bound,            param.energy_pot,
      param.result_file,        param.integration,      param.compare_exp,
      param.exp_file};

  // The names of files and directories, refused as soon as they are read
  // when they hold a control character.
  auto is_name = [](int line) { return line == 1 || (line >= 7 && line <= 9) || line == 28 || line == 31; };

  CountedLines lines(file);
  int counter = 1;
  for (const rt::Target& field : fields) {
    const rt::ReadStatus status = rt::list_read(lines, {field});
    if (status == rt::ReadStatus::End) rt::io_failure(status, "READ", param_file);
    if (status == rt::ReadStatus::Error)
      fatal({"Error during reading of Vardolin.inc at line # ", counter});
    vardolin_detail::note_value_line(counter, lines.count());
    if (is_name(counter))
      vardolin_detail::refuse_control_characters(
          counter, std::string_view(static_cast<const char*>(field.ptr()), field.length()));
    ++counter;
  }
  file.close();
}

void derive_geometry(param_type& param) {
  const double r_par = param.radius_par;
  const double r_perp = param.radius_perp;
  const double t = param.truncation;  // signed, as read

  // Largest radius of the island parallel to the substrate.
  const double r = t < 0.0 ? r_par * std::sqrt(1.0 - t * t) : r_par;
  param.radius_base = r;
  const double r2 = r * r;

  if (param.interaction == "none") {
    param.density = param.coverage / (pi * r2);
    param.lattice_constant = 1.0 / std::sqrt(param.density);
  }

  const double a = param.lattice_constant;
  if (param.network == "square") {
    param.density = 1.0 / (a * a);
  } else if (param.network == "hexagonal") {
    param.density = 1.0 / (a * a * std::sqrt(3.0) * 0.5);
  } else if (param.network == "MFT" || param.network == "RPT") {
    param.density = param.coverage / (pi * r2);
    param.lattice_constant = 1.0 / std::sqrt(param.density);
  } else {
    fatal({"Error in the type of network : ", param.network, " not supported yet !"});
  }

  if (!(param.lattice_constant >= 2.0 * r)) {
    rt::list_write({"Error in the input : Clusters Overlapping !"});
    rt::pause();
  }

  param.coverage = pi * r2 * param.density;

  if (r_perp == r_par) {
    const rt::Text<41> dashes = std::string(41, '-');
    rt::list_write({dashes});
    rt::list_write({rt::Text<41>("              WARNING")});
    rt::list_write({rt::Text<41>(" The case of a sphere is impossible to")});
    rt::list_write({rt::Text<41>(" handle by the spheroidal model")});
    rt::list_write({rt::Text<41>(" Use the KORVAL program insted")});
    rt::list_write({dashes});
    rt::pause();
    rt::stop();
  }
  if (r_perp > r_par) {
    param.island_type = "prolate";
    param.xi0 = r_perp / std::sqrt(r_perp * r_perp - r_par * r_par);
  } else {  // oblate, also when a radius is not a number
    param.island_type = "oblate";
    param.xi0 = r_perp / std::sqrt(r_par * r_par - r_perp * r_perp);
  }
  const double f = r_perp / param.xi0;
  param.foci_distance = f;

  const double xi0 = param.xi0;
  param.island_volume = (t + 2.0 / 3.0 - t * t * t / 3.0) * pi * (f * f * f) * xi0;
  if (param.island_type == "oblate")
    param.island_volume *= xi0 * xi0 + 1.0;
  else
    param.island_volume *= xi0 * xi0 - 1.0;

  param.mean_thickness = param.density * param.island_volume;
  param.shape_ratio = 2.0 * r / ((1.0 + t) * r_perp);
  param.truncation_height = t * r_perp;

  if (!(std::fabs(t) <= 1.0)) fatal({"ERROR : abs(Truncation ration) too big "});

  if (t < 0.0) {
    param.truncated_above = false;
    param.truncation = std::fabs(t);
  } else {
    param.truncated_above = true;
  }
  param.radius_perp2 = r_perp;
}

void initialize(run_arrays& arrays, param_type& param) {
  const rt::Text<43> stars = std::string(43, '*');
  rt::list_write({stars});
  rt::list_write({"               VARDOLIN"});
  rt::list_write({" Optics calculations for supported islands"});
  rt::list_write({"             January 1999"});
  rt::list_write({stars});

  set_defaults(param);

  const int m = param.Mpole_order;
  const int ne = param.n_energy;
  const bool island = param.geometry == "island";
  const bool dipole = param.geometry == "Yamaguchi" || param.geometry == "coated";

  // The whole run must fit in memory, the work arrays of its steps included.
  // Sizes are worked out in double precision before any bound is formed, so
  // that an absurd order or energy count ends as exhausted memory and never
  // overflows.
  vardolin_detail::check_size<char>(vardolin_detail::run_bytes(param), "the arrays of the run");

  if (island) {
    vardolin_detail::create(arrays.Mpole_matrix, {{{1, 2 * m}, {1, 2 * m}, {0, 1}}}, "the array Mpole_matrix");
    vardolin_detail::create(arrays.Mpole_coef, {{{1, 2 * m}, {0, 1}}}, "the array Mpole_coef");
    vardolin_detail::create(arrays.int_X, {{{0, m}, {0, m}, {0, 1}}}, "the array int_X");
    vardolin_detail::create(arrays.int_Z, {{{0, m}, {0, 1}}}, "the array int_Z");
    vardolin_detail::create(arrays.norm_ll, {{{0, m}, {0, m}, {0, 1}}}, "the array norm_ll");
    vardolin_detail::create(arrays.island_response, {{{1, 2}, {0, 1}, {1, ne}}}, "the array island_response");
    vardolin_detail::create(arrays.quad_amp, {{{1, 3}, {1, ne}}}, "the array quad_amp");
    vardolin_detail::create(arrays.surf_coef, {{{1, ne}}}, "the array surf_coef");
    vardolin_detail::create(arrays.spectrum, {{{1, ne}}}, "the array spectrum");
    set_normalisation(arrays.norm_ll, param);
  } else if (dipole) {
    vardolin_detail::create(arrays.island_response, {{{1, 2}, {1, 2}, {1, ne}}}, "the array island_response");
    vardolin_detail::create(arrays.surf_coef, {{{1, ne}}}, "the array surf_coef");
    vardolin_detail::create(arrays.spectrum, {{{1, ne}}}, "the array spectrum");
  } else {
    rt::list_write({" Error in initialize for param%geometry !! "});
  }

  setup_materials(param);
}

void set_normalisation(rt::FArray<double, 3>& norm_ll, const param_type& param) {
  const int m = param.Mpole_order;
  norm_ll.fill(0.0);
  for (int l = 0; l <= m; ++l)
    for (int lp = 0; lp <= m; ++lp)
      norm_ll(l, lp, 0) = 0.5 * std::sqrt((2.0 * l + 1.0) * (2.0 * lp + 1.0));
  for (int l = 1; l <= m; ++l)
    for (int lp = 1; lp <= m; ++lp) {
      const double dl = l, dlp = lp;
      norm_ll(l, lp, 1) = 0.5 * std::sqrt((2.0 * dl + 1.0) * (2.0 * dlp + 1.0) /
                                          (dl * (dl + 1.0) * dlp * (dlp + 1.0)));
    }
}

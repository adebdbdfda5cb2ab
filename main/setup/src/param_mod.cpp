// Parameters of a run: defaults, the parameter file "Vardolin.inc", the
// derived island geometry; the normalisation table of the Legendre products.
#include <cmath>
#include <string>

#include "param_checks.h"
#include "setup/setup.h"

namespace vardolin::setup {

namespace {

constexpr double pi = 3.141592653589793;
const char* const param_file = "Vardolin.inc";

// A fatal error of the parameters: its message, laid out as one free-format
// write, then a pause and the stop (the error that the run loop's handler
// prints).
[[noreturn]] void fatal(rt::Items message) {
  throw rt::fatal_error::pause_and_stop(rt::list_format(message));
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
  set_default_values(param);
  Read_Param(param);
  // Values that no run can compute with stop the program here, before the
  // geometry is derived from them.
  detail::refuse_unusable_values(param);
  parse_modes(param);
  derive_geometry(param);
}

void Read_Param(param_type& param) {
  if (!rt::file_exists(param_file)) {
    // A missing file is a fatal error of the parameters; a directory of that
    // name is the I/O diagnostic of the opening below.
    fatal({"Error in Read_Param ! File Vardoline.inc non existing"});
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
    detail::note_value_line(counter, lines.count());
    if (is_name(counter))
      detail::refuse_control_characters(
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

  if (param.mode.interaction == Interaction::none) {
    param.density = param.coverage / (pi * r2);
    param.lattice_constant = 1.0 / std::sqrt(param.density);
  }

  const double a = param.lattice_constant;
  switch (param.mode.network) {
    case Network::square:
      param.density = 1.0 / (a * a);
      break;
    case Network::hexagonal:
      param.density = 1.0 / (a * a * std::sqrt(3.0) * 0.5);
      break;
    case Network::MFT:
    case Network::RPT:
      param.density = param.coverage / (pi * r2);
      param.lattice_constant = 1.0 / std::sqrt(param.density);
      break;
  }

  if (!(param.lattice_constant >= 2.0 * r)) {
    rt::list_write({"Error in the input : Clusters Overlapping !"});
    rt::pause();
  }

  param.coverage = pi * r2 * param.density;

  if (r_perp == r_par) {
    const rt::Text<41> dashes = std::string(41, '-');
    throw rt::fatal_error::pause_and_stop(rt::list_format({dashes}) +
                                          rt::list_format({rt::Text<41>("              WARNING")}) +
                                          rt::list_format({rt::Text<41>(" The case of a sphere is impossible to")}) +
                                          rt::list_format({rt::Text<41>(" handle by the spheroidal model")}) +
                                          rt::list_format({rt::Text<41>(" Use the KORVAL program insted")}) +
                                          rt::list_format({dashes}));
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

  // The centre below the plane (t < 0) or on or above it; the truncation
  // ratio itself stays as read.
  param.truncated_above = !(t < 0.0);
  param.abs_truncation = t < 0.0 ? std::fabs(t) : t;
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

}  // namespace vardolin::setup

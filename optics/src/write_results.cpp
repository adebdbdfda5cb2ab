// The end of a run: summary of the calculated parameters on the screen, the
// results file (header of parameters, extremes, one row per photon energy),
// the name of the computed quantity, then the comparison with a measured
// spectrum or the plot of the computed one.
#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "optics_internal.h"
#include "rt/runtime.h"

namespace vardolin::optics {

namespace {

// Kept between calls; every call computes them again before use.
double spectrum_max = 0, spectrum_min = 0;
int i_max = 1, i_min = 1;
double wavelength = 0;
rt::Text<40> quantity_name;

// The names of the quantities, in the order of Quantity: R, T, A, DR, DT.
constexpr const char* quantity_names[] = {"Coefficient of reflection", "Coefficient of transmision",
                                          "Coefficient of absorption", "Differential Reflectivity",
                                          "Differential Transmittance"};
static_assert(std::size(quantity_names) == static_cast<std::size_t>(Quantity::DT) + 1);

// One parameter line of the header: the 30-character label, its line left
// open, then a free-format write of the value that ends it.
void header_line(rt::Unit& u, std::string_view label, rt::Item value) {
  rt::fmt_write(u, "(a)", {label}, false);
  rt::list_write(u, {value});
}

// One extremes line of the header: the label, its line left open, then a
// free-format write of the energy, "   value = " and the value, which ends
// the line; a note, when there is one, follows the value on the same line.
void extremes_line(rt::Unit& u, std::string_view label, double energy, double value,
                   const std::string& note) {
  rt::fmt_write(u, "(a)", {label}, false);
  if (note.empty()) {
    rt::list_write(u, {energy, "   value = ", value});
    return;
  }
  std::string text = rt::list_format({energy, "   value = ", value});
  text.pop_back();  // its line end: the note comes first
  rt::fmt_write(u, "(a)", {text + note});
}

}  // namespace

void write2screen2file(const rt::FArray<double, 1>& spectrum, const param_type& param) {
  const int nE = param.n_energy;

  // Extremes over the finite values, first index of each; values that are
  // not a number or infinite are counted and skipped.
  std::vector<int> non_finite;
  spectrum_max = spectrum(1);
  spectrum_min = spectrum(1);
  i_max = 1;
  i_min = 1;
  bool any_finite = false;
  for (int i = 1; i <= nE; ++i) {
    if (!std::isfinite(spectrum(i))) {
      non_finite.push_back(i);
    } else if (!any_finite) {
      any_finite = true;
      spectrum_max = spectrum_min = spectrum(i);
      i_max = i_min = i;
    } else {
      if (spectrum(i) > spectrum_max) {
        spectrum_max = spectrum(i);
        i_max = i;
      }
      if (spectrum(i) < spectrum_min) {
        spectrum_min = spectrum(i);
        i_min = i;
      }
    }
  }

  // A spectrum with values that are not numbers: one warning, and a note at
  // the end of the extremes lines (none when every value is finite).
  std::string skipped;
  if (!non_finite.empty()) {
    const std::size_t n = non_finite.size();
    warning_box("write2screen2file",
                {" " + std::to_string(n) + " of the " + std::to_string(nE) +
                     (n == 1 ? " values of the spectrum is" : " values of the spectrum are") +
                     " nan or infinite:",
                 any_finite ? " they are written as they are, and the extremes skip them."
                            : " they are written as they are; no value is finite.",
                 energies_line(" Nan or infinite at", non_finite, param)});
    skipped = any_finite ? "   (nan or infinite values skipped: " + std::to_string(n) + ")"
                         : "   (no finite value)";
  }

  // Screen summary.
  const std::string rule(52, '-');
  rt::list_write({});
  rt::list_write({rule});
  rt::list_write({"----------- Calculated parameters ------------------"});
  rt::list_write({rule});
  rt::list_write({});
  if (param.mode.out == Quantity::DR || param.mode.out == Quantity::DT) {
    rt::fmt_write("(a,f8.4,a,f10.4,a)",
                  {" Max  at :   E = ", param.energy(i_max), "   value = ", spectrum_max, skipped});
    rt::fmt_write("(a,f8.4,a,f10.4,a)",
                  {" Min  at :   E = ", param.energy(i_min), "   value = ", spectrum_min, skipped});
  }
  rt::list_write({});
  rt::fmt_write("(a,f8.4)", {" Shape ratio               : ", param.shape_ratio});
  rt::fmt_write("(a,f8.4)", {" Mean film thickness (nm)  : ", param.mean_thickness});
  rt::list_write({});

  // Results file.
  const std::string name = param.result_file.trimmed() + ".dat";
  rt::Unit& u = rt::open_out(name);
  rt::fmt_write(u, "(a)", {"# HEADER "});
  header_line(u, "# Type of model             : ", param.geometry);
  header_line(u, "# Calculation of            : ", param.out);
  header_line(u, "# Energy min                : ", param.energy_min);
  header_line(u, "# Energy max                : ", param.energy_max);
  header_line(u, "# Incident angle (rad)      : ", param.angle);
  header_line(u, "# Polarisation              : ", param.polarization);
  header_line(u, "# Film material             : ", param.island_material);
  header_line(u, "# Coating material          : ", param.coating_material);
  header_line(u, "# Coating layer thichkness  : ", param.coating_thickness);
  header_line(u, "# Geometry                  : ", param.island_type);
  header_line(u, "# Substrate material        : ", param.substrate_material);
  header_line(u, "# Fresnel formulae          : ", param.fresnel);
  header_line(u, "# Finite size effects       : ", param.mean_free_path);
  header_line(u, "# Surface effects           : ", param.surface_effects);
  header_line(u, "# Interactions              : ", param.interaction);
  header_line(u, "# Temperature (K)           : ", param.temperature);
  header_line(u, "# Parallel radius (nm)      : ", param.radius_par);
  header_line(u, "# Perpendicular radius (nm) : ", param.radius_perp);
  header_line(u, "# Truncation parameter      : ", param.abs_truncation);
  header_line(u, "# Flattening parameter(xi0) : ", param.xi0);
  header_line(u, "# Foci distance (nm)        : ", param.foci_distance);
  header_line(u, "# Coverage                  : ", param.coverage);
  header_line(u, "# Network                   : ", param.network);
  header_line(u, "# Lattice constant          : ", param.lattice_constant);
  header_line(u, "# # multipoles              : ", param.Mpole_order);
  header_line(u, "# Shape ratio               : ", param.shape_ratio);
  header_line(u, "# Density                   : ", param.density);
  header_line(u, "# Mean thickness (nm)       : ", param.mean_thickness);

  extremes_line(u, "# Max  at :   E = ", param.energy(i_max), spectrum_max, skipped);
  extremes_line(u, "# Min  at :   E = ", param.energy(i_min), spectrum_min, skipped);
  rt::fmt_write(u, "(a)", {"#"});
  rt::fmt_write(u, "(a)", {"# FORMAT:  Energy (eV)         Value          Wavelength (nm)"});
  rt::fmt_write(u, "(a)", {"#"});

  for (int i = 1; i <= nE; ++i) {
    wavelength = param.hbar * 2.0 * std::numbers::pi * param.c_light / param.energy(i);
    rt::fmt_write(u, "(3E20.8)", {param.energy(i), spectrum(i), wavelength});
  }
  rt::close_out(name);

  // Name of the computed quantity, the title of the plot.
  quantity_name = quantity_names[static_cast<std::size_t>(param.mode.out)];

  if (param.compare_exp) {
    compare_with_experiment(spectrum, param, quantity_name.view());
  } else {
    std::vector<float> x(static_cast<std::size_t>(nE)), y(static_cast<std::size_t>(nE));
    for (int i = 1; i <= nE; ++i) {
      x[static_cast<std::size_t>(i - 1)] = static_cast<float>(param.energy(i));
      y[static_cast<std::size_t>(i - 1)] = static_cast<float>(spectrum(i));
    }
    plot_spectrum(x.data(), y.data(), nullptr, nE, "Energy(eV)", param.out.view(),
                  quantity_name.view());
  }
}

}  // namespace vardolin::optics

// Finite-size correction of a metal's dielectric function: the bulk Drude
// term is taken out and a Drude term with a size-dependent damping put in.
#include <algorithm>
#include <string>

#include "setup/setup.h"

namespace vardolin::setup {

void dielectric_func_corrections(rt::FArray<cplx, 1>& eps, const rt::Text<10>& material,
                                 const rt::Text<200>& dir, const param_type& param) {
  const rt::Text<200> name = dir.trimmed() + "/Finite_Size/" + material.trimmed() + ".dat";
  const std::string path = name.trimmed();
  if (!rt::file_exists(path)) {
    rt::list_write({"ERROR (dielectric_func_corrections) : File = ", name, " non existing"});
    rt::pause();
    return;
  }

  // Drude values: plasma energy (eV), bulk damping (eV), Fermi-velocity term
  // (eV nm), surface term (eV^2 nm), plasma-energy change per kelvin (eV/K).
  double wp = 0.0, g_bulk = 0.0, vf = 0.0, s = 0.0, dwp = 0.0;
  {
    rt::InFile file(path);
    rt::list_read_or_fail(file, {wp});
    rt::list_read_or_fail(file, {g_bulk});
    rt::list_read_or_fail(file, {vf});
    rt::list_read_or_fail(file, {s});
    rt::list_read_or_fail(file, {dwp});
    file.close();
  }
  double a = 0.8;

  // Effective size: the island's height, or for a prolate island the
  // smaller of its height and its parallel radius.
  const double height = param.truncation_height + param.radius_perp;
  const std::string shape = param.island_type.trimmed();
  const double r_eff = shape == "prolate" ? std::min(param.radius_par, height) : height;

  wp = wp + (param.temperature - 300.0) * dwp;

  double g_eff = g_bulk;  // kept when a reply leaves it unchanged
  double p = 1.0;         // fraction of the imaginary part kept by "manual"
  const Correction mode = param.mode.mean_free_path;
  switch (mode) {
    case Correction::finite_size:
      g_eff = 0.8 * vf / r_eff + g_bulk;
      break;
    case Correction::A_parameter:
      rt::fmt_write("(a)", {" Enter the A-parameter : "});
      rt::list_read_or_fail(rt::in(), {a});
      g_eff = a * vf / r_eff + g_bulk;
      break;
    case Correction::manual:
      rt::fmt_write("(a)", {" Enter the percentage of bulk absorption : "});
      rt::list_read_or_fail(rt::in(), {p});
      rt::list_write({});
      g_eff = 0.8 * vf / r_eff + g_bulk;
      break;
    case Correction::s_only:
    case Correction::tau:
      rt::fmt_write("(a,f6.2,a)", {" Enter the inverse of relaxation time (eV-1) (bulk= ", g_bulk, ")  : "});
      rt::list_read_or_fail(rt::in(), {g_eff});
      break;
    case Correction::none:
      // No correction is chosen: the bulk Drude term is only taken out.
      rt::list_write({"Error in dielectric_func_corrections for param%mean_free_path"});
      break;
  }

  const int lo = eps.lbound(0);
  const int n = std::min(eps.extent(0), param.energy.extent(0));
  for (int k = 0; k < n; ++k) {
    const double w = param.energy(param.energy.lbound(0) + k);
    const double wp2 = wp * wp;
    const cplx corr = param.surface_effects ? wp2 / cplx(w * w + s / r_eff, g_eff * w)
                                            : wp2 / cplx(w * w, g_eff * w);
    const cplx bulk = wp2 / cplx(w * w, g_bulk * w);
    cplx e = eps(lo + k) + bulk;
    switch (mode) {
      case Correction::finite_size:
      case Correction::A_parameter:
      case Correction::tau:
        e -= corr;
        break;
      case Correction::s_only:
        e = cplx(e.real() - corr.real(), -corr.imag());
        break;
      case Correction::manual:
        e = cplx(e.real() - corr.real(), (e.imag() - corr.imag()) * p);
        break;
      case Correction::none:
        break;
    }
    eps(lo + k) = e;
  }
}

}  // namespace vardolin::setup

// Potential maps around an island at one photon energy: the dialogue for
// the plane cut, the 50 x 50 grid on it, the two map files "potreal.dat"
// and "potaimag.dat", the map display and the island outline in the cut.
#include <algorithm>
#include <cmath>
#include <vector>

#include "optics/optics.h"
#include "potential/potential.h"
#include "potential_mod.h"
#include "rt/runtime.h"

namespace vardolin::potential {

void Potential_Oblate(const rt::FArray<cplx, 2>& Mpole_coef, const rt::FArray<int_X_type, 3>& int_X,
                      const rt::FArray<int_Z_type, 2>& int_Z, int i_energy, const param_type& param);
void Potential_Prolate(const rt::FArray<cplx, 2>& Mpole_coef,
                       const rt::FArray<int_X_type, 3>& int_X,
                       const rt::FArray<int_Z_type, 2>& int_Z, int i_energy, const param_type& param);

namespace {

using namespace detail;

constexpr int n_grid = 50;
constexpr int n_outline = 500;
const char* const real_file = "potreal.dat";
const char* const imag_file = "potaimag.dat";

// The answers of the dialogue, kept from one map to the next.
rt::Text<1> cut_plane;
double cut_value = 0.0;
bool real_part = false;

// One free-format read of the answer of a prompt. An answer that cannot be
// converted asks again; end of input ends the program with the diagnostic.
template <class T>
void ask(const char* prompt, T& answer) {
  for (;;) {
    rt::fmt_write("(a)", {prompt});
    const rt::ReadStatus s = rt::list_read(rt::in(), {answer});
    if (s == rt::ReadStatus::Ok) return;
    if (s == rt::ReadStatus::End) rt::io_failure(s, "READ", rt::in().name());
  }
}

void dialogue(const param_type& param) {
  for (;;) {
    ask("  Enter the plane of cut (x-y-z) : ", cut_plane);
    if (cut_plane == "x" || cut_plane == "y" || cut_plane == "z") break;
    rt::list_write({" Error in the choice of plane-cut ! "});
  }
  // Half-extent of the grid along the axis normal to the plane.
  const double limit = cut_plane == "z" ? 2.0 : 2.0 * param.radius_par / param.radius_perp;
  for (;;) {
    ask("  Enter the value of cut : ", cut_value);
    if (std::abs(cut_value) <= limit) break;
    rt::list_write({" Error in the choice of cut-value (out of the grid) !"});
  }
  ask("  Real(T) or Imaginary(F) part : ", real_part);
}

void write_both(std::string_view format, rt::Items items) {
  rt::fmt_write(rt::open_out(real_file), format, items);
  rt::fmt_write(rt::open_out(imag_file), format, items);
}

void potential_map(Shape shape, const rt::FArray<cplx, 2>& Mpole_coef,
                   const rt::FArray<int_X_type, 3>& int_X, const rt::FArray<int_Z_type, 2>& int_Z,
                   int i_energy, const param_type& param) {
  const bool oblate = shape == Shape::oblate;

  // The plane of cut first: an answer that ends the run leaves the map
  // files of an earlier run as they were, not cut to their first line.
  dialogue(param);

  rt::Unit& fre = rt::open_out(real_file);
  rt::fmt_write(fre, "(3a25)", {"x1", "x2", "potential"});
  rt::Unit& fim = rt::open_out(imag_file);
  rt::fmt_write(fim, "(3a25)", {"x1", "x2", "potential"});

  const double fa = param.foci_distance / param.radius_perp;
  const double zs = z_interface(shape, param);
  const double t = param.abs_truncation;
  const double x0 = param.xi0;
  // Grid ratio: the in-plane extent along x and y is 2 radius_par/radius_perp.
  const double r = param.radius_par / param.radius_perp;     // oblate
  const double rp = param.radius_perp / param.radius_par;    // prolate

  const potential_field field(shape, Mpole_coef, int_X, int_Z, i_energy, param);

  std::vector<double> grid_u(n_grid), grid_v(n_grid);
  Linear_Grid(grid_u.data(), -2.0, 4.0 / 49.0, n_grid);
  Linear_Grid(grid_v.data(), -2.0, 4.0 / 49.0, n_grid);
  const auto scale = [&](std::vector<double>& g) {
    for (double& v : g) {
      if (oblate)
        v *= r;
      else
        v /= rp;
    }
  };
  const char plane = cut_plane[0];
  scale(grid_u);
  if (plane == 'z') scale(grid_v);

  // Spheroidal coordinates of every point, i outer and j inner.
  const double c = cut_value;
  std::vector<point_coord> pts(static_cast<std::size_t>(n_grid * n_grid));
  for (int i = 0; i < n_grid; ++i) {
    for (int j = 0; j < n_grid; ++j) {
      const double u = grid_u[i], v = grid_v[j];
      double x = 0, y = 0, z = 0;
      if (plane == 'x') {
        x = c, y = u, z = v;
      } else if (plane == 'y') {
        x = u, y = c, z = v;
      } else {
        x = u, y = v, z = c;
      }
      pts[static_cast<std::size_t>(n_grid * i + j)] = grid_point(shape, fa, zs, x, y, z);
    }
  }

  // Written orientation: for "x" and "y" the second coordinate is -z, so
  // that the island stands above the substrate line.
  if (oblate) {
    if (plane == 'x')
      for (double& u : grid_u) u = -u;
    for (double& v : grid_v) v = -v;
  } else if (plane != 'z') {
    for (double& v : grid_v) v = -v;
  }

  std::vector<float> pot_map(static_cast<std::size_t>(n_grid * n_grid));
  for (int k = 1; k <= n_grid * n_grid; ++k) {
    const int i = (k - 1) / n_grid + 1;
    const int j = k - n_grid * (i - 1);
    const cplx V = field.value(pts[static_cast<std::size_t>(k - 1)]);
    const float vre = static_cast<float>(V.real()), vim = static_cast<float>(V.imag());
    // pot_map(51 - j, i), first index the row.
    const std::size_t cell = static_cast<std::size_t>((n_grid - j) + n_grid * (i - 1));
    if (oblate) pot_map[cell] = real_part ? vre : vim;
    const double x1 = grid_u[i - 1], x2 = grid_v[j - 1];
    rt::fmt_write(fre, "(3f25.5)", {x1, x2, static_cast<double>(vre)});
    rt::fmt_write(fim, "(3f25.5)", {x1, x2, static_cast<double>(vim)});
    if (!oblate) pot_map[cell] = real_part ? vre : vim;
  }

  // Outline of the substrate plane and of the island in the cut; the files
  // are complete and closed before the map is shown, whatever is answered
  // at the device prompt.
  write_both("(2a12)", {"xc", "yc"});
  const double s0 = oblate ? x0 * x0 + 1.0 : x0 * x0 - 1.0;
  std::vector<double> w(n_outline);
  if (plane == 'x' || plane == 'y') {
    if (oblate) {
      Linear_Grid(w.data(), -2.0, 4.0 / 499.0, n_outline);
      for (double& v : w) v *= r;
    } else {
      Linear_Grid(w.data(), -2.0 / rp, (4.0 / 499.0) / rp, n_outline);
    }
    for (int n = 0; n < n_outline; ++n) write_both("(2f12.5)", {w[n], -t});
    if (std::abs(c) <= fa * std::sqrt(s0)) {
      const double s = std::sqrt(1.0 - (c * c / (fa * fa)) / s0);
      const double h = (s + std::min(s, t)) * (1.0 / 499.0);
      Linear_Grid(w.data(), -s, h, n_outline);
      std::vector<double> W(n_outline), Z(n_outline);
      for (int n = 0; n < n_outline; ++n) {
        W[n] = std::sqrt(std::abs(fa * fa * s0 * (1.0 - w[n] * w[n]) - c * c));
        Z[n] = fa * x0 * w[n];
      }
      for (int n = n_outline - 1; n >= 0; --n) write_both("(2f12.5)", {W[n], -Z[n]});
      for (int n = 0; n < n_outline; ++n) write_both("(2f12.5)", {-W[n], -Z[n]});
    }
  } else if (-1.0 <= c && c <= t) {
    // Angular step: the double nearest 2 pi / 499 (2.0 * pi / 499.0 in double
    // arithmetic lands one unit in the last place below it).
    constexpr double two_pi_499 = 0.012591553721802779;
    Linear_Grid(w.data(), 0.0, two_pi_499, n_outline);
    const double q = c / (x0 * fa);
    const double rho = fa * std::sqrt(s0 * (1.0 - q * q));
    for (int n = 0; n < n_outline; ++n)
      write_both("(2f12.5)", {rho * std::cos(w[n]), rho * std::sin(w[n])});
  }

  rt::close_out(real_file);
  rt::close_out(imag_file);

  optics::Contour(pot_map.data(), n_grid, n_grid, "Potential", 2);
}

}  // namespace

void Get_Potential(const rt::FArray<cplx, 2>& Mpole_coef, const rt::FArray<int_X_type, 3>& int_X,
                   const rt::FArray<int_Z_type, 2>& int_Z, int i_energy, const param_type& param) {
  if (!param.truncated_above) {
    rt::list_write({" The below case for the potential is not supported yet !"});
    return;
  }
  if (param.Mpole_order < 1) {
    // The inside constant needs the multipoles of order 1.
    rt::list_write({" The potential map needs param%Mpole_order of 1 or more !"});
    return;
  }
  const std::string shape = param.island_type.trimmed();
  if (shape == "oblate")
    Potential_Oblate(Mpole_coef, int_X, int_Z, i_energy, param);
  else if (shape == "prolate")
    Potential_Prolate(Mpole_coef, int_X, int_Z, i_energy, param);
}

void Potential_Oblate(const rt::FArray<cplx, 2>& Mpole_coef, const rt::FArray<int_X_type, 3>& int_X,
                      const rt::FArray<int_Z_type, 2>& int_Z, int i_energy, const param_type& param) {
  potential_map(Shape::oblate, Mpole_coef, int_X, int_Z, i_energy, param);
}

void Potential_Prolate(const rt::FArray<cplx, 2>& Mpole_coef,
                       const rt::FArray<int_X_type, 3>& int_X,
                       const rt::FArray<int_Z_type, 2>& int_Z, int i_energy, const param_type& param) {
  potential_map(Shape::prolate, Mpole_coef, int_X, int_Z, i_energy, param);
}

}  // namespace vardolin::potential

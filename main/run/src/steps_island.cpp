// The island model of one run: truncation integrals once, then at every photon
// energy the multipole systems of both azimuthal orders, their solves, the
// leading amplitudes kept for the polarizabilities, the optional multipole
// table and, at the chosen energy, the potential map; finally the surface
// coefficients of the film.
#include <string>

#include "model/model.h"
#include "optics/optics.h"
#include "potential/potential.h"
#include "run/steps.h"

namespace vardolin::run {

using model::Get_Int_XZ;
using model::linsolver;
using model::Set_Multipole_System;
using optics::surf_const_coef_island;
using potential::Get_Potential;

namespace {

// Groups of (real, imaginary) amplitude pairs on one line of the table.
constexpr int kGroupsPerLine = 71;

}  // namespace

void write_multipole_record(const param_type& param, const rt::FArray<cplx, 2>& Mpole_coef,
                            int i_energy) {
  rt::Unit& unit = rt::open_out("Multipole_Strenght.dat");
  const int M = param.Mpole_order;
  auto number = [](double v) {
    std::string s = rt::fmt_format("(f10.5)", {v});
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  };
  std::string line = number(param.energy(i_energy));
  int groups = 0;
  for (int j = 1; j <= M; ++j) {
    for (int m = 0; m <= 1; ++m) {
      if (groups == kGroupsPerLine) {
        rt::fmt_write(unit, "(a)", {line});
        line.clear();
        groups = 0;
      }
      if (groups == 0)
        line += line.empty() ? "" : std::string(8, ' ');
      else
        line += std::string(5, ' ');
      line += number(Mpole_coef(j, m).real());
      line += number(Mpole_coef(j, m).imag());
      ++groups;
    }
  }
  rt::fmt_write(unit, "(a)", {line});
}

void run_island_model(run_arrays& arrays, const param_type& param, int i_pot) {
  const int M = param.Mpole_order;
  // The multipole expansion needs at least the dipole order.
  if (M < 1)
    throw rt::fatal_error::pause_and_stop(
        rt::list_format({"Error in vardolin : param%Mpole_order < 1 for the island model !"}));

  rt::list_write({});
  rt::list_write({" Setting up all the integrals ! Wait..."});
  Get_Int_XZ(arrays.int_X, arrays.int_Z, param);
  rt::list_write({" Evaluating the polarizabilites ! Wait..."});

  const std::string shape = param.island_type.trimmed();
  for (int i_energy = 1; i_energy <= param.n_energy; ++i_energy) {
    rt::fmt_write("(a,f8.3)", {"   Energy (eV) : ", param.energy(i_energy)});
    if (shape == "oblate" || shape == "prolate")
      Set_Multipole_System(arrays.Mpole_matrix, arrays.Mpole_coef, i_energy, param, arrays.int_X,
                           arrays.int_Z, arrays.norm_ll);
    for (int i_pol = 0; i_pol <= 1; ++i_pol)
      linsolver(&arrays.Mpole_matrix(1, 1, i_pol), &arrays.Mpole_coef(1, i_pol), 2 * M,
                param.solver_tol);
    for (int m = 0; m <= 1; ++m)
      for (int l = 1; l <= 2; ++l) arrays.island_response(l, m, i_energy) = arrays.Mpole_coef(l, m);
    if (param.write_multipoles) write_multipole_record(param, arrays.Mpole_coef, i_energy);
    if (i_energy == i_pot && param.mode.bound != Bound::none) {
      if (param.mode.bound == Bound::Pot) {
        rt::list_write({" Calculating the potential ! Wait..."});
        rt::fmt_write("(a,f5.3,a)", {"  Potential at : ", param.energy(i_energy), " eV"});
        Get_Potential(arrays.Mpole_coef, arrays.int_X, arrays.int_Z, i_energy, param);
      } else {
        rt::list_write({"Error in the choice of param%bound ! (", param.bound, ")"});
      }
    }
  }

  arrays.Mpole_matrix.deallocate();
  arrays.Mpole_coef.deallocate();
  arrays.int_X.deallocate();
  arrays.int_Z.deallocate();
  arrays.norm_ll.deallocate();

  surf_const_coef_island(arrays.surf_coef, arrays.island_response, arrays.quad_amp, param);

  arrays.island_response.deallocate();
  arrays.quad_amp.deallocate();
}

}  // namespace vardolin::run

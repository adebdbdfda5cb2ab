// Islands, multipole solutions and in-process runs for the potential-map
// tests.
#pragma once
#include <cmath>
#include <functional>
#include <string>

#include "e2e.h"
#include "in_process.h"
#include "island_record.h"
#include "model/model.h"
#include "record/param.h"

using vardolin::record::cplx;
using vardolin::record::int_X_type;
using vardolin::record::int_Z_type;
using vardolin::record::Integration;
using vardolin::record::param_type;
using vardolin::record::set_mode;
using vardolin::model::Get_Int_XZ;
using vardolin::model::linsolver;
using vardolin::model::Set_Multipole_System;

namespace potfix {

// A one-energy island record (3 eV) as a run derives it from the two radii
// and the truncation ratio, with the island and substrate dielectric
// constants, the Gauss-Legendre integration and the defaults otherwise.
inline param_type island(double rpar, double rperp, double t, int order, cplx es, cplx ei) {
  param_type p = island_record::island(rpar, rperp, t);
  p.Mpole_order = order;
  set_mode(p, Integration::gauleg);
  island_record::set_grid(p, {3.0}, ei, es);
  return p;
}

// The tables and the solved multipole amplitudes of one island.
struct solution {
  rt::FArray<cplx, 2> Mpole_coef;
  rt::FArray<int_X_type, 3> int_X;
  rt::FArray<int_Z_type, 2> int_Z;
};

// Only the tables; the amplitudes all zero.
inline solution tables_only(const param_type& p) {
  const int M = p.Mpole_order;
  solution s;
  s.Mpole_coef.allocate({{{1, 2 * M}, {0, 1}}});
  s.int_X.allocate({{{0, M}, {0, M}, {0, 1}}});
  s.int_Z.allocate({{{0, M}, {0, 1}}});
  Get_Int_XZ(s.int_X, s.int_Z, p);
  return s;
}

// Tables, multipole systems of both azimuthal orders and their solutions.
// The solver logs into the working directory.
inline solution solved(const param_type& p) {
  const int M = p.Mpole_order;
  solution s = tables_only(p);
  rt::FArray<double, 3> norm_ll({{{0, M}, {0, M}, {0, 1}}});
  for (int l = 0; l <= M; ++l)
    for (int lp = 0; lp <= M; ++lp) {
      norm_ll(l, lp, 0) = 0.5 * std::sqrt((2.0 * l + 1) * (2.0 * lp + 1));
      if (l > 0 && lp > 0)
        norm_ll(l, lp, 1) =
            0.5 * std::sqrt((2.0 * l + 1) * (2.0 * lp + 1) / (l * (l + 1.0) * lp * (lp + 1.0)));
    }
  rt::FArray<cplx, 3> matrix({{{1, 2 * M}, {1, 2 * M}, {0, 1}}});
  Set_Multipole_System(matrix, s.Mpole_coef, 1, p, s.int_X, s.int_Z, norm_ll);
  for (int m = 0; m <= 1; ++m)
    linsolver(&matrix(1, 1, m), &s.Mpole_coef(1, m), 2 * M, p.solver_tol);
  return s;
}

// Calls `body` in the working directory `dir` with `input` on standard
// input and no X display; every output connection is closed afterwards.
inline in_process::Outcome call_in(const e2e::fs::path& dir, const std::string& input,
                                   const std::function<void()>& body) {
  const in_process::WorkingDir cwd(dir);
  const in_process::NoDisplay no_display;
  return in_process::call(body, input);
}

}  // namespace potfix

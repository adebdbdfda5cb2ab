// Timing of the multipole step: the build and the two solves of one photon
// energy at M = 5, 20 and 40, and a whole island-model energy loop of 300
// energies at M = 20 (progress lines and logs included, written into a
// scratch directory; standard output goes to a file there).
//
// Tables come from Get_Int_XZ ("gauleg") for a truncated oblate silver-like
// island on a dielectric substrate; when the tables come back empty, smooth
// stand-in tables of the same size are used and the output says so.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "island_record.h"
#include "model/model.h"
#include "rt/runtime.h"
#include "run/steps.h"

using vardolin::record::cplx;
using vardolin::record::Integration;
using vardolin::record::param_type;
using vardolin::record::set_mode;
using vardolin::model::Get_Int_XZ;
using vardolin::model::linsolver;
using vardolin::model::Set_Multipole_System;
using vardolin::run::run_arrays;
using vardolin::run::run_island_model;

namespace {

using clk = std::chrono::steady_clock;

param_type make_param(int M, int nE) {
  param_type p = island_record::island(8.8, 7.0, 0.5);
  p.Mpole_order = M;
  set_mode(p, Integration::gauleg);
  p.n_energy = nE;
  p.energy.allocate({{{1, nE}}});
  p.eps_island.allocate({{{1, nE}}});
  p.eps_substrate.allocate({{{1, nE}}});
  for (int i = 1; i <= nE; ++i) {
    const double E = 1.5 + 3.5 * (i - 1) / std::max(1, nE - 1);
    p.energy(i) = E;
    // Drude metal and a lossless dielectric.
    const cplx w(E, 0.0);
    p.eps_island(i) = 5.0 - 9.0 * 9.0 / (w * (w + cplx(0.0, 0.02)));
    p.eps_substrate(i) = 3.0;
  }
  return p;
}

void allocate(run_arrays& a, int M, int nE) {
  a.Mpole_matrix.allocate({{{1, 2 * M}, {1, 2 * M}, {0, 1}}});
  a.Mpole_coef.allocate({{{1, 2 * M}, {0, 1}}});
  a.int_X.allocate({{{0, M}, {0, M}, {0, 1}}});
  a.int_Z.allocate({{{0, M}, {0, 1}}});
  a.norm_ll.allocate({{{0, M}, {0, M}, {0, 1}}});
  a.island_response.allocate({{{1, 2}, {0, 1}, {1, nE}}});
  a.quad_amp.allocate({{{1, 3}, {1, nE}}});
  a.surf_coef.allocate({{{1, nE}}});
  a.spectrum.allocate({{{1, nE}}});
  for (int l = 0; l <= M; ++l)
    for (int lp = 0; lp <= M; ++lp) {
      a.norm_ll(l, lp, 0) = 0.5 * std::sqrt((2.0 * l + 1) * (2.0 * lp + 1));
      if (l > 0 && lp > 0)
        a.norm_ll(l, lp, 1) =
            0.5 * std::sqrt((2.0 * l + 1) * (2.0 * lp + 1) / (l * (l + 1.0) * lp * (lp + 1.0)));
    }
}

bool stand_in = false;

// Tables from Get_Int_XZ, or smooth stand-ins when it leaves them empty.
void tables(run_arrays& a, const param_type& p) {
  Get_Int_XZ(a.int_X, a.int_Z, p);
  if (a.int_Z(1, 0).p != 0.0) return;
  stand_in = true;
  const int M = p.Mpole_order;
  const double x = p.xi0;
  for (int m = 0; m <= 1; ++m)
    for (int l = 0; l <= M; ++l) {
      if (m == 1 && l == 0) continue;
      a.int_Z(l, m) = {std::pow(x, l), l * std::pow(x, l - 1), std::pow(x, -l - 1),
                       -(l + 1) * std::pow(x, -l - 2)};
      for (int lp = 0; lp <= M; ++lp) {
        if (m == 1 && lp == 0) continue;
        const double d = (l == lp ? 1.0 : 0.05 / (1 + std::abs(l - lp))) / a.norm_ll(l, lp, m);
        a.int_X(l, lp, m) = {d, 0.1 * d, -0.1 * d, 0.1 * d, 0.05 * d};
      }
    }
}

// Records of the fallback in the solver log (the 20-character ones).
int fallbacks(const char* log) {
  int n = 0;
  if (std::FILE* f = std::fopen(log, "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::string(line).size() == 21) ++n;
    std::fclose(f);
  }
  return n;
}

double seconds(clk::time_point a, clk::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path scratch = fs::temp_directory_path() / ("vardolin-bench-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  fs::current_path(scratch);
  // Program output (progress lines) goes to a file; the figures to stderr.
  const int fd = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, 1);

  for (int M : {5, 20, 40}) {
    param_type p = make_param(M, 1);
    run_arrays a;
    allocate(a, M, 1);
    tables(a, p);
    const int reps = M == 5 ? 20000 : (M == 20 ? 2000 : 300);
    // Build once per repetition, then both solves on fresh copies.
    rt::FArray<cplx, 3> mat;
    rt::FArray<cplx, 2> rhs;
    double t_build = 0, t_solve = 0;
    for (int r = 0; r < reps; ++r) {
      const auto t0 = clk::now();
      Set_Multipole_System(a.Mpole_matrix, a.Mpole_coef, 1, p, a.int_X, a.int_Z, a.norm_ll);
      const auto t1 = clk::now();
      for (int m = 0; m <= 1; ++m)
        linsolver(&a.Mpole_matrix(1, 1, m), &a.Mpole_coef(1, m), 2 * M, p.solver_tol);
      const auto t2 = clk::now();
      t_build += seconds(t0, t1);
      t_solve += seconds(t1, t2);
    }
    rt::close_out("error_lin.dat");
    std::fprintf(stderr,
                 "M = %2d: build %9.2f us, two solves %9.2f us per energy (%d repetitions, %d of "
                 "%d solves by the multiple-precision fallback)\n",
                 M, 1e6 * t_build / reps, 1e6 * t_solve / reps, reps, fallbacks("error_lin.dat"),
                 2 * reps);
  }

  {
    const int M = 20, nE = 300;
    param_type p = make_param(M, nE);
    run_arrays a;
    allocate(a, M, nE);
    const auto t0 = clk::now();
    tables(a, p);
    const auto t1 = clk::now();
    run_island_model(a, p, 1);  // integrals again, then the energy loop
    const auto t2 = clk::now();
    rt::out().flush();
    rt::close_out("error_lin.dat");
    std::fprintf(stderr,
                 "island-model step, M = 20, 300 energies: %.3f s (of which the integrals about "
                 "%.3f s; %d fallbacks)\n",
                 seconds(t1, t2), seconds(t0, t1), fallbacks("error_lin.dat"));
  }
  if (stand_in) std::fprintf(stderr, "(stand-in tables: Get_Int_XZ left them empty)\n");
  rt::close_all();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(scratch);
  return 0;
}

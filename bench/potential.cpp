// Timing of a potential map: the 2500 grid points in spheroidal and
// image-centre coordinates with the complex potential at each, at M = 5, 20
// and 40, and a whole map (dialogue, both files, display on the null device,
// outline) at M = 5 and 20, in a scratch directory with the answers read from
// a file and standard output sent to a file there.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "island_record.h"
#include "model/model.h"
#include "potential/potential.h"
#include "potential_mod.h"

using vardolin::record::cplx;
using vardolin::record::int_X_type;
using vardolin::record::int_Z_type;
using vardolin::record::Integration;
using vardolin::record::param_type;
using vardolin::record::set_mode;
using vardolin::model::Get_Int_XZ;
using vardolin::potential::Get_Potential;
using vardolin::potential::Linear_Grid;

namespace {

using clk = std::chrono::steady_clock;

param_type make_param(int M) {
  param_type p = island_record::island(8.8, 7.0, 0.5);
  p.Mpole_order = M;
  set_mode(p, Integration::gauleg);
  island_record::set_grid(p, {3.0}, cplx(-4.0, 0.3), cplx(3.0, 0.0));
  return p;
}

struct tables {
  rt::FArray<cplx, 2> coef;
  rt::FArray<int_X_type, 3> X;
  rt::FArray<int_Z_type, 2> Z;
};

tables make_tables(const param_type& p) {
  const int M = p.Mpole_order;
  tables t;
  t.coef.allocate({{{1, 2 * M}, {0, 1}}});
  t.X.allocate({{{0, M}, {0, M}, {0, 1}}});
  t.Z.allocate({{{0, M}, {0, 1}}});
  Get_Int_XZ(t.X, t.Z, p);
  // Amplitudes falling with the order, as a solution does.
  for (int m = 0; m <= 1; ++m)
    for (int l = 1; l <= M; ++l) {
      t.coef(l, m) = cplx(0.5, -0.2) / std::pow(3.0, l);
      t.coef(M + l, m) = cplx(-0.3, 0.1) / std::pow(3.0, l);
    }
  return t;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  using namespace vardolin::potential::detail;
  for (int M : {5, 20, 40}) {
    const param_type p = make_param(M);
    const tables t = make_tables(p);
    const int reps = M <= 5 ? 20 : 3;
    double sink = 0;
    const auto t0 = clk::now();
    for (int r = 0; r < reps; ++r) {
      const potential_field field(Shape::oblate, t.coef, t.X, t.Z, 1, p);
      double g[50];
      Linear_Grid(g, -2.0, 4.0 / 49.0, 50);
      for (double u : g)
        for (double v : g) {
          const auto pt = grid_point(Shape::oblate, field.focal_a(), field.z_interface(),
                                     0.3, u * 8.8 / 7.0, v);
          sink += field.value(pt).real();
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(clk::now() - t0).count() / reps;
    std::printf("M = %2d: 2500 points, coordinates and potential: %8.2f ms per map (sum %.3g)\n",
                M, ms, sink);
  }

  std::fflush(stdout);
  const fs::path dir = fs::temp_directory_path() / "vardolin-bench-potential";
  fs::create_directories(dir);
  fs::current_path(dir);
  std::FILE* answers = std::fopen("answers", "w");
  for (int k = 0; k < 2; ++k) std::fputs("x\n0.3\nT\n/null\n", answers);
  std::fclose(answers);
  if (!std::freopen("answers", "r", stdin) || !std::freopen("screen", "w", stdout)) return 1;
  // The first map also pays for the plotting library's start-up.
  for (int M : {5, 20}) {
    param_type p = make_param(M);
    const tables t = make_tables(p);
    const auto t0 = clk::now();
    Get_Potential(t.coef, t.X, t.Z, 1, p);
    const double ms = std::chrono::duration<double, std::milli>(clk::now() - t0).count();
    std::fprintf(stderr, "M = %2d: whole map with both files and the null device: %8.2f ms\n", M,
                 ms);
  }
  return 0;
}

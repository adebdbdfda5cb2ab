// Time of the truncation integrals (Get_Int_XZ) for both routes and both
// island shapes at several multipole orders. Run by hand: bench_integrals
// [repeats]. Also times the adaptive route that evaluates every integrand
// through the single-point functions, for comparison.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "direct_route.h"
#include "island_record.h"
#include "model/model.h"
#include "spheroidal.h"

using vardolin::record::int_X_type;
using vardolin::record::int_Z_type;
using vardolin::record::param_type;
using vardolin::record::parse_modes;
using vardolin::model::Get_Int_XZ;

namespace {

// Island geometry as the parameter derivation gives it, defaults otherwise.
param_type island(double r_par, double r_perp, double t, int M, const char* method) {
  param_type p = island_record::island(r_par, r_perp, t);
  p.Mpole_order = M;
  p.integration = method;
  parse_modes(p);
  return p;
}

double seconds(const std::function<void()>& f, int repeats) {
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::fmin(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::atoi(argv[1]) : 3;
  std::printf("%-8s %-9s %4s %12s\n", "shape", "route", "M", "seconds");
  for (const char* shape : {"oblate", "prolate"}) {
    const bool oblate = shape[0] == 'o';
    for (const char* method : {"quadpack", "gauleg", "direct"}) {
      for (int M : {5, 10, 20, 40}) {
        if (method[0] == 'd' && M > 20) continue;
        // The direct route is the adaptive one evaluated without reuse.
        const char* integration = method[0] == 'd' ? "quadpack" : method;
        param_type p = oblate ? island(8.8, 7.0, 0.99, M, integration) : island(7.0, 8.8, 0.99, M, integration);
        rt::FArray<int_X_type, 3> int_X({{{0, M}, {0, M}, {0, 1}}});
        rt::FArray<int_Z_type, 2> int_Z({{{0, M}, {0, 1}}});
        const double s = seconds(
            [&] {
              if (method[0] != 'd') Get_Int_XZ(int_X, int_Z, p);
              else if (oblate) Int_XZ_quadpack_direct_oblate(int_X, p);
              else Int_XZ_quadpack_direct_prolate(int_X, p);
            },
            repeats);
        std::printf("%-8s %-9s %4d %12.4f\n", shape, method, M, s);
      }
    }
  }
  return 0;
}

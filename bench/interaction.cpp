// Cost of the island-island interaction sums with the run's settings
// (n_lattice = 500, n_gauleg = 250): one square and one hexagonal lattice sum,
// a continuum sum, and the six sums of a quadrupole-interaction run.
// Run by hand: build/bench/bench_interaction
#include <chrono>
#include <string>

#include "interaction_mod.h"
#include "rt/runtime.h"
#include "setup/setup.h"

using vardolin::record::Interaction;
using vardolin::record::param_type;
using vardolin::record::parse_modes;
using vardolin::record::set_default_values;
using vardolin::record::set_mode;
using vardolin::setup::derive_geometry;
using vardolin::optics::hexagonal_lattice_sum;
using vardolin::optics::lattice_sum;
using vardolin::optics::square_lattice_sum;

namespace {

using clock_type = std::chrono::steady_clock;

// Best of `reps` timings of f, in milliseconds; `sink` keeps the result alive.
template <class F>
double best_ms(int reps, F f, double& sink) {
  double best = 1e300;
  for (int r = 0; r < reps; ++r) {
    const auto t0 = clock_type::now();
    sink += f();
    const std::chrono::duration<double, std::milli> dt = clock_type::now() - t0;
    if (dt.count() < best) best = dt.count();
  }
  return best;
}

void report(const char* what, double ms) { rt::fmt_write("(a,f10.3,a)", {what, ms, " ms"}); }

}  // namespace

int main() {
  const int N = 500;
  double sink = 0;
  // 126,750 kernel evaluations.
  report("square_lattice_sum   N=500, x=0,   n=2:",
         best_ms(20, [&] { return square_lattice_sum(0.0, 2, N); }, sink));
  report("square_lattice_sum   N=500, x=0.5, n=4:",
         best_ms(20, [&] { return square_lattice_sum(0.5, 4, N); }, sink));
  // About N^2/4 kernel evaluations for the 3N(N+1) points of N rings.
  report("hexagonal_lattice_sum N=500, x=0.5, n=2:",
         best_ms(20, [&] { return hexagonal_lattice_sum(0.5, 2, N); }, sink));

  // Islands of radii 8.8 and 7 nm cut at half height, 25 nm apart.
  param_type p;
  set_default_values(p);
  p.truncation = 0.5;
  set_mode(p, Interaction::dipole);
  p.lattice_constant = 25.0;
  for (const char* net : {"square", "hexagonal", "MFT"}) {
    p.network = net;
    parse_modes(p);
    p.coverage = 3.141592653589793 * 8.8 * 8.8 / (25.0 * 25.0);
    derive_geometry(p);
    const double ms = best_ms(5, [&] {
      double s = 0;
      for (int n = 2; n <= 4; ++n) s += lattice_sum(0.0, n, p) + lattice_sum(0.5, n, p);
      return s;
    }, sink);
    report(("six lattice_sum calls, " + std::string(net) + ":").c_str(), ms);
  }
  rt::list_write({"checksum", sink});
  return 0;
}

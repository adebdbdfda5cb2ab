// Timing of the multiple-precision fallback of the linear solver, on the
// systems of the shipped default example turned into a square-lattice dipole
// run of 500 energies ("examples/default/Vardolin.inc" with the interaction
// "dipole", 500 energies and the multipole order M):
//   1. the whole program at M = 20 (the real binary on one core, answers from
//      the example, three runs; run under xvfb-run when there is no display,
//      the run ends with the plot);
//   2. one fallback at M = 20, 30 and 40: the systems of both azimuthal
//      orders at 20 energies spread over the grid, each solved by the
//      fallback alone (whether or not the double-precision solve would have
//      accepted it), repeated.
// Everything runs in a scratch directory; the figures go to stderr.
//   bench_fallback [run|single]   (default: both)
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/model.h"
#include "rt/runtime.h"
#include "run/run.h"

using vardolin::record::cplx;
using vardolin::record::param_type;
using vardolin::model::Get_Int_XZ;
using vardolin::model::Set_Multipole_System;
using vardolin::model::ZMlinsolver;
using vardolin::run::initialize;
using vardolin::run::run_arrays;

namespace {

namespace fs = std::filesystem;
using clk = std::chrono::steady_clock;

double seconds(clk::time_point a, clk::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The example's parameter file with the data directory made absolute, the
// dipole interaction, 500 energies and multipole order M.
void write_parameters(const fs::path& dir, int M) {
  const fs::path src = fs::path(VARDOLIN_SOURCE_DIR) / "examples" / "default";
  std::ifstream in(src / "Vardolin.inc");
  std::ostringstream out;
  std::string line;
  for (int k = 1; std::getline(in, line); ++k) {
    std::string rest = line.substr(std::min(line.size(), line.find_first_of(" \t")));
    if (k == 1) line = "'" + (fs::path(VARDOLIN_SOURCE_DIR) / "data").string() + "'" + rest;
    if (k == 19) line = "dipole" + rest;
    if (k == 24) line = "500" + rest;
    if (k == 25) line = std::to_string(M) + rest;
    out << line << '\n';
  }
  std::ofstream(dir / "Vardolin.inc") << out.str();
  fs::copy_file(src / "answers", dir / "answers", fs::copy_options::overwrite_existing);
}

// Number of records of the fallback in a solver log (its 20-character lines).
int fallbacks(const fs::path& log) {
  std::ifstream in(log);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.size() == 20;
  return n;
}

// The program run three times: the fastest wall-clock and processor times.
void whole_run(const fs::path& scratch) {
  const fs::path dir = scratch / "run";
  fs::create_directories(dir);
  write_parameters(dir, 20);
  double wall = 1e30, cpu = 1e30;
  int status = 0;
  for (int r = 0; r < 3; ++r) {
    const auto t0 = clk::now();
    const pid_t pid = fork();
    if (pid == 0) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(sched_getcpu(), &one);
      sched_setaffinity(0, sizeof one, &one);
      if (chdir(dir.c_str()) != 0) _exit(127);
      const int in = open("answers", O_RDONLY);
      const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(out, 2);
      execl(VARDOLIN_BIN, VARDOLIN_BIN, static_cast<char*>(nullptr));
      _exit(127);
    }
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    wall = std::min(wall, seconds(t0, clk::now()));
    cpu = std::min(cpu, ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
                            1e-6 * (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec));
  }
  std::fprintf(stderr,
               "whole program, M = 20, 500 energies, dipole interaction: %.3f s wall, %.3f s cpu "
               "(fastest of 3; %d fallbacks, exit status %d)\n",
               wall, cpu, fallbacks(dir / "error_lin.dat"), WEXITSTATUS(status));
}

void single_fallbacks(const fs::path& scratch) {
  // The program's own steps print progress lines: they go to a file.
  const int out = open((scratch / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int saved = dup(1);
  dup2(out, 1);
  for (const int M : {20, 30, 40}) {
    const fs::path dir = scratch / ("single" + std::to_string(M));
    fs::create_directories(dir);
    write_parameters(dir, M);
    fs::current_path(dir);
    param_type param;
    run_arrays arrays;
    initialize(arrays, param);
    Get_Int_XZ(arrays.int_X, arrays.int_Z, param);
    const int n = 2 * M;
    std::vector<std::vector<cplx>> a, b;
    for (int i_energy = 13; i_energy <= param.n_energy; i_energy += 25) {
      Set_Multipole_System(arrays.Mpole_matrix, arrays.Mpole_coef, i_energy, param, arrays.int_X,
                           arrays.int_Z, arrays.norm_ll);
      for (int m = 0; m <= 1; ++m) {
        a.emplace_back(&arrays.Mpole_matrix(1, 1, m), &arrays.Mpole_matrix(1, 1, m) + n * n);
        b.emplace_back(&arrays.Mpole_coef(1, m), &arrays.Mpole_coef(1, m) + n);
      }
    }
    // Every system solved `reps` times: the mean over all solves, and the
    // sum over the systems of each one's fastest solve (less disturbed by
    // other work on the machine).
    const int reps = M == 20 ? 20 : (M == 30 ? 6 : 3);
    std::vector<cplx> x(static_cast<std::size_t>(n));
    std::vector<double> best(a.size(), 1e30);
    double total = 0;
    for (int r = 0; r < reps; ++r)
      for (std::size_t s = 0; s < a.size(); ++s) {
        x = b[s];
        const auto t0 = clk::now();
        ZMlinsolver(a[s].data(), x.data(), n, param.solver_tol);
        const double t = seconds(t0, clk::now());
        total += t;
        best[s] = std::min(best[s], t);
      }
    double fastest = 0;
    for (const double t : best) fastest += t;
    rt::close_out("error_lin.dat");
    // A first field other than 0 would mean some solve needed more than the
    // start-up precision, and the figure would not be that of one attempt.
    std::ifstream log("error_lin.dat");
    std::string line, last;
    while (std::getline(log, line)) last = line;
    std::fprintf(stderr,
                 "one fallback, M = %d (n = %d): %.3f ms mean, %.3f ms fastest (%zu systems x %d "
                 "repetitions; last record \"%s\")\n",
                 M, n, 1e3 * total / (reps * a.size()), 1e3 * fastest / a.size(), a.size(), reps,
                 last.c_str());
  }
  rt::out().flush();
  dup2(saved, 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "";
  const fs::path scratch =
      fs::temp_directory_path() / ("vardolin-bench-fallback-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  if (which.empty() || which == "run") whole_run(scratch);
  if (which.empty() || which == "single") single_fallbacks(scratch);
  rt::close_all();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(scratch);
  return 0;
}

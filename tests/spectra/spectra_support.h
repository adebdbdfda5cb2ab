// Helpers of the spectrum tests: a parameter record with a small energy grid
// and a chosen substrate, film coefficients, and captured screen output.
#pragma once
#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "optics_internal.h"
#include "rt/runtime.h"

namespace spectra_test {

using cplx = std::complex<double>;

// Energies and substrate dielectric values, one per grid point; the other
// fields as the program's defaults where the formulas read them.
inline param_type make_param(const std::vector<double>& energies, const std::vector<cplx>& eps_sub,
                             const char* fresnel, const char* out, const char* pol,
                             double angle = 0.7853981633974483) {
  param_type p;
  p.n_energy = static_cast<int>(energies.size());
  p.energy.allocate({{{1, p.n_energy}}});
  p.eps_substrate.allocate({{{1, p.n_energy}}});
  p.eps_island.allocate({{{1, p.n_energy}}});
  for (int i = 1; i <= p.n_energy; ++i) {
    p.energy(i) = energies[static_cast<std::size_t>(i - 1)];
    p.eps_substrate(i) = eps_sub[static_cast<std::size_t>(i - 1)];
  }
  p.fresnel = fresnel;
  p.out = out;
  p.polarization = pol;
  p.angle = angle;
  p.eps_ambient = 1.0;
  p.hbar = 6.582122038336941e-16;
  p.c_light = 2.997924624722821e17;
  p.radius_perp2 = 7.0;
  return p;
}

inline rt::FArray<surf_coef_type, 1> coefs(int n, const std::function<surf_coef_type(int)>& f) {
  rt::FArray<surf_coef_type, 1> c({{{1, n}}});
  for (int i = 1; i <= n; ++i) c(i) = f(i);
  return c;
}

inline rt::FArray<double, 1> spectrum_of(param_type& p, const rt::FArray<surf_coef_type, 1>& c) {
  rt::FArray<double, 1> s({{{1, p.n_energy}}});
  diff_ref_coef(s, c, p);
  return s;
}

// Standard output written while f runs.
inline std::string screen_of(const std::function<void()>& f) {
  rt::out().flush();
  testing::internal::CaptureStdout();
  f();
  rt::out().flush();
  return testing::internal::GetCapturedStdout();
}

}  // namespace spectra_test

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "e2e.h"

namespace spectra_test {

// Runs f in a child process whose working directory is dir, with standard
// input from dir/stdin.txt (empty when missing), standard output into
// dir/screen.txt and no X display unless `display` is set; expects the exit
// status `status` (99 when f returns).
#define EXPECT_CHILD(dir, status, display, ...)                                          \
  EXPECT_EXIT(                                                                           \
      {                                                                                  \
        if (chdir((dir).c_str()) != 0) std::_Exit(98);                                   \
        const int in = open("stdin.txt", O_RDONLY | O_CREAT, 0644);                      \
        const int so = open("screen.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);           \
        dup2(in, 0);                                                                     \
        dup2(so, 1);                                                                     \
        if (!(display)) unsetenv("DISPLAY");                                             \
        setenv("NO_STOP_MESSAGE", "1", 1);                                               \
        __VA_ARGS__;                                                                     \
        rt::out().flush();                                                               \
        std::exit(99);                                                                   \
      },                                                                                 \
      testing::ExitedWithCode(status), "")

}  // namespace spectra_test

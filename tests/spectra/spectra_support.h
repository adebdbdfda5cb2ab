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

using vardolin::record::param_type;
using vardolin::record::parse_modes;
using vardolin::record::set_default_values;
using vardolin::record::surf_coef_type;
using vardolin::optics::diff_ref_coef;

namespace spectra_test {

using cplx = std::complex<double>;

// Energies and substrate dielectric values, one per grid point, over the
// program's defaults; the keywords of the formula family, the quantity and
// the polarisation parsed as the program parses them.
inline param_type make_param(const std::vector<double>& energies, const std::vector<cplx>& eps_sub,
                             const char* fresnel, const char* out, const char* pol,
                             double angle = 0.7853981633974483) {
  param_type p;
  set_default_values(p);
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
  parse_modes(p);
  p.angle = angle;
  return p;
}

inline rt::FArray<surf_coef_type, 1> coefs(int n, const std::function<surf_coef_type(int)>& f) {
  rt::FArray<surf_coef_type, 1> c({{{1, n}}});
  for (int i = 1; i <= n; ++i) c(i) = f(i);
  return c;
}

inline rt::FArray<double, 1> spectrum_of(const param_type& p, const rt::FArray<surf_coef_type, 1>& c) {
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

#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "e2e.h"
#include "in_process.h"

namespace spectra_test {

// While it lives, the process's standard input (the file descriptor and the
// C stream, which the plotting library reads at the end of a plot) gives
// `text`.
class StdinFd {
 public:
  explicit StdinFd(const std::string& text) {
    file_ = std::tmpfile();
    if (file_ == nullptr) std::abort();
    std::fputs(text.c_str(), file_);
    std::rewind(file_);
    __fpurge(stdin);
    saved_ = dup(0);
    if (saved_ < 0 || dup2(fileno(file_), 0) < 0) std::abort();
    clearerr(stdin);
  }
  ~StdinFd() {
    __fpurge(stdin);
    dup2(saved_, 0);
    close(saved_);
    clearerr(stdin);
    std::fclose(file_);
  }
  StdinFd(const StdinFd&) = delete;
  StdinFd& operator=(const StdinFd&) = delete;

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

// Calls f in the working directory dir, without an X display unless
// `display` is set, with `input` on standard input (for the program's
// reads and the plotting library's alike).
template <class F>
in_process::Outcome run_in(const e2e::fs::path& dir, F&& f, bool display = false, const std::string& input = "") {
  const in_process::WorkingDir cwd(dir);
  std::optional<in_process::NoDisplay> no_display;
  if (!display) no_display.emplace();
  const StdinFd fd_input(input);
  return in_process::call(std::forward<F>(f), input);
}

}  // namespace spectra_test

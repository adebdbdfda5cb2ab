// Comparison of the computed spectrum with a measured one: the measured file
// is read, interpolated onto the energy grid, summarised on the screen with
// the root-mean-square deviation, and plotted together with the computed curve.
#include <cmath>
#include <string>
#include <vector>

#include "optics/optics.h"
#include "setup/setup.h"

namespace vardolin::optics {

namespace {

// Records of a measured spectrum after its five header lines.
constexpr int n_exp = 1024;

// The energies of a measured spectrum must rise or fall strictly from the
// first record to the last, so that each grid energy has one interval and
// every interval a width: a repeated energy would divide by zero, one that
// turns back would make the bracket ambiguous. Energies and values must be
// numbers. The first record that breaks this is named, then pause and stop.
void refuse_unusable_records(const std::vector<double>& energy, const std::vector<double>& value,
                             const rt::Text<25>& exp_name) {
  const auto refuse = [&](std::size_t k, const std::string& what) {
    const std::string message = "ERROR (write2screen2file) : File = " + exp_name.trimmed_right() +
                                " : data record " + std::to_string(k + 1) + what;
    // The fatal error: the message, a pause and the stop.
    throw rt::fatal_error::pause_and_stop(rt::list_format({message}));
  };
  const double direction = energy.size() > 1 ? energy[1] - energy[0] : 1.0;
  for (std::size_t k = 0; k < energy.size(); ++k) {
    if (!std::isfinite(energy[k])) refuse(k, " : energy not a finite number");
    if (!std::isfinite(value[k])) refuse(k, " : value not a finite number");
    if (k == 0) continue;
    const double step = energy[k] - energy[k - 1];
    if (step == 0.0)
      refuse(k, " : energy equal to the one before (energies must rise or fall strictly)");
    if ((step > 0.0) != (direction > 0.0))
      refuse(k, " : energy turns back (energies must rise or fall strictly)");
  }
}

}  // namespace

void compare_with_experiment(const rt::FArray<double, 1>& spectrum, const param_type& param,
                             std::string_view quantity_name) {
  const int n = param.n_energy;

  // The name is held in 25 characters: a long base name loses its extension.
  const rt::Text<25> exp_name(param.exp_file.trimmed() + ".dat");
  const std::string path = exp_name.trimmed_right();
  if (!rt::file_exists(path)) {
    rt::list_write({"ERROR (write2screen2file) : File = ", exp_name, " non existing"});
    rt::pause();
    return;
  }

  std::vector<double> exp_energy(n_exp), exp_value(n_exp);
  {
    rt::InFile file(path);
    for (int k = 0; k < 5; ++k) rt::list_read_or_fail(file, {});
    for (int k = 0; k < n_exp; ++k) rt::list_read_or_fail(file, {exp_energy[k], exp_value[k]});
    file.close();
  }
  refuse_unusable_records(exp_energy, exp_value, exp_name);

  // The bracket is searched in single precision, the value interpolated in
  // double precision.
  std::vector<float> exp_energy_sp(exp_energy.begin(), exp_energy.end());
  std::vector<double> exp_on_grid(n);
  for (int i = 1; i <= n; ++i) {
    const double e = param.energy(i);
    const int j = setup::locate(exp_energy_sp.data(), n_exp, static_cast<float>(e));
    if (j == 0 || j == n_exp)
      throw rt::fatal_error::pause_and_stop(
          rt::list_format({"ERROR (write2file2screen) : Energy not in range "}));
    const double slope = (exp_value[j] - exp_value[j - 1]) / (exp_energy[j] - exp_energy[j - 1]);
    exp_on_grid[i - 1] = exp_value[j - 1] + slope * (e - exp_energy[j - 1]);
  }

  // Extremes over the whole measured table, first index of each.
  int k_max = 0, k_min = 0;
  for (int k = 1; k < n_exp; ++k) {
    if (exp_value[k] > exp_value[k_max]) k_max = k;
    if (exp_value[k] < exp_value[k_min]) k_min = k;
  }

  const std::string hyphens(54, '-');
  rt::list_write({});
  rt::list_write({hyphens});
  rt::list_write({"------------ Experimental parameters -----------------"});
  rt::list_write({hyphens});
  rt::list_write({});
  rt::fmt_write("(a,f8.4,a,f10.4)",
                {" Max  at :   E = ", exp_energy[k_max], "   value = ", exp_value[k_max]});
  rt::fmt_write("(a,f8.4,a,f10.4)",
                {" Min  at :   E = ", exp_energy[k_min], "   value = ", exp_value[k_min]});
  rt::list_write({});

  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double d = spectrum(i) - exp_on_grid[i - 1];
    sum += d * d;
  }
  const double chi2 = std::sqrt(sum / n);
  rt::fmt_write("(a,f8.4)", {"  Reliance factor chi2 :", chi2});
  rt::list_write({});

  std::vector<float> x(n), y1(n), y2(n);
  for (int i = 1; i <= n; ++i) {
    x[i - 1] = static_cast<float>(param.energy(i));
    y1[i - 1] = static_cast<float>(spectrum(i));
    y2[i - 1] = static_cast<float>(exp_on_grid[i - 1]);
  }
  plot_spectrum(x.data(), y1.data(), y2.data(), n, "Energy(eV)", param.out.view(), quantity_name);
}

}  // namespace vardolin::optics

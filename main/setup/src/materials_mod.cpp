// Photon-energy grid and the dielectric functions of the materials, read from
// tables of refractive index and extinction coefficient and interpolated onto
// the grid.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "setup/setup.h"
#include "setup/storage.h"

namespace vardolin::setup {

namespace {

// Double to single precision as the floating-point unit rounds it, with
// magnitudes beyond the single-precision range going to infinity.
float to_single(double v) {
  if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
  if (std::fabs(v) >= 0x1.ffffffp127)
    return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// A table that cannot serve: the fatal error of its message (laid out as one
// free-format write), a pause and the stop.
[[noreturn]] void table_error(rt::Items message) {
  throw rt::fatal_error::pause_and_stop(rt::list_format(message));
}

}  // namespace

void setup_materials(param_type& param) {
  const int ne = param.n_energy;
  detail::create(param.energy, {{{1, ne}}}, "the array energy");
  detail::create(param.eps_substrate, {{{1, ne}}}, "the array eps_substrate");
  detail::create(param.eps_island, {{{1, ne}}}, "the array eps_island");
  if (ne < 1) return;  // no grid to fill (the parameters refuse such a run)

  // Uniform grid, accumulated step by step.
  const double de = (param.energy_max - param.energy_min) / (static_cast<double>(ne) - 1.0);
  param.energy(1) = param.energy_min;
  for (int i = 2; i <= ne; ++i) param.energy(i) = param.energy(i - 1) + de;

  get_epsilon(param.energy, param.eps_island, param.island_material, param.dielectric_dir);
  get_epsilon(param.energy, param.eps_substrate, param.substrate_material, param.dielectric_dir);
  if (param.mode.mean_free_path != Correction::none)
    dielectric_func_corrections(param.eps_island, param.island_material, param.dielectric_dir, param);
}

void setup_coating(param_type& param) {
  param.eps_coating.allocate({{{1, param.n_energy}}});
  get_epsilon(param.energy, param.eps_coating, param.coating_material, param.dielectric_dir);
  if (param.mode.mean_free_path != Correction::none)
    dielectric_func_corrections(param.eps_coating, param.coating_material, param.dielectric_dir,
                                param);
}

void get_epsilon(const rt::FArray<double, 1>& energy, rt::FArray<cplx, 1>& eps,
                 const rt::Text<10>& material, const rt::Text<200>& dir) {
  const rt::Text<200> name_field = dir.trimmed() + "/" + material.trimmed() + ".nk";
  const std::string name = name_field.trimmed();
  if (!rt::file_exists(name)) table_error({"ERROR (get_epsilon) : File = ", name, " non existing"});

  rt::InFile file(name);

  // Header: kind of abscissa (1 energies in eV, 2 wavelengths in micrometres),
  // first and last abscissa, number of data records.
  int kind = 0, n = 0;
  double x1 = 0.0, x2 = 0.0;
  rt::list_read_or_fail(file, {kind, x1, x2, n});
  if (kind != 1 && kind != 2)
    table_error({"ERROR (get_epsilon) : File = ", name, " : table kind is not 1 or 2 :", kind});
  // A table of one record has no interval to interpolate in: it reads its
  // record and ends with the range error at the first grid energy.
  if (n < 1)
    table_error({"ERROR (get_epsilon) : File = ", name, " : no data records :", n});
  const double step = (x2 - x1) / (static_cast<double>(n) - 1.0);

  // Abscissas x and (index, extinction) pairs in rising order of x for a
  // table with x1 < x2; the storage grows with the records actually read,
  // so that a short file with a huge count fails on its missing records.
  std::vector<double> x, nn, kk;
  try {
    const allocating_scope named("the dielectric table");
    const std::size_t guess = static_cast<std::size_t>(n < (1 << 20) ? n : (1 << 20));
    x.reserve(guess);
    nn.reserve(guess);
    kk.reserve(guess);
    for (int j = 1; j <= n; ++j) {
      double nv = 0.0, kv = 0.0;
      rt::list_read_or_fail(file, {nv, kv});
      x.push_back(static_cast<double>(j - 1) * step + x1);
      nn.push_back(nv);
      kk.push_back(kv);
    }
  } catch (const std::bad_alloc&) {
    memory_exhausted("the dielectric table");
  } catch (const std::length_error&) {
    memory_exhausted("the dielectric table");
  }
  file.close();

  if (kind == 2) {
    // Wavelengths in micrometres: the first record becomes the last point,
    // and 1.243/x (the single-precision 1.243) gives the energy in eV.
    std::vector<double> xr(x.rbegin(), x.rend()), nr(nn.rbegin(), nn.rend()), kr(kk.rbegin(), kk.rend());
    x.swap(xr);
    nn.swap(nr);
    kk.swap(kr);
    for (double& v : x) v = 1.2430000305175781 / v;
  }

  // The search runs on single-precision abscissas, the interpolation in
  // double precision.
  std::vector<float> xs(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) xs[i] = to_single(x[i]);

  const int ne = energy.extent(0);
  const int lo = energy.lbound(0);
  const int elo = eps.lbound(0);
  for (int i = 0; i < ne; ++i) {
    const double e = energy(lo + i);
    const int j = locate(xs.data(), n, to_single(e));
    if (j == 0 || j == n) table_error({"ERROR (get_epsilon) : Energy not in range : ", e});
    const std::size_t a = static_cast<std::size_t>(j - 1), b = a + 1;
    const double dx = x[b] - x[a];
    const double nv = nn[a] + (nn[b] - nn[a]) / dx * (e - x[a]);
    const double kv = kk[a] + (kk[b] - kk[a]) / dx * (e - x[a]);
    eps(elo + i) = cplx(nv, kv);
  }
  for (int i = 0; i < ne; ++i) {
    const cplx p = eps(elo + i);
    eps(elo + i) = cplx(p.real() * p.real() - p.imag() * p.imag(), 2.0 * p.real() * p.imag());
  }
}

int locate(const float* xx, int n, float x) {
  if (n < 1) return 0;
  const bool ascending = !(xx[0] > xx[n - 1]);
  int jl = 0, ju = n + 1;
  while (ju - jl > 1) {
    const int jm = static_cast<int>((static_cast<long>(ju) + jl) / 2);
    if ((!(x < xx[jm - 1])) == ascending)
      jl = jm;
    else
      ju = jm;
  }
  if (!(x < xx[0]) && !(x > xx[0])) return 1;
  if (!(x < xx[n - 1]) && !(x > xx[n - 1])) return n - 1;
  return jl;
}

}  // namespace vardolin::setup

// Island-island interaction sums of multipole order 2, 3 and 4 over the square
// and hexagonal lattices and over the continuum of the mean-field and
// renormalised arrangements. Every lattice sum runs from the outermost row
// (ring) inward, so that the small far terms are added first.
#include <cmath>
#include <numbers>
#include <vector>

#include "interaction_mod.h"
#include "model/model.h"

namespace vardolin::optics {

namespace {

constexpr double pi = std::numbers::pi;

// sqrt((2n+1)/(4 pi)), the normalisation of every sum.
double sum_norm(int n) { return std::sqrt((2.0 * n + 1.0) / (4.0 * pi)); }

}  // namespace

double multipole_kernel(int n, double x, double r) {
  const double t = x / r;
  switch (n) {
    case 2:
      return (3.0 * t * t - 1.0) * 0.5 / (r * r * r);
    case 3:
      return (5.0 * t * t * t - 3.0 * t) * 0.5 / (r * r * r * r);
    case 4: {
      const double t2 = t * t;
      return (35.0 * t2 * t2 - 30.0 * t2 + 3.0) * 0.125 / (r * r * r * r * r);
    }
    default:
      return 0.0;
  }
}

std::vector<double> pair_correlation(const std::vector<double>& distance) {
  return std::vector<double>(distance.size(), 1.0);
}

double square_lattice_sum(double x, int n, int N) {
  const double x2 = x * x;
  double A = 0.0;  // points on an axis (i, 0)
  double D = 0.0;  // points on a diagonal (i, i)
  double T = 0.0;  // the triangle 0 <= j <= i, axis and diagonal included
  for (int i = N; i >= 1; --i) {
    const long long ii = static_cast<long long>(i) * i;
    A += multipole_kernel(n, x, std::sqrt(x2 + static_cast<double>(ii)));
    D += multipole_kernel(n, x, std::sqrt(x2 + static_cast<double>(2 * ii)));
    for (int j = i; j >= 0; --j) {
      const long long q = ii + static_cast<long long>(j) * j;
      T += multipole_kernel(n, x, std::sqrt(x2 + static_cast<double>(q)));
    }
  }
  // A point inside the triangle stands for eight lattice points, a point on
  // the axis or the diagonal for four.
  return 4.0 * (2.0 * T - D - A) * sum_norm(n);
}

double hexagonal_lattice_sum(double x, int n, int N) {
  // Ring k holds the 6k points at hexagonal distance k. One sixth of it is
  // (u, v) = (k - j, j), j = 0 ... k - 1, at squared distance k^2 - kj + j^2;
  // j and k - j lie at the same distance (mirror line of the sector). So the
  // corner j = 0 stands for 6 points, the pair j, k - j (0 < j < k/2) for 12,
  // and for even k the middle point j = k/2 for 6.
  const double x2 = x * x;
  double total = 0.0;
  for (int k = N; k >= 1; --k) {
    const long long kk = static_cast<long long>(k) * k;
    double ring = multipole_kernel(n, x, std::sqrt(x2 + static_cast<double>(kk)));
    double pairs = 0.0;
    for (int j = 1; 2 * j < k; ++j) {
      const long long q = kk - static_cast<long long>(k) * j + static_cast<long long>(j) * j;
      pairs += multipole_kernel(n, x, std::sqrt(x2 + static_cast<double>(q)));
    }
    ring += 2.0 * pairs;
    if (k % 2 == 0) ring += multipole_kernel(n, x, std::sqrt(x2 + static_cast<double>(3 * kk / 4)));
    total += ring;
  }
  return 6.0 * total * sum_norm(n);
}

double mft_radial_integral(double x, int n, double U, int Ng, double radius_base) {
  if (Ng <= 0) return 0.0;
  std::vector<double> rho(Ng), w(Ng), dist(Ng);
  model::gauleg(1.0, U, rho.data(), w.data(), Ng);
  for (int k = 0; k < Ng; ++k) dist[k] = 2.0 * radius_base * rho[k];
  const std::vector<double> g = pair_correlation(dist);
  const double x2 = x * x;
  double sum = 0.0;
  for (int k = 0; k < Ng; ++k) {
    const double f = rho[k] * g[k] * multipole_kernel(n, x, std::sqrt(rho[k] * rho[k] + x2));
    sum += w[k] * f;
  }
  return sum_norm(n) * sum;
}

double lattice_sum(double p, int n, const param_type& param) {
  const double R = param.radius_perp;
  if (param.mode.network == Network::square)
    return square_lattice_sum(2.0 * p * R / param.lattice_constant, n, param.n_lattice);
  if (param.mode.network == Network::hexagonal)
    return hexagonal_lattice_sum(2.0 * p * R / param.lattice_constant, n, param.n_lattice);
  // "MFT" and "RPT": rho in units of the contact distance 2 radius_base; b is
  // the lattice constant in that unit. The ring between rho and rho + drho
  // holds 2 pi rho drho / b^2 islands and K scales with b^(n+1).
  const double b = 1.0 / (std::sqrt(param.density) * 2.0 * param.radius_base);
  const double x = 2.0 * p * R / (2.0 * param.radius_base);
  const double U = param.n_lattice * b;
  return 2.0 * pi * std::pow(b, n - 1) * mft_radial_integral(x, n, U, param.n_gauleg, param.radius_base);
}

}  // namespace vardolin::optics

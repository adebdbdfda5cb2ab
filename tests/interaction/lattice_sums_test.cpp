// Interaction sums over the square and hexagonal lattices and the continuum,
// against hand values, direct sums over the same points and closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "interaction_mod.h"
#include "record/param.h"

namespace {

constexpr double pi = std::numbers::pi;

double norm(int n) { return std::sqrt((2.0 * n + 1.0) / (4.0 * pi)); }

// P_n(x/r)/r^(n+1) from the Legendre polynomials written out.
double kernel_by_hand(int n, double x, double r) {
  const double t = x / r;
  const double P = n == 2 ? (3 * t * t - 1) / 2 : n == 3 ? (5 * t * t * t - 3 * t) / 2
                                                       : (35 * std::pow(t, 4) - 30 * t * t + 3) / 8;
  return P / std::pow(r, n + 1);
}

double direct_square(double x, int n, int N) {
  double s = 0;
  for (int i = -N; i <= N; ++i)
    for (int j = -N; j <= N; ++j)
      if (i != 0 || j != 0) s += kernel_by_hand(n, x, std::sqrt(x * x + i * i + j * j));
  return s * norm(n);
}

// Every lattice point u(1, 0) + v(1/2, sqrt(3)/2) within N hexagonal rings,
// placed by its Cartesian coordinates.
double direct_hexagonal(double x, int n, int N) {
  double s = 0;
  for (int u = -N; u <= N; ++u)
    for (int v = -N; v <= N; ++v) {
      if ((u == 0 && v == 0) || std::abs(u + v) > N) continue;
      const double px = u + 0.5 * v, py = v * std::sqrt(3.0) / 2;
      s += kernel_by_hand(n, x, std::sqrt(x * x + px * px + py * py));
    }
  return s * norm(n);
}

param_type continuum_param(const char* network) {
  param_type p;
  set_default_values(p);
  p.network = network;
  parse_modes(p);
  p.n_lattice = 500;
  p.n_gauleg = 250;
  p.radius_perp = 7.0;
  p.radius_base = 8.8;
  p.density = 1.0 / (40.0 * 40.0);
  p.lattice_constant = 40.0;
  return p;
}

}  // namespace

TEST(MultipoleKernel, LegendrePolynomialsOverPowersOfDistance) {
  for (int n : {2, 3, 4})
    for (double x : {0.0, 0.3, 1.7})
      for (double r : {1.0, 2.5, 7.0})
        EXPECT_NEAR(multipole_kernel(n, x, r), kernel_by_hand(n, x, r), 1e-15) << n << " " << x << " " << r;
}

TEST(PairCorrelation, OneAtEveryDistance) {
  const std::vector<double> g = pair_correlation({17.6, 100.0, 1e4});
  ASSERT_EQ(g.size(), 3u);
  for (double v : g) EXPECT_EQ(v, 1.0);
}

TEST(SquareLatticeSum, HandValues) {
  // Four neighbours at distance 1 and four at sqrt(2), P_2(0) = -1/2.
  EXPECT_NEAR(square_lattice_sum(0.0, 2, 1),
              std::sqrt(5 / (4 * pi)) * (-0.5) * (4 + 4 * std::pow(2.0, -1.5)), 1e-14);
  EXPECT_NEAR(square_lattice_sum(0.0, 2, 1), -1.70759729, 5e-9);
  EXPECT_NEAR(square_lattice_sum(0.0, 2, 500), -2.84556340, 5e-9);
  EXPECT_NEAR(square_lattice_sum(0.0, 4, 500), 1.61542725, 5e-9);
  EXPECT_NEAR(square_lattice_sum(0.5, 2, 500), -1.62414066, 5e-9);
}

TEST(LatticeSums, EqualDirectSumOverTheSamePoints) {
  for (int N : {1, 2, 3, 6, 11})
    for (int n : {2, 3, 4})
      for (double x : {0.0, 0.37, 2.0}) {
        const double sq = direct_square(x, n, N);
        EXPECT_NEAR(square_lattice_sum(x, n, N), sq, 1e-13 * (1 + std::abs(sq))) << N << n << x;
        const double hx = direct_hexagonal(x, n, N);
        EXPECT_NEAR(hexagonal_lattice_sum(x, n, N), hx, 1e-13 * (1 + std::abs(hx))) << N << n << x;
      }
}

TEST(LatticeSums, NonPositiveHalfWidthGivesZero) {
  for (int N : {0, -3}) {
    EXPECT_EQ(square_lattice_sum(0.4, 2, N), 0.0);
    EXPECT_EQ(hexagonal_lattice_sum(0.4, 4, N), 0.0);
  }
}

// At x = 0 the order-2 kernel is -1/(2 r^3); a region whose boundary lies at
// R(phi) misses the tail -(1/2) * density * integral of dphi/R(phi). With the
// tails added, the hexagon of 500 rings and a disc of radius 400 must give the
// same infinite-lattice sum; the tails themselves differ by about 7e-4.
TEST(HexagonalLatticeSum, AgreesWithLargeDiscAfterTruncationTails) {
  const int N = 500, Rd = 400;
  const double density = 2 / std::sqrt(3.0);
  const double hex = hexagonal_lattice_sum(0.0, 2, N);
  // Voronoi cells of the rings fill a hexagon of apothem (N + 1/2) sqrt(3)/2:
  // the integral of dphi/R(phi) over it is 6/apothem.
  const double hex_tail = -0.5 * density * 6 / ((N + 0.5) * std::sqrt(3.0) / 2) * norm(2);
  double disc = 0;
  const long R2 = static_cast<long>(Rd) * Rd;
  for (long u = -2 * Rd; u <= 2 * Rd; ++u)
    for (long v = -2 * Rd; v <= 2 * Rd; ++v) {
      const long q = u * u + u * v + v * v;
      if (q != 0 && q <= R2) disc += -0.5 / std::pow(static_cast<double>(q), 1.5);
    }
  disc *= norm(2);
  const double disc_tail = -0.5 * density * 2 * pi / Rd * norm(2);
  EXPECT_GT(std::abs(hex - disc), 5e-4);
  EXPECT_NEAR(hex + hex_tail, disc + disc_tail, 2e-6);
}

TEST(MftRadialIntegral, ClosedFormAtZeroOffset) {
  // Integral over [1, U] of rho * (-1/2)/rho^3 = -(1/2)(1 - 1/U).
  for (double U : {3.0, 50.0, 800.0}) {
    const double exact = -0.5 * (1 - 1 / U) * norm(2);
    EXPECT_NEAR(mft_radial_integral(0.0, 2, U, 250, 8.8), exact, 1e-10 * std::abs(exact)) << U;
  }
}

TEST(LatticeSum, ChoosesTheArrangement) {
  param_type p = continuum_param("square");
  const double d = 0.6;  // x = 2 d R / a = 0.21
  EXPECT_DOUBLE_EQ(lattice_sum(d, 2, p), square_lattice_sum(2 * d * 7.0 / 40.0, 2, 500));
  set_mode(p, Network::hexagonal);
  EXPECT_DOUBLE_EQ(lattice_sum(d, 4, p), hexagonal_lattice_sum(2 * d * 7.0 / 40.0, 4, 500));
  // Continuum: b = a/(2 r_b), x = 2 d R/(2 r_b), U = n_lattice b, factor 2 pi b^(n-1).
  const double b = 40.0 / (2 * 8.8);
  for (const char* net : {"MFT", "RPT"}) {
    p = continuum_param(net);
    EXPECT_DOUBLE_EQ(lattice_sum(d, 3, p), 2 * pi * b * b * mft_radial_integral(d * 7.0 / 8.8, 3, 500 * b, 250, 8.8));
  }
  // At x = 0 the continuum sum of order 2 has its closed form in lattice units.
  p = continuum_param("MFT");
  EXPECT_NEAR(lattice_sum(0.0, 2, p), 2 * pi * b * (-0.5) * (1 - 1 / (500 * b)) * norm(2), 1e-10);
}

TEST(LatticeSum, SignsAtZeroOffsetForEveryArrangement) {
  for (const char* net : {"square", "hexagonal", "MFT", "RPT"}) {
    const param_type p = continuum_param(net);
    EXPECT_EQ(lattice_sum(0.0, 3, p), 0.0) << net;
    EXPECT_LT(lattice_sum(0.0, 2, p), 0.0) << net;
    EXPECT_GT(lattice_sum(0.0, 4, p), 0.0) << net;
  }
  EXPECT_EQ(lattice_sum(0.8, 3, continuum_param("MFT")), lattice_sum(0.8, 3, continuum_param("RPT")));
}

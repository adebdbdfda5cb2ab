// Interaction sums over the square and hexagonal lattices and the continuum,
// against hand values, the known sums of the infinite lattices, direct sums
// over the same points with the multipoles written in Cartesian form, and
// closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "interaction_mod.h"
#include "island_record.h"

using vardolin::record::Network;
using vardolin::record::param_type;
using vardolin::record::parse_modes;
using vardolin::record::set_mode;
using vardolin::optics::hexagonal_lattice_sum;
using vardolin::optics::lattice_sum;
using vardolin::optics::mft_radial_integral;
using vardolin::optics::multipole_kernel;
using vardolin::optics::pair_correlation;
using vardolin::optics::square_lattice_sum;

namespace {

constexpr double pi = std::numbers::pi;

double norm(int n) { return std::sqrt((2.0 * n + 1.0) / (4.0 * pi)); }

// The axial multipole P_n(cos theta)/r^(n+1) of order n = 2, 3, 4 at the
// height x above the plane and the distance rho from the axis, written as the
// solid harmonics of (-1)^n/n! d^n/dx^n (1/r) in Cartesian form.
double axial_multipole(int n, double x, double rho) {
  const double x2 = x * x, p2 = rho * rho, r2 = x2 + p2, r = std::sqrt(r2);
  switch (n) {
    case 2:
      return (2 * x2 - p2) / (2 * r2 * r2 * r);
    case 3:
      return x * (2 * x2 - 3 * p2) / (2 * r2 * r2 * r2 * r);
    default:
      return (8 * x2 * x2 - 24 * x2 * p2 + 3 * p2 * p2) / (8 * r2 * r2 * r2 * r2 * r);
  }
}

double direct_square(double x, int n, int N) {
  double s = 0;
  for (int i = -N; i <= N; ++i)
    for (int j = -N; j <= N; ++j)
      if (i != 0 || j != 0) s += axial_multipole(n, x, std::hypot(i, j));
  return s * norm(n);
}

// Every lattice point u(1, 0) + v(1/2, sqrt(3)/2) within N hexagonal rings,
// placed by its Cartesian coordinates.
double direct_hexagonal(double x, int n, int N) {
  double s = 0;
  for (int u = -N; u <= N; ++u)
    for (int v = -N; v <= N; ++v) {
      if ((u == 0 && v == 0) || std::abs(u + v) > N) continue;
      s += axial_multipole(n, x, std::hypot(u + 0.5 * v, v * std::sqrt(3.0) / 2));
    }
  return s * norm(n);
}

// Islands of radii 8.8 and 7 nm cut near their base, 40 nm apart: the density
// 1/1600 nm^-2 and the lattice constant are given as they are to every
// arrangement (the sums read them, whatever derived them).
param_type continuum_param(const char* network) {
  param_type p = island_record::island(8.8, 7.0, 0.99);
  p.network = network;
  parse_modes(p);
  p.density = 1.0 / (40.0 * 40.0);
  p.lattice_constant = 40.0;
  return p;
}

}  // namespace

TEST(MultipoleKernel, AxialMultipolesOfTheDistance) {
  for (int n : {2, 3, 4})
    for (double x : {0.0, 0.3, 1.7})
      for (double rho : {0.0, 1.0, 2.5, 7.0}) {
        const double r = std::hypot(x, rho);
        if (r == 0.0) continue;
        const double want = axial_multipole(n, x, rho);
        EXPECT_NEAR(multipole_kernel(n, x, r), want, 1e-14 * std::abs(want) + 1e-16) << n << " " << x << " " << rho;
      }
  EXPECT_EQ(multipole_kernel(5, 0.3, 1.0), 0.0);
  EXPECT_EQ(multipole_kernel(1, 0.3, 1.0), 0.0);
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

// The infinite sums of 1/r^3 over the unit square lattice, 4 zeta(3/2)
// beta(3/2) = 9.0336216831..., and over the hexagonal lattice of unit
// nearest-neighbour distance, 6 zeta(3/2) L_-3(3/2) = 11.0341757349...: at
// x = 0 the order-2 kernel is -1/(2 r^3). The truncated sums miss the tail
// outside the region that the Voronoi cells of their points fill, -(1/2)
// density times the integral of dphi/R(phi) around its boundary (4 sqrt(2)/L
// for the square of half-side L = N + 1/2; 6/apothem for the hexagon of
// apothem (N + 1/2) sqrt(3)/2); what is left falls like 1/N^3.
TEST(LatticeSums, AgreeWithTheKnownDipoleSumsOfTheInfiniteLattices) {
  const int N = 500;
  const double square_tail = -0.5 * 4 * std::sqrt(2.0) / (N + 0.5) * norm(2);
  EXPECT_NEAR(square_lattice_sum(0.0, 2, N) + square_tail, -0.5 * 9.0336216831 * norm(2), 1e-8);
  const double density = 2 / std::sqrt(3.0);
  const double hex_tail = -0.5 * density * 6 / ((N + 0.5) * std::sqrt(3.0) / 2) * norm(2);
  EXPECT_NEAR(hexagonal_lattice_sum(0.0, 2, N) + hex_tail, -0.5 * 11.0341757349 * norm(2), 1e-8);
  // Without the tails the sums are off by far more.
  EXPECT_GT(std::abs(square_tail), 1e-3);
  EXPECT_GT(std::abs(hex_tail), 1e-3);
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

// Island geometry, parameter defaults, the keyword modes and the
// normalisation table, checked against closed forms that do not come from
// the program's own formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "setup/setup.h"
#include "tables.h"

using vardolin::record::Bound;
using vardolin::record::Geometry;
using vardolin::record::keyword_field;
using vardolin::record::keyword_fields;
using vardolin::record::Network;
using vardolin::record::param_type;
using vardolin::record::parse_modes;
using vardolin::record::run_modes;
using vardolin::record::set_default_values;
using vardolin::record::set_mode;
using vardolin::setup::derive_geometry;
using vardolin::setup::set_defaults;
using vardolin::setup::set_normalisation;

namespace {

constexpr double pi = 3.141592653589793;

// The defaults (square network, no interaction, coverage 0.3922219, lattice
// constant 19.245 nm) with the given radii and truncation ratio.
param_type island(double r_par, double r_perp, double t) {
  param_type p;
  set_default_values(p);
  p.radius_par = r_par;
  p.radius_perp = r_perp;
  p.truncation = t;
  return p;
}

// Volume above the cutting plane of a spheroid with radii (a, a, c) cut t*c
// below its centre: a spherical cap of height (1 + t) stretched by a^2 c.
double cap_volume(double a, double c, double t) {
  const double h = 1.0 + t;
  return pi * h * h * (3.0 - h) / 3.0 * a * a * c;
}

TEST(Geometry, TruncatedSpheroidsOfBothShapes) {
  struct Case {
    double r_par, r_perp, t;
    const char* type;
  };
  const Case cases[] = {{8.8, 7.0, 0.99, "oblate"}, {8.8, 7.0, 0.0, "oblate"},
                        {5.0, 9.0, 0.3, "prolate"}, {5.0, 9.0, 1.0, "prolate"},
                        {8.8, 7.0, -0.5, "oblate"}, {4.0, 6.0, -0.8, "prolate"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r_par << " " << c.r_perp << " " << c.t);
    param_type p = island(c.r_par, c.r_perp, c.t);
    derive_geometry(p);
    EXPECT_EQ(p.island_type, c.type);
    const double f = std::sqrt(std::fabs(c.r_par * c.r_par - c.r_perp * c.r_perp));
    EXPECT_NEAR(p.foci_distance, f, 1e-13 * f);
    EXPECT_NEAR(p.xi0, c.r_perp / f, 1e-13 * c.r_perp / f);
    const double v = cap_volume(c.r_par, c.r_perp, c.t);
    EXPECT_NEAR(p.island_volume, v, 1e-12 * v);
    const double r = c.t < 0 ? c.r_par * std::sqrt(1.0 - c.t * c.t) : c.r_par;
    EXPECT_NEAR(p.radius_base, r, 1e-14 * r);
    EXPECT_DOUBLE_EQ(p.truncation_height, c.t * c.r_perp);
    EXPECT_EQ(p.truncated_above, c.t >= 0);
    EXPECT_EQ(p.truncation, c.t);
    EXPECT_EQ(p.abs_truncation, std::fabs(c.t));
    EXPECT_DOUBLE_EQ(p.shape_ratio, 2.0 * r / ((1.0 + c.t) * c.r_perp));
    EXPECT_NEAR(p.mean_thickness, p.density * v, 1e-12 * p.density * v);
  }
}

TEST(Geometry, HalfPlaneBelowCentre) {
  // t = -0.5: the plane lies half a radius above the centre.
  param_type p = island(8.8, 7.0, -0.5);
  derive_geometry(p);
  EXPECT_NEAR(p.radius_base, 8.8 * std::sqrt(0.75), 1e-14);
  EXPECT_DOUBLE_EQ(p.truncation_height, -3.5);
  EXPECT_FALSE(p.truncated_above);
  EXPECT_EQ(p.truncation, -0.5);
  EXPECT_EQ(p.abs_truncation, 0.5);
  EXPECT_NEAR(p.shape_ratio, 2.0 * 8.8 * std::sqrt(0.75) / 3.5, 1e-14);
  EXPECT_NEAR(p.island_volume, pi * 0.25 * 2.5 / 3.0 * 8.8 * 8.8 * 7.0, 1e-11);
}

TEST(Geometry, DensityAndCoverageByNetworkAndInteraction) {
  const double r = 8.8, a = 19.245, cov = 0.3922219;
  const double from_cov = cov / (pi * r * r);
  struct Case {
    const char* network;
    const char* interaction;
    double density;
  };
  const Case cases[] = {
      {"square", "none", from_cov},
      {"hexagonal", "none", from_cov * 2.0 / std::sqrt(3.0)},
      {"square", "dipole", 1.0 / (a * a)},
      {"hexagonal", "quadrupole", 2.0 / (std::sqrt(3.0) * a * a)},
      {"MFT", "dipole", from_cov},
      {"RPT", "none", from_cov},
      {"MFT", "quadrupole", from_cov},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.network << " " << c.interaction);
    param_type p = island(r, 7.0, 0.99);
    p.network = c.network;
    p.interaction = c.interaction;
    parse_modes(p);
    derive_geometry(p);
    EXPECT_NEAR(p.density, c.density, 1e-13 * c.density);
    EXPECT_NEAR(p.coverage, pi * r * r * c.density, 1e-13);
    const bool lattice_kept = std::string(c.interaction) != "none" &&
                              (std::string(c.network) == "square" || std::string(c.network) == "hexagonal");
    const double expected_a = lattice_kept ? a : 1.0 / std::sqrt(std::string(c.network) == "hexagonal"
                                                                     ? from_cov
                                                                     : c.density);
    EXPECT_NEAR(p.lattice_constant, expected_a, 1e-12 * expected_a);
  }
}

// The volume of the island as the sum of its horizontal discs (Simpson's
// rule over the height, from the plane t c below the centre to the top),
// with the whole spheroid (t = 1) and the half above its equator (t = 0) as
// closed forms; the surface passes through the radii (a^2 = f^2 (xi0^2 + 1)
// for an oblate island, f^2 (xi0^2 - 1) for a prolate one, c = f xi0); the
// coverage is the area of the bases over the area per island, and the mean
// thickness the volume over it.
TEST(Geometry, VolumeSurfaceAndCoverageOfTheIsland) {
  struct Case {
    double r_par, r_perp, t;
  };
  const Case cases[] = {{8.8, 7.0, 1.0},  {8.8, 7.0, 0.0},  {8.8, 7.0, -0.9}, {1.4, 2.0, 0.5},
                        {3.3, 4.5, 0.99}, {3.3, 1.0, -0.4}, {3.3, 7.0, 1.0},  {3.3, 7.0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r_par << " " << c.r_perp << " " << c.t);
    param_type p = island(c.r_par, c.r_perp, c.t);
    p.coverage = 0.3;
    derive_geometry(p);
    const double a = c.r_par, h = c.r_perp;
    const int n = 2000;
    const double z0 = -c.t * h, dz = (h - z0) / n;
    double v = 0.0;
    for (int k = 0; k <= n; ++k) {
      const double z = z0 + k * dz;
      const double w = (k == 0 || k == n) ? 1.0 : (k % 2 ? 4.0 : 2.0);
      v += w * pi * a * a * (1.0 - z * z / (h * h));
    }
    v *= dz / 3.0;
    EXPECT_NEAR(p.island_volume, v, 1e-12 * v);
    if (c.t == 1.0) {
      EXPECT_NEAR(p.island_volume, 4.0 / 3.0 * pi * a * a * h, 1e-14 * v);
    }
    if (c.t == 0.0) {
      EXPECT_NEAR(p.island_volume, 2.0 / 3.0 * pi * a * a * h, 1e-14 * v);
    }
    const double f = p.foci_distance, x = p.xi0;
    EXPECT_NEAR(f * x, h, 1e-14 * h);
    EXPECT_NEAR(f * f * (h < a ? x * x + 1.0 : x * x - 1.0), a * a, 1e-13 * a * a);
    // The base: the widest horizontal section above the plane.
    const double base = c.t < 0.0 ? a * std::sqrt(1.0 - c.t * c.t) : a;
    EXPECT_NEAR(p.radius_base, base, 1e-14 * base);
    EXPECT_NEAR(p.coverage, pi * base * base * p.density, 1e-15);
    EXPECT_NEAR(p.coverage, 0.3, 1e-15);
    EXPECT_NEAR(p.density * p.lattice_constant * p.lattice_constant, 1.0, 1e-15);
    EXPECT_NEAR(p.mean_thickness, p.density * v, 1e-12 * p.density * v);
  }
}

TEST(Geometry, HexagonalWithoutInteractionRewritesCoverage) {
  param_type p = island(8.8, 7.0, 0.99);
  set_mode(p, Network::hexagonal);
  derive_geometry(p);
  EXPECT_NEAR(p.coverage, 0.3922219 * 2.0 / std::sqrt(3.0), 1e-13);
  EXPECT_NEAR(p.coverage / 0.3922219, 1.1547, 1e-4);
}

// Associated Legendre functions of low degree, without the factor (-1)^m.
double legendre(int l, int m, double x) {
  const double s = std::sqrt(1.0 - x * x);
  if (m == 0) {
    switch (l) {
      case 0: return 1.0;
      case 1: return x;
      case 2: return 0.5 * (3.0 * x * x - 1.0);
      case 3: return 0.5 * (5.0 * x * x * x - 3.0 * x);
    }
  }
  switch (l) {
    case 1: return s;
    case 2: return 3.0 * x * s;
    case 3: return 1.5 * (5.0 * x * x - 1.0) * s;
  }
  return 0.0;
}

// Integral of P_l^m(x)^2 over [-1, 1] by the composite Simpson rule.
double norm_integral(int l, int m) {
  const int n = 20000;
  const double h = 2.0 / n;
  double s = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double x = -1.0 + i * h;
    const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
    s += w * legendre(l, m, x) * legendre(l, m, x);
  }
  return s * h / 3.0;
}

TEST(Normalisation, InverseRootOfLegendreNormIntegrals) {
  param_type p;
  p.Mpole_order = 3;
  rt::FArray<double, 3> norm_ll({{{0, 3}, {0, 3}, {0, 1}}});
  norm_ll.fill(-7.0);  // left over from an earlier use
  set_normalisation(norm_ll, p);
  for (int m = 0; m <= 1; ++m)
    for (int l = 0; l <= 3; ++l)
      for (int lp = 0; lp <= 3; ++lp) {
        SCOPED_TRACE(testing::Message() << l << " " << lp << " " << m);
        if (m == 1 && (l == 0 || lp == 0)) {
          EXPECT_EQ(norm_ll(l, lp, m), 0.0);
          continue;
        }
        const double expected = 1.0 / std::sqrt(norm_integral(l, m) * norm_integral(lp, m));
        EXPECT_NEAR(norm_ll(l, lp, m), expected, 1e-9 * expected);
      }
}

TEST(Normalisation, LargeOrder) {
  param_type p;
  p.Mpole_order = 60;
  rt::FArray<double, 3> norm_ll({{{0, 60}, {0, 60}, {0, 1}}});
  set_normalisation(norm_ll, p);
  EXPECT_NEAR(norm_ll(60, 60, 0), 60.5, 1e-12);
  EXPECT_NEAR(norm_ll(60, 60, 1), 60.5 / (60.0 * 61.0), 1e-15);
  EXPECT_NEAR(norm_ll(1, 60, 1), 0.5 * std::sqrt(3.0 * 121.0 / (2.0 * 3660.0)), 1e-15);
}

// Every field of a parameter file given as a slash keeps its default; the
// tolerances and constants are the single-precision values widened.
TEST(Defaults, SlashesKeepEveryDefault) {
  e2e::TempDir dir;
  std::string file;
  for (int k = 0; k < 31; ++k) file += "/\n";
  e2e::write_file(dir / "Vardolin.inc", file);
  const in_process::WorkingDir cwd(dir.path());
  std::vector<double> v;
  const auto r = in_process::call([&] {
    param_type p;
    set_defaults(p);
    const bool texts = p.polarization == "p" && p.geometry == "island" && p.island_material == "ag" &&
                       p.substrate_material == "mgo" && p.coating_material == "ag" &&
                       p.mean_free_path == "none" && p.network == "square" && p.interaction == "none" &&
                       p.dielectric_dir == VARDOLIN_DATA_DIR && p.result_file == "results" &&
                       p.fresnel == "constitutive" && p.out == "DR" && p.exp_file == "experi" &&
                       p.bound == "none" && p.integration == "quadpack" && p.island_type == "oblate";
    const bool logicals = !p.surface_effects && !p.compare_exp && !p.write_multipoles &&
                          !p.write_polarizability && p.truncated_above;
    v = {texts ? 1.0 : 0.0, logicals ? 1.0 : 0.0, p.energy_min, p.energy_max, p.angle, p.field_phi,
         p.field_theta, p.temperature, p.radius_par, p.radius_perp, p.truncation, p.coating_thickness,
         p.coverage, p.lattice_constant, p.energy_pot, double(p.n_energy), double(p.n_lattice),
         double(p.Mpole_order), double(p.n_gauleg), double(p.quad_limit), p.quad_epsabs, p.quad_epsrel,
         p.solver_tol, p.eps_ambient, p.hbar, p.c_light};
  });
  ASSERT_FALSE(r.error) << r.error->what();
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(v.size(), 26u);
  const std::vector<double> expected = {
      1, 1, 1.5, 5.0, pi / 4, 0.0, pi / 4, 300.0, 8.8, 7.0, 0.99, 1.0,
      0.3922219,  // rewritten from itself through the square lattice
      1.0 / std::sqrt(0.3922219 / (pi * 8.8 * 8.8)), 3.0, 30, 500, 5, 250, 30,
      double(1e-12f), double(1e-9f), double(1e-5f), 1.0, double(6.582122e-16f), double(2.9979246e17f)};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(v[k], expected[k], 1e-14 * std::fabs(expected[k]));
  }
  EXPECT_EQ(v[4], 0.7853981633974483);
  EXPECT_NEAR(2 * pi * v[24] * v[25], 1239.8424678690317, 1e-10);
}

// A run resets every field from the defaults before it reads the file: what
// one run read never survives into the next.
TEST(Defaults, SecondReadStartsFromDefaults) {
  e2e::TempDir dir;
  const in_process::WorkingDir cwd(dir.path());
  std::vector<double> v;
  const auto r = in_process::call([&] {
    param_type p;
    e2e::write_params(dir.path(), {{7, "cu"}, {12, "3.0"}, {24, "7"}, {10, "tau"}});
    set_defaults(p);
    v.push_back(p.island_material == "cu" && p.mean_free_path == "tau" ? 1 : 0);
    v.push_back(p.radius_par);
    v.push_back(p.n_energy);
    e2e::write_params(dir.path(), {{7, "/"}, {10, ","}, {12, "/"}, {24, "/ comment"}});
    p.energy_pot = 1.0;  // as the run loop leaves it
    set_defaults(p);
    v.push_back(p.island_material == "ag" && p.mean_free_path == "none" ? 1 : 0);
    v.push_back(p.radius_par);
    v.push_back(p.n_energy);
    v.push_back(p.energy_pot);
  });
  ASSERT_FALSE(r.error) << r.error->what();
  EXPECT_EQ(v, (std::vector<double>{1, 3.0, 7, 1, 8.8, 30, 3.0})) << r.out << r.err;
}

}  // namespace

namespace {

// The shipped example's parameter file holds the defaults; its slash on the
// line of the data directory keeps the built-in one.
TEST(Defaults, ExampleFileHoldsTheDefaults) {
  e2e::TempDir dir;
  e2e::fs::copy_file(e2e::fs::path(VARDOLIN_SOURCE_DIR) / "examples" / "default" / "Vardolin.inc",
                     dir / "Vardolin.inc");
  const in_process::WorkingDir cwd(dir.path());
  std::vector<double> v;
  const auto r = in_process::call([&] {
    param_type ex, def;
    set_defaults(ex);
    std::string slashes;
    for (int k = 0; k < 31; ++k) slashes += "/\n";
    e2e::write_file(dir / "Vardolin.inc", slashes);
    set_defaults(def);
    v.push_back(ex.dielectric_dir == def.dielectric_dir);
    v.push_back(ex.polarization == def.polarization && ex.geometry == def.geometry &&
                ex.island_material == def.island_material &&
                ex.substrate_material == def.substrate_material &&
                ex.coating_material == def.coating_material && ex.mean_free_path == def.mean_free_path &&
                ex.network == def.network && ex.interaction == def.interaction &&
                ex.fresnel == def.fresnel && ex.out == def.out && ex.bound == def.bound &&
                ex.result_file == def.result_file && ex.integration == def.integration &&
                ex.exp_file == def.exp_file && ex.surface_effects == def.surface_effects &&
                ex.write_multipoles == def.write_multipoles &&
                ex.write_polarizability == def.write_polarizability && ex.compare_exp == def.compare_exp);
    v.push_back(ex.energy_min == def.energy_min && ex.energy_max == def.energy_max &&
                ex.angle == def.angle && ex.radius_par == def.radius_par &&
                ex.radius_perp == def.radius_perp && ex.coating_thickness == def.coating_thickness &&
                ex.truncation == def.truncation && ex.coverage == def.coverage &&
                ex.lattice_constant == def.lattice_constant && ex.energy_pot == def.energy_pot &&
                ex.n_energy == def.n_energy && ex.Mpole_order == def.Mpole_order);
  });
  ASSERT_FALSE(r.error) << r.error->what();
  EXPECT_EQ(v, (std::vector<double>{1, 1, 1}));
}

}  // namespace

namespace {

// Each keyword of a field parses to the enumerator of its position in the
// field's list, and setting that enumerator writes the keyword back.
template <class E, std::size_t N>
void expect_round_trip(const char* field, rt::Text<N> param_type::*text, E run_modes::*mode) {
  const auto fields = keyword_fields();
  const auto k = std::find_if(fields.begin(), fields.end(), [&](const keyword_field& f) { return f.name == field; });
  ASSERT_NE(k, fields.end()) << field;
  for (std::size_t i = 0; i < k->accepted.size(); ++i) {
    SCOPED_TRACE(testing::Message() << field << " " << k->accepted[i]);
    param_type p;
    set_default_values(p);
    p.*text = k->accepted[i];
    parse_modes(p);
    EXPECT_EQ(static_cast<std::size_t>(p.mode.*mode), i);
    param_type q;
    set_default_values(q);
    set_mode(q, static_cast<E>(i));
    EXPECT_EQ(q.mode.*mode, static_cast<E>(i));
    EXPECT_EQ((q.*text).view(), rt::pad(k->accepted[i], N));
  }
}

TEST(Modes, EveryKeywordParsesToItsEnumeratorAndBack) {
  expect_round_trip("polarization", &param_type::polarization, &run_modes::polarization);
  expect_round_trip("geometry", &param_type::geometry, &run_modes::geometry);
  expect_round_trip("mean_free_path", &param_type::mean_free_path, &run_modes::mean_free_path);
  expect_round_trip("network", &param_type::network, &run_modes::network);
  expect_round_trip("interaction", &param_type::interaction, &run_modes::interaction);
  expect_round_trip("fresnel", &param_type::fresnel, &run_modes::fresnel);
  expect_round_trip("out", &param_type::out, &run_modes::out);
  expect_round_trip("integration", &param_type::integration, &run_modes::integration);
  // The defaults are the default keywords.
  param_type p;
  set_default_values(p);
  const run_modes defaults = p.mode;
  parse_modes(p);
  EXPECT_EQ(std::memcmp(&defaults, &p.mode, sizeof defaults), 0);
}

TEST(Modes, AnotherBoundOnlySkipsTheMapAnotherKeywordIsNoMode) {
  param_type p;
  set_default_values(p);
  for (const char* bound : {"none", "Pot", "pot", " Pot", ""}) {
    p.bound = bound;
    parse_modes(p);
    const Bound want = std::string(bound) == "none" ? Bound::none : std::string(bound) == "Pot" ? Bound::Pot : Bound::other;
    EXPECT_EQ(p.mode.bound, want) << bound;
  }
  p.bound = "none";
  p.interaction = "Dipole";
  EXPECT_THROW(parse_modes(p), std::invalid_argument);
  p.interaction = "dipole";
  p.out = " DR";
  EXPECT_THROW(parse_modes(p), std::invalid_argument);
}

}  // namespace

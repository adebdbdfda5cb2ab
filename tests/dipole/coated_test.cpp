// Coated dipole model: depolarisation integrals against the closed forms of
// spheroids, their sum rules, the uncoated and the spherical limits, and the
// refusal of an unsupported order after the first progress line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "e2e.h"
#include "fixture.h"
#include "in_process.h"
#include "setup/setup.h"
#include "yamaguchi.h"

using vardolin::record::cplx;
using vardolin::record::Geometry;
using vardolin::record::param_type;
using vardolin::record::set_mode;
using vardolin::setup::setup_coating;
using vardolin::model::coated_island_geometry;
using vardolin::model::Coating_Yamaguchi;
using vardolin::model::depolarization_factor;
using vardolin::model::Spheroid_Yamaguchi;

namespace {

using fixture::pi;

const param_type kQuad = fixture::island(8.8, 7.0, 1.0, 1, 1.0, 1.0);

// The fourth argument picks, by its length, the semi-axis whose factor is wanted. So (e, e, s, s)
// is the factor along the symmetry axis, and (e, s, e, e) is the factor along one of the two equal
// axes. Both orders of the axes are checked so that no axis position is favoured.
TEST(DepolarizationIntegrals, MatchTheClosedFormsOfSpheroids) {
  // (symmetry semi-axis, equal semi-axes): oblate, prolate, nearly spherical.
  const double cases[][2] = {{1.0, 1.2571}, {0.1, 1.0}, {0.8, 0.9}, {1.0, 0.7},
                             {3.0, 0.2},    {1.0, 0.999}};
  // {1.0, 1.2571} is oblate (s < e) and {3.0, 0.2} is strongly prolate. {1.0, 0.999} sits close to
  // the sphere, where the closed forms lose precision.
  for (const auto& c : cases) {
    const double s = c[0], e = c[1];
    SCOPED_TRACE(testing::Message() << "axis " << s << " equal axes " << e);
    const double L_axis = fixture::axial_depolarization(s, e);
    // Symmetry axis along each of the three positions.
    EXPECT_NEAR(depolarization_factor(e, e, s, s, kQuad), L_axis, 1e-8);
    // The three factors sum to 1, so each equal axis takes half of what the symmetry axis leaves.
    // For example, L_axis = 0.4 gives 0.3 for each equal axis.
    EXPECT_NEAR(depolarization_factor(e, e, s, e, kQuad), (1.0 - L_axis) / 2.0, 1e-8);
    EXPECT_NEAR(depolarization_factor(s, e, e, s, kQuad), L_axis, 1e-8);
    EXPECT_NEAR(depolarization_factor(e, s, e, e, kQuad), (1.0 - L_axis) / 2.0, 1e-8);
  }
  // For a sphere all three factors are equal, and each must be 1/3.
  EXPECT_NEAR(depolarization_factor(2.0, 2.0, 2.0, 2.0, kQuad), 1.0 / 3.0, 1e-9);
}

// With three different semi-axes there is no closed form to compare with, so only the sum rule
// checks the integral.
TEST(DepolarizationIntegrals, SumRuleOfAGeneralEllipsoid) {
  const double A = 1.0, B = 0.6, C = 2.5;
  const double sum = depolarization_factor(A, B, C, A, kQuad) +
                     depolarization_factor(A, B, C, B, kQuad) +
                     depolarization_factor(A, B, C, C, kQuad);
  EXPECT_NEAR(sum, 1.0, 1e-8);
}

// coated_island_geometry gives two ellipsoids in g.axes and a volume fraction g.f. Each ellipsoid
// keeps the island's symmetry, so the sum rule needs only two of its three factors.
TEST(CoatedGeometry, SumRulesOfCoreAndWholeIslandForBothShapes) {
  struct Case {
    double rpar, rperp, tc;
  };
  for (const Case c : {Case{8.8, 7.0, 1.0}, Case{20.0, 3.0, 2.5}, Case{5.0, 7.0, 1.0},
                       Case{2.0, 9.0, 0.5}}) {
    param_type p = fixture::island(c.rpar, c.rperp, 0.8, 1, 1.0, 1.0);
    p.coating_thickness = c.tc;
    const auto g = coated_island_geometry(p);
    const bool oblate = p.island_type == "oblate";
    for (int j = 0; j < 2; ++j) {
      SCOPED_TRACE(testing::Message() << "rpar " << c.rpar << " ellipsoid " << j);
      const double* ax = g.axes[j];
      const double L1 = depolarization_factor(ax[0], ax[1], ax[2], ax[0], p);
      const double L2 = depolarization_factor(ax[0], ax[1], ax[2], ax[2], p);
      // An oblate ellipsoid has ax[0] equal to ax[1]. A prolate one has ax[1] equal to ax[2]. The
      // doubled factor is the one taken twice.
      EXPECT_NEAR(oblate ? 2.0 * L1 + L2 : L1 + 2.0 * L2, 1.0, 1e-8);
    }
    // Lengths are scaled by rperp. The coating thickness is taken off each semi-axis of the core,
    // so f is the core volume over the whole volume.
    const double R = c.rperp;
    const double a = c.rpar / R, cc = c.rperp / R, t = c.tc / R;
    if (oblate) {
      EXPECT_NEAR(g.f, std::pow(a - t, 2) * (cc - t) / (a * a * cc), 1e-14);
    } else {
      EXPECT_NEAR(g.f, std::pow(cc - t, 2) * (a - t) / (cc * cc * a), 1e-14);
    }
  }
}

// A coating table of constant n and k from 1 to 6 eV, in dir.
void write_coating_table(const e2e::TempDir& dir, double n, double k) {
  // The header gives kind 1, then 1 to 6 eV in 51 records, which is a 0.1 eV step. Every record
  // holds the same n and k.
  std::string s = "1 1.0 6.0 51\n";
  char line[64];
  for (int j = 0; j < 51; ++j) {
    std::snprintf(line, sizeof line, "%.6f %.6f\n", n, k);
    s += line;
  }
  e2e::write_file(dir / "shell.nk", s);
}

// The island is switched to the coated model, which reads its coating table "shell" from dir. The
// default of two energies gives 1.5 and 2.0 eV.
param_type coated(const e2e::TempDir& dir, double rpar, double rperp, double t, double tc,
                  cplx ei, cplx es, int n = 2) {
  param_type p = fixture::island(rpar, rperp, t, n, ei, es);
  set_mode(p, Geometry::coated);
  p.coating_material = "shell";
  p.dielectric_dir = dir.path().string();
  p.coating_thickness = tc;
  return p;
}

// setup_coating must run first, because it fills p.eps_coating, which Coating_Yamaguchi reads.
rt::FArray<cplx, 3> coated_response(param_type& p) {
  rt::FArray<cplx, 3> r({{{1, 2}, {1, 2}, {1, p.n_energy}}});
  setup_coating(p);
  Coating_Yamaguchi(p, p.eps_coating, r);
  return r;
}

// The tolerance is relative to the magnitude of want and applies to each part separately, so a
// part near zero is not held to a tighter bound.
void expect_close(cplx got, cplx want, double rel) {
  EXPECT_NEAR(got.real(), want.real(), rel * std::abs(want));
  EXPECT_NEAR(got.imag(), want.imag(), rel * std::abs(want));
}

// With zero thickness the core is the whole island. At order 0 the second row of the response
// stays exactly zero.
TEST(CoatingYamaguchi, WithoutCoatingAnOblateIslandIsTheBareSpheroid) {
  e2e::TempDir dir;
  write_coating_table(dir, 2.0, 1.0);
  const cplx ei(-9.0, 0.7);
  param_type p = coated(dir, 8.8, 7.0, 0.6, 0.0, ei, 2.25);
  const auto rc = coated_response(p);
  param_type b = fixture::island(8.8, 7.0, 0.6, 2, ei, 2.25);
  rt::FArray<cplx, 3> rb({{{1, 2}, {1, 2}, {1, 2}}});
  Spheroid_Yamaguchi(b, rb);
  for (int i = 1; i <= 2; ++i) {
    expect_close(rc(1, 1, i), rb(1, 1, i), 1e-8);
    expect_close(rc(1, 2, i), rb(1, 2, i), 1e-8);
    EXPECT_EQ(rc(2, 1, i), cplx(0.0));
    EXPECT_EQ(rc(2, 2, i), cplx(0.0));
  }
  // The coating table, uncorrected: n = 2, k = 1.
  ASSERT_TRUE(p.eps_coating.allocated());
  // (2 + i)^2 = 4 - 1 + 4i = 3 + 4i.
  expect_close(p.eps_coating(1), cplx(3.0, 4.0), 1e-12);
  expect_close(p.eps_coating(2), cplx(3.0, 4.0), 1e-12);
}

// Scaled by rperp = 7, the semi-axes are a = 5/7 and c = 1, and V is the volume of that ellipsoid.
TEST(CoatingYamaguchi, WithoutCoatingAProlateIslandIsItsInPlaneAxisSpheroid) {
  // The prolate island's ellipsoid has the semi-axes (a, c, c).
  e2e::TempDir dir;
  write_coating_table(dir, 1.5, 0.0);
  const cplx ei(-4.0, 0.3);
  param_type p = coated(dir, 5.0, 7.0, 0.6, 0.0, ei, 1.0);
  const auto r = coated_response(p);
  const double a = 5.0 / 7.0, c = 1.0;
  const double La = fixture::axial_depolarization(a, c), Lc = (1.0 - La) / 2.0;
  const double V = 4.0 * pi / 3.0 * c * c * a;
  expect_close(r(1, 1, 1), V * (ei - 1.0) / (1.0 + La * (ei - 1.0)), 1e-8);
  expect_close(r(1, 2, 1), V * (ei - 1.0) / (1.0 + Lc * (ei - 1.0)), 1e-8);
}

// rpar exceeds rperp by only 0.0005, so the tolerance is 1e-3 rather than 1e-8. The core radius is
// (7 - 2)/7 = 5/7 of the shell.
TEST(CoatingYamaguchi, NearlySphericalIslandIsTheCoatedSphere) {
  // Coated sphere (Bohren and Huffman): core radius r1 inside a shell of
  // radius r2, f = (r1/r2)^3.
  e2e::TempDir dir;
  write_coating_table(dir, 1.8, 0.2);
  const cplx ei(-12.0, 1.1), ec = std::pow(cplx(1.8, 0.2), 2), em = 1.0;
  param_type p = coated(dir, 7.0005, 7.0, 0.8, 2.0, ei, 1.0);
  const auto r = coated_response(p);
  const double r2 = 1.0, r1 = 5.0 / 7.0, f = std::pow(r1 / r2, 3);
  const cplx alpha = 4.0 * pi * std::pow(r2, 3) *
                     ((ec - em) * (ei + 2.0 * ec) + f * (ei - ec) * (em + 2.0 * ec)) /
                     ((ec + 2.0 * em) * (ei + 2.0 * ec) + f * (2.0 * ec - 2.0 * em) * (ei - ec));
  expect_close(r(1, 1, 1), alpha, 1e-3);
  expect_close(r(1, 2, 1), alpha, 1e-3);
}

// With a substrate equal to the ambient, order 1 leaves the first row as at order 0. The second
// row is -t times the first, with t = 0.45.
TEST(CoatingYamaguchi, OrderOneWithoutImageKeepsTheDipoleAndItsLever) {
  e2e::TempDir dir;
  write_coating_table(dir, 1.6, 0.1);
  param_type p0 = coated(dir, 8.8, 7.0, 0.45, 1.0, cplx(-9.0, 0.7), 1.0);
  param_type p1 = coated(dir, 8.8, 7.0, 0.45, 1.0, cplx(-9.0, 0.7), 1.0);
  p1.Mpole_order = 1;
  const auto r0 = coated_response(p0);
  const auto r1 = coated_response(p1);
  for (int i = 1; i <= 2; ++i) {
    expect_close(r1(1, 1, i), r0(1, 1, i), 1e-15);
    expect_close(r1(1, 2, i), r0(1, 2, i), 1e-15);
    expect_close(r1(2, 1, i), -0.45 * r0(1, 1, i), 1e-15);
    expect_close(r1(2, 2, i), -0.45 * r0(1, 2, i), 1e-15);
  }
}

// Three energies give progress lines at 1.5, 2.0 and 2.5 eV. Order 2 stops the run after the first
// of them, with the message naming the order.
TEST(CoatingYamaguchi, ProgressLineForEachEnergyAndOrderTwoStopsAfterTheFirst) {
  e2e::TempDir dir;
  write_coating_table(dir, 1.6, 0.1);
  auto run = [&](int order) {
    param_type p = coated(dir, 8.8, 7.0, 0.45, 1.0, cplx(-9.0, 0.7), 2.25, 3);
    p.Mpole_order = order;
    return in_process::call([&] { coated_response(p); });
  };
  const auto ok = run(1);
  EXPECT_EQ(ok.out,
            "   Energy (eV) :    1.500\n   Energy (eV) :    2.000\n   Energy (eV) :    2.500\n");
  EXPECT_FALSE(ok.error);
  const auto bad = run(2);
  EXPECT_EQ(bad.out, "   Energy (eV) :    1.500\n");
  EXPECT_TRUE(in_process::is_stop(
      bad.error, "  Error in Coating_Yamaguchi for param%Mpole_order :            2\n", true));
}

}  // namespace

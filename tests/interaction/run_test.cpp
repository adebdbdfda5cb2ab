// The interaction in whole runs: the dipole model with every arrangement from
// the parameter file to the results file, the island model with the
// quadrupole interaction, and islands so far apart that the interaction gives
// the spectrum of the film without interaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

// The values of the data lines of a results file (energy, value, wavelength).
std::vector<std::vector<double>> data_rows(const e2e::fs::path& results) {
  std::vector<std::vector<double>> rows;
  for (const auto& l : e2e::read_lines(results)) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream s(l);
    std::vector<double> v;
    std::string w;
    while (s >> w) v.push_back(std::strtod(w.c_str(), nullptr));
    rows.push_back(v);
  }
  return rows;
}

std::string header_line(const e2e::fs::path& results, const std::string& start) {
  for (const auto& l : e2e::read_lines(results))
    if (l.rfind(start, 0) == 0) return l;
  return {};
}

// A run of 8 energies, silver islands on MgO, with the given parameter-file
// lines; returns the data rows of the results file.
std::vector<std::vector<double>> film_run(const std::map<int, std::string>& changes,
                                          std::string* network_line = nullptr) {
  e2e::TempDir dir;
  e2e::write_params(dir.path(), changes);
  const auto r = e2e::run(dir.path(), "n\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  if (network_line) *network_line = header_line(dir / "results.dat", "# Network");
  return data_rows(dir / "results.dat");
}

// The dipole model (plain spheroid, image order `order`).
std::vector<std::vector<double>> dipole_model_run(std::map<int, std::string> changes, int order,
                                                  std::string* network_line = nullptr) {
  changes[6] = "Yamaguchi";
  changes[24] = "8";
  changes[25] = std::to_string(order);
  return film_run(changes, network_line);
}

// The island model with 3 multipole orders.
std::vector<std::vector<double>> island_model_run(std::map<int, std::string> changes) {
  changes[6] = "island";
  changes[24] = "8";
  changes[25] = "3";
  return film_run(changes);
}

// Coverage of islands of radius 8.8 nm on a square lattice of a nm.
std::string coverage_of_lattice(double a) {
  char coverage[40];
  std::snprintf(coverage, sizeof coverage, "%.17g", std::numbers::pi * 8.8 * 8.8 / (a * a));
  return coverage;
}

}  // namespace

TEST(InteractionRun, DipoleInteractionRunsForEveryArrangement) {
  std::vector<std::vector<double>> mft, rpt;
  for (const std::string net : {"square", "hexagonal", "MFT", "RPT"}) {
    SCOPED_TRACE(net);
    std::string network_line;
    // Below the silver resonance: there the renormalising iteration of "RPT"
    // at the default coverage has no fixed point and runs away.
    const auto rows = dipole_model_run({{4, "2.5"}, {16, net}, {19, "dipole"}}, 1, &network_line);
    EXPECT_EQ(network_line, "# Network                   :  " + net + std::string(15 - net.size(), ' '));
    ASSERT_EQ(rows.size(), 8u);
    for (const auto& row : rows) {
      ASSERT_EQ(row.size(), 3u);
      EXPECT_TRUE(std::isfinite(row[1]));
    }
    if (net == "MFT") mft = rows;
    if (net == "RPT") rpt = rows;
  }
  // Same density and sums; only the renormalisation of "RPT" sets them apart.
  double largest = 0;
  for (size_t i = 0; i < mft.size() && i < rpt.size(); ++i)
    largest = std::max(largest, std::abs(mft[i][1] - rpt[i][1]) / std::abs(mft[i][1]));
  EXPECT_GT(largest, 1e-3);
}

TEST(InteractionRun, FarApartIslandsGiveTheSpectrumWithoutInteraction) {
  // Islands on a square lattice of 5 um; without interaction the density comes
  // from the coverage, here pi R^2 / a^2 with R = 8.8 nm for the same density.
  // Image order 0 gives no quadrupole terms, so the two formulas coincide once
  // the interaction vanishes. (The differential reflectivity nearly cancels
  // at the lowest energies, which magnifies the remaining interaction there to
  // a relative 2e-5.)
  const std::string coverage = coverage_of_lattice(5000.0);
  const auto none = dipole_model_run({{17, coverage}, {18, "5000.0"}, {19, "none"}}, 0);
  const auto dipole = dipole_model_run({{17, coverage}, {18, "5000.0"}, {19, "dipole"}}, 0);
  ASSERT_EQ(none.size(), 8u);
  ASSERT_EQ(dipole.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(dipole[i][0], none[i][0]);
    EXPECT_NEAR(dipole[i][1], none[i][1], 1e-4 * std::abs(none[i][1])) << i;
    EXPECT_NE(none[i][1], 0.0);
  }
}

TEST(InteractionRun, IslandQuadrupoleInteraction) {
  // Far apart islands: with quad_amp zero the four polarizabilities come back
  // unchanged, so the film is that of no interaction, quadrupoles included.
  const std::string coverage = coverage_of_lattice(5000.0);
  const auto none = island_model_run({{17, coverage}, {18, "5000.0"}, {19, "none"}});
  const auto quad = island_model_run({{17, coverage}, {18, "5000.0"}, {19, "quadrupole"}});
  ASSERT_EQ(none.size(), 8u);
  ASSERT_EQ(quad.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(quad[i][1], none[i][1], 1e-4 * std::abs(none[i][1])) << i;
    EXPECT_NE(none[i][1], 0.0);
  }
  // The continuum arrangements: no renormalisation on the quadrupole path, so
  // "MFT" and "RPT" give the same spectrum; the dipole path tells them apart.
  const auto q_mft = island_model_run({{4, "2.5"}, {16, "MFT"}, {19, "quadrupole"}});
  const auto q_rpt = island_model_run({{4, "2.5"}, {16, "RPT"}, {19, "quadrupole"}});
  const auto d_mft = island_model_run({{4, "2.5"}, {16, "MFT"}, {19, "dipole"}});
  const auto d_rpt = island_model_run({{4, "2.5"}, {16, "RPT"}, {19, "dipole"}});
  ASSERT_EQ(q_mft.size(), 8u);
  ASSERT_EQ(d_rpt.size(), 8u);
  double q_largest = 0, d_largest = 0, qd_largest = 0;
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_TRUE(std::isfinite(q_mft[i][1]) && std::isfinite(d_rpt[i][1])) << i;
    q_largest = std::max(q_largest, std::abs(q_mft[i][1] - q_rpt[i][1]));
    d_largest = std::max(d_largest, std::abs(d_mft[i][1] - d_rpt[i][1]) / std::abs(d_mft[i][1]));
    qd_largest = std::max(qd_largest, std::abs(q_mft[i][1] - d_mft[i][1]) / std::abs(d_mft[i][1]));
  }
  EXPECT_GT(qd_largest, 1e-3);  // the quadrupole coupling is felt
  EXPECT_EQ(q_largest, 0.0);
  EXPECT_GT(d_largest, 1e-3);
}

// The default silver film with the renormalised dipole interaction: near the
// resonance the renormalising passes do not converge. One warning box between
// the energy loop and the spectrum lists those energies; it must hold at least
// the energies whose values came out as not-a-number, which cannot have
// converged.
TEST(InteractionRun, RenormalisationThatDoesNotConvergeIsReportedOnce) {
  e2e::TempDir dir;
  e2e::write_params(dir.path(), {{16, "RPT"}, {19, "dipole"}});
  const auto r = e2e::run(dir.path(), "n\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  const std::string before = "   Energy (eV) :    5.000\n";
  const std::string after = "  Calculating the Fresnel coefficient ! Wait...\n";
  const auto b = r.out.find(before), a = r.out.find(after);
  ASSERT_NE(b, std::string::npos) << r.out;
  ASSERT_NE(a, std::string::npos) << r.out;
  const std::string box = r.out.substr(b + before.size(), a - b - before.size());

  // The count and the listed energies as the box gives them.
  int count = 0;
  ASSERT_EQ(std::sscanf(box.c_str() + box.find("\n  at ") + 6, "%d of the 30 energies;", &count), 1) << box;
  const std::string label = "  Not converged at (eV) :";
  const auto l = box.find(label);
  ASSERT_NE(l, std::string::npos) << box;
  const std::string listed = box.substr(l + label.size(), box.find('\n', l) - l - label.size());

  // Grid energies in f8.4, in order; those whose value is not a number are
  // among them as far as the list goes.
  std::vector<std::string> grid(30);
  double e = 1.5;
  for (int i = 0; i < 30; ++i, e += 3.5 / 29.0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%8.4f", e);
    grid[i] = buf;
  }
  std::vector<int> at;
  for (std::size_t k = 0; k + 8 <= listed.size() && listed.compare(k, 4, " ...") != 0; k += 8) {
    const auto it = std::find(grid.begin(), grid.end(), listed.substr(k, 8));
    ASSERT_NE(it, grid.end()) << listed;
    at.push_back(static_cast<int>(it - grid.begin()));
  }
  ASSERT_EQ(static_cast<int>(at.size()), std::min(count, 5)) << listed;
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  EXPECT_EQ(listed.size() == at.size() * 8 + 4, count > 5) << listed;
  const auto rows = data_rows(dir / "results.dat");
  ASSERT_EQ(rows.size(), 30u);
  int nan_rows = 0;
  for (int i = 0; i < 30; ++i) {
    if (std::isfinite(rows[i][1])) continue;
    ++nan_rows;
    if (i <= at.back()) {
      EXPECT_NE(std::find(at.begin(), at.end(), i), at.end()) << i;
    }
  }
  EXPECT_EQ(nan_rows, 4);
  EXPECT_GE(count, nan_rows);

  // The whole box, from the format rules.
  std::string energies_line = label;
  for (int i : at) energies_line += grid[i];
  if (count > 5) energies_line += " ...";
  const std::string counted = "  at " + std::to_string(count) + " of the 30 energies; " +
                              (count == 1 ? "its" : "their") + " values are those of the last pass.";
  const std::size_t width =
      std::max({std::size_t{66}, counted.size() - 1, energies_line.size() - 1});
  const std::string rule = " " + std::string(width, '-') + "\n";
  EXPECT_EQ(box, "\n" + rule + "  Warning (subroutine : rpt_renormalize) !\n" +
                     "  The renormalised polarizabilities have not converged in 34 passes\n" +
                     counted + "\n" + energies_line + "\n" + rule);
}

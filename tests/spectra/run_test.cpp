// The whole program on the default parameter file (silver islands on MgO,
// differential reflectivity): to the end with the plot, or without it, after
// a warning, when there is no display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "e2e.h"

namespace {

const std::string fresnel_step =
    "  Calculating the Fresnel coefficient ! Wait...\n"
    "\n"
    "\n"
    " ----------------------------------------------------\n"
    " ----------- Calculated parameters ------------------\n";

// Header lines (HEADER, 28 parameters, Max, Min and the three format lines),
// then one row per photon energy.
constexpr std::size_t header_lines = 34;

}  // namespace

TEST(Run, DefaultParametersToTheEndWithThePlot) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) GTEST_SKIP() << "no X display";
  e2e::TempDir dir;
  e2e::write_params(dir.path());
  // Return at the end-of-plot prompt, then no other simulation.
  const auto r = e2e::run(dir.path(), "\nn\n", {{"DISPLAY", display}, {"NO_STOP_MESSAGE", "1"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(fresnel_step), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Other simulation (y-n) ?  "), std::string::npos);
  const auto lines = e2e::read_lines(dir / "results.dat");
  ASSERT_EQ(lines.size(), header_lines + 30);
  EXPECT_EQ(lines[2], "# Calculation of            :  DR  ");
}

// A batch run without X: every plot is left out with a warning naming its
// device, the results and the map files are complete, and the run loop asks
// its question; the answer "n" is the normal end.
TEST(Run, WithoutADisplayThePlotsAreLeftOutAndTheRunGoesOn) {
  const std::string no_spectrum =
      " WARNING (plot_spectrum) : cannot open the plotting device /xwin, the spectrum is not plotted\n";
  const std::string no_map = " WARNING (Contour) : cannot open the plotting device /xw, the map is not shown\n";
  for (const bool map : {false, true}) {
    SCOPED_TRACE(map ? "with a potential map" : "spectrum only");
    e2e::TempDir dir;
    e2e::write_params(dir.path(), {{26, map ? "Pot" : "none"}});
    const auto r = e2e::run(dir.path(), map ? "x\n0.2\nT\n\nn\n" : "n\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(fresnel_step), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(no_spectrum + "\n  Other simulation (y-n) ?  "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(no_map) != std::string::npos, map) << r.out;
    EXPECT_EQ(r.err.find("program stopped"), std::string::npos) << r.err;
    const auto lines = e2e::read_lines(dir / "results.dat");
    ASSERT_EQ(lines.size(), header_lines + 30);
    EXPECT_EQ(lines.back().size(), 60u);
    if (map) {
      const auto rows = e2e::read_lines(dir / "potreal.dat");
      ASSERT_GT(rows.size(), 2502u);  // the grid, the outline's header and the outline
      EXPECT_EQ(rows[2501], std::string(10, ' ') + "xc" + std::string(10, ' ') + "yc");
    }
  }
}

TEST(Run, PolarizabilityTableHoldsTheRecordsOfTwoIslandRuns) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) GTEST_SKIP() << "no X display";
  e2e::TempDir dir;
  e2e::write_params(dir.path(), {{23, "T"}, {24, "4"}});
  e2e::write_file(dir / "Polarizability.dat", "left by an earlier process\n");
  // Return at the plot, another simulation, Return at its plot, stop.
  const auto r = e2e::run(dir.path(), "\ny\n\nn\n", {{"DISPLAY", display}, {"NO_STOP_MESSAGE", "1"}});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = e2e::read_lines(dir / "Polarizability.dat");
  ASSERT_EQ(lines.size(), 8u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(lines[k], lines[k + 4]);
  for (const auto& l : lines) {
    ASSERT_EQ(l.size(), 75u) << l;
    EXPECT_EQ(l.substr(10, 5), "     ");
    EXPECT_EQ(l.substr(41, 8), "        ");
  }
  EXPECT_EQ(lines[0].substr(0, 10), "   1.50000");
  EXPECT_EQ(lines[3].substr(0, 10), "   5.00000");
}

namespace {

std::vector<double> values_of(const e2e::fs::path& file) {
  std::vector<double> v;
  const auto lines = e2e::read_lines(file);
  for (std::size_t k = header_lines; k < lines.size(); ++k) {
    std::istringstream s(lines[k]);
    double e = 0, x = 0;
    s >> e >> x;
    v.push_back(x);
  }
  return v;
}

}  // namespace

TEST(Run, InvariantSAbsorbanceOfTheDefaultFilmIsCloseToTheSheetEnergyBalance) {
  // Silver islands on MgO (index about 1.74) at 45 degrees, s polarisation:
  // an absorbance between 0 and 1 that follows 1 - R - T of the sheet
  // formulas (they differ only by terms of higher order in the coverage).
  std::vector<double> a[2];
  const char* families[] = {"invariants", "constitutive"};
  for (int k = 0; k < 2; ++k) {
    e2e::TempDir dir;
    e2e::write_params(dir.path(), {{2, "s"}, {20, families[k]}, {21, "A"}});
    const auto r = e2e::run(dir.path(), "\nn\n");  // no display: stops after the results file
    EXPECT_EQ(r.status, 0) << r.err;
    a[k] = values_of(dir / "results.dat");
  }
  ASSERT_EQ(a[0].size(), 30u);
  ASSERT_EQ(a[1].size(), 30u);
  for (std::size_t i = 0; i < 30; ++i) {
    EXPECT_GT(a[0][i], 0.0) << i;
    EXPECT_LT(a[0][i], 1.0) << i;
    EXPECT_NEAR(a[0][i], a[1][i], 0.25 * a[1][i]) << i;
  }
}

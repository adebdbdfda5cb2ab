// The whole program on the default parameter file (silver islands on MgO,
// differential reflectivity): to the end with the plot, or to the plain stop
// when there is no display.
#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(Run, WithoutADisplayTheRunStopsAfterACompleteResultsFile) {
  e2e::TempDir dir;
  e2e::write_params(dir.path());
  const auto r = e2e::run(dir.path(), "\nn\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(fresnel_step), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Other simulation"), std::string::npos);
  EXPECT_FALSE(r.err.empty()) << "the stop notice";
  const auto lines = e2e::read_lines(dir / "results.dat");
  ASSERT_EQ(lines.size(), header_lines + 30);
  EXPECT_EQ(lines.back().size(), 60u);
}

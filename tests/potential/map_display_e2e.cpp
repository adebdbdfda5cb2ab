// The potential map through the whole program: an island run with bound
// "Pot" shows the map on the device answered at the plotting library's
// prompt, refuses an island whose centre lies below the substrate, and stops
// on a device with too few colours.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "e2e.h"

namespace {

double screen_value(const std::string& out, const std::string& label) {
  const auto k = out.find(label);
  if (k == std::string::npos) return NAN;
  return std::strtod(out.c_str() + k + label.size(), nullptr);
}

// A three-energy island run with the map at 3.25 eV.
const std::map<int, std::string> pot_run = {{24, "3"}, {26, "Pot"}, {29, "gauleg"}};

TEST(MapDisplay, PngDeviceUnderAVirtualDisplayShowsTheMapExtremes) {
  e2e::TempDir dir, bin;
  e2e::write_params(dir.path(), pot_run);
  // The plotting library keeps its font caches to the end; a leak check of a
  // sanitizer build is told to pass over them.
  const auto supp = bin / "graphics.supp";
  e2e::write_file(supp,
                  "leak:libfontconfig.so\nleak:libcairo.so\nleak:libgiza.so\nleak:libX11.so\n"
                  "leak:libfreetype.so\nleak:libpixman-1.so\n");
  std::map<std::string, std::string> env = {
      {"LSAN_OPTIONS", "suppressions=" + supp.string() + ":print_suppressions=0"}};
  // The spectrum plot at the end of the run needs an X display: the one the
  // tests run under, or a virtual one of our own.
  std::string program = VARDOLIN_BIN;
  if (const char* display = std::getenv("DISPLAY"); display && *display) {
    env["DISPLAY"] = display;
  } else if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
    const auto wrapper = bin / "vardolin-xvfb";
    e2e::write_file(wrapper, std::string("#!/bin/sh\nexec xvfb-run -a ") + VARDOLIN_BIN + "\n");
    chmod(wrapper.c_str(), 0755);
    program = wrapper.string();
  } else {
    GTEST_SKIP() << "no X display and no xvfb-run";
  }
  // Plane, cut, part, device; Return for the spectrum window; no other run.
  const auto r = e2e::run(dir.path(), "z\n0.3\nT\n/png\n\nn\n", env, program);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_NE(r.out.find("  Potential at : 3.250 eV\n"), std::string::npos) << r.out;
  EXPECT_TRUE(e2e::fs::exists(dir / "giza.png"));
  EXPECT_GT(e2e::fs::file_size(dir / "giza.png"), 1000u);

  const auto lines = e2e::read_lines(dir / "potreal.dat");
  ASSERT_EQ(lines.size(), 2502u + 500u);
  double vmax = -1e300, vmin = 1e300;
  for (int k = 1; k <= 2500; ++k) {
    const double v = std::strtod(lines[k].c_str() + 50, nullptr);
    vmax = std::max(vmax, v);
    vmin = std::min(vmin, v);
  }
  // The screen shows the single-precision extremes; the file 5 decimals.
  EXPECT_NEAR(screen_value(r.out, "  Matrix maximun :"), vmax, 6e-6);
  EXPECT_NEAR(screen_value(r.out, "  Matrix minimum :"), vmin, 6e-6);
  EXPECT_LT(r.out.find("  Matrix maximun :"), r.out.find("  Matrix minimum :"));
}

TEST(MapDisplay, IslandBelowTheSubstratePlaneGetsNoMap) {
  e2e::TempDir dir;
  auto params = pot_run;
  params[15] = "-0.5";
  e2e::write_params(dir.path(), params);
  const auto r = e2e::run(dir.path(), "x\n0\nT\n/null\nn\n");
  EXPECT_NE(r.out.find("  Calculating the potential ! Wait...\n  Potential at : 3.250 eV\n"
                       "  The below case for the potential is not supported yet !\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Enter the plane"), std::string::npos);
  EXPECT_FALSE(e2e::fs::exists(dir / "potreal.dat"));
  EXPECT_FALSE(e2e::fs::exists(dir / "potaimag.dat"));
}

// A device with too few colours (the plotting library made to report 7): the
// map files are complete, the message follows the device prompt, and the
// program stops without a pause, with the stop notice and status 1.
TEST(MapDisplay, TooFewColoursStopTheProgram) {
  e2e::TempDir dir;
  e2e::write_params(dir.path(), pot_run);
  std::string asan = "verify_asan_link_order=0";  // the preloaded library comes first
  if (const char* o = std::getenv("ASAN_OPTIONS")) asan = std::string(o) + ":" + asan;
  const auto r = e2e::run(dir.path(), "z\n0.3\nT\n/null\nn\n", {{"LD_PRELOAD", FEW_COLOURS}, {"ASAN_OPTIONS", asan}});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string tail = "  Real(T) or Imaginary(F) part : \n"
                           "Graphics device/type (? to see list, default /xw): Not enough colors available on this device\n";
  ASSERT_GE(r.out.size(), tail.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
  EXPECT_EQ(r.err, "vardolin: program stopped\n");
  EXPECT_EQ(e2e::read_lines(dir / "potreal.dat").size(), 2502u + 500u);
  EXPECT_FALSE(e2e::fs::exists(dir / "results.dat"));
}

}  // namespace

// The potential map: its dialogue, the two map files with their layout and
// orientation, the outline rows, and the map handed to the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "potential/potential.h"
#include "potential_fixture.h"
#include "potential_mod.h"

using vardolin::record::cplx;
using vardolin::record::param_type;
using vardolin::potential::Get_Potential;
using vardolin::potential::Linear_Grid;

namespace {

// "f<w>.5" of the map files, built by hand: 5 decimals, no sign on a zero,
// right-justified.
std::string f5(double v, int w) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.5f", v);
  std::string s = buf;
  // A value that rounds to zero from below prints as "-0.00000"; the map files write such a zero
  // unsigned, so the sign is dropped before padding.
  if (s == "-0.00000") s = "0.00000";
  // A value wider than the field becomes w asterisks. Otherwise it is padded on the left, e.g.
  // f5(2.0, 25) gives 18 spaces and "2.00000".
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Each label ends at column 25, 50 and 75, right-aligned over the three f5 fields of width 25 that
// every map row holds.
const std::string header = std::string(23, ' ') + "x1" + std::string(23, ' ') + "x2" +
                           std::string(16, ' ') + "potential";
// Labels end at columns 12 and 24, over the two f5 fields of width 12 of each outline row.
const std::string outline_header = std::string(10, ' ') + "xc" + std::string(10, ' ') + "yc";

struct Map {
  in_process::Outcome run;
  std::vector<std::string> re, im;
};

// One map of the island p with the given tables, answers on standard input.
Map make_map(const e2e::TempDir& dir, param_type p, const potfix::solution& s,
             const std::string& answers) {
  Map m;
  // The files are read back after the call even when the run ends in an error, so a test can check
  // which files were left or begun.
  m.run = potfix::call_in(dir.path(), answers, [&] { Get_Potential(s.Mpole_coef, s.int_X, s.int_Z, 1, p); });
  m.re = e2e::read_lines(dir / "potreal.dat");
  m.im = e2e::read_lines(dir / "potaimag.dat");
  return m;
}

// Reads whitespace-separated numbers until strtod consumes nothing, so "  1.5   -0.6" gives {1.5,
// -0.6} and parsing stops at the first non-number.
std::vector<double> numbers(const std::string& line) {
  std::vector<double> v;
  const char* c = line.c_str();
  char* end = nullptr;
  for (double x = std::strtod(c, &end); end != c; x = std::strtod(c, &end)) {
    v.push_back(x);
    c = end;
  }
  return v;
}

double screen_value(const std::string& out, const std::string& label) {
  const auto k = out.find(label);
  // NaN for a missing label makes any EXPECT_NEAR against it fail.
  if (k == std::string::npos) return NAN;
  return std::strtod(out.c_str() + k + label.size(), nullptr);
}

// Without multipoles the map is the applied potential outside the island, the
// inside constant within it and the potential continued into the substrate
// beyond the plane z = t: every row is checked byte for byte against that,
// with the written coordinates of the orientation table.
TEST(PotentialMap, RowsOrientationAndOutlineOfBothShapesAndAllPlanes) {
  struct Case {
    double rpar, rperp;
    char plane;
    double cut;
    bool real;
    int outline_rows;
  };
  // outline_rows is the count after the outline header. It is 500 for the substrate line alone (a
  // cut of 1.6 misses the oblate island of half-width 8.8/7 ≈ 1.257), and 1500 with the two halves
  // of the island's section. A z cut gives one ring of 500 rows, or none when it lies beyond t =
  // 0.6 (0.61, 1.2).
  const Case cases[] = {
      {8.8, 7.0, 'x', 0.5, true, 1500},  {8.8, 7.0, 'y', 1.6, false, 500},
      {8.8, 7.0, 'x', 0.0, false, 1500}, {4.0, 8.0, 'y', -0.0, true, 1500},
      {8.8, 7.0, 'z', 0.2, true, 500},   {8.8, 7.0, 'z', 0.61, false, 0},
      {4.0, 8.0, 'x', 0.3, false, 1500}, {4.0, 8.0, 'y', 0.8, true, 500},
      {4.0, 8.0, 'z', -0.9, true, 500},  {4.0, 8.0, 'z', 1.2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.plane) + " " + std::to_string(c.rpar) + " " +
                 std::to_string(c.cut));
    const double t = 0.6, th = 0.7, ph = 0.5;
    const cplx es(2.0, 0.3);
    param_type p = potfix::island(c.rpar, c.rperp, t, 3, es, cplx(-5.0, 0.8));
    p.field_theta = th;
    p.field_phi = ph;
    const bool oblate = c.rperp < c.rpar;
    // With the amplitudes all zero, the map has the closed form computed below.
    const potfix::solution s = potfix::tables_only(p);
    e2e::TempDir dir;
    const Map m = make_map(dir, p, s,
                           std::string(1, c.plane) + "\n" + std::to_string(c.cut) + "\n" +
                               (c.real ? "T" : "F") + "\n/null\n");
    ASSERT_FALSE(m.run.error) << m.run.error->what();
    ASSERT_EQ(m.re.size(), 2502u + c.outline_rows);
    ASSERT_EQ(m.im.size(), m.re.size());
    EXPECT_EQ(m.re[0], header);
    EXPECT_EQ(m.im[0], header);
    EXPECT_EQ(m.re[2501], outline_header);
    EXPECT_EQ(m.im[2501], outline_header);

    const double req = c.rpar / c.rperp;
    const cplx kappa = 1.0 / es;
    // The inside constant -cos(theta) (kappa - 1)(1 - t)^2 / 4 for these truncated-surface tables.
    const cplx K = -std::cos(th) * (kappa - 1.0) * (1.0 - t) * (1.0 - t) / 4.0;
    std::vector<double> g(50);
    // 50 grid values from -2 to about 2 in steps of 4/49.
    Linear_Grid(g.data(), -2.0, 4.0 / 49.0, 50);
    double vmax = -1e300, vmin = 1e300;
    int mismatches = 0;
    for (int i = 0; i < 50; ++i) {
      for (int j = 0; j < 50; ++j) {
        // In-plane coordinates span 2 radius_par/radius_perp along x and y.
        const double gu = g[i] * req, gv = c.plane == 'z' ? g[j] * req : g[j];
        double x, y, z, x1, x2;
        // The written coordinates follow the orientation table. On x and y cuts x2 is always -z.
        // The oblate shape flips the sign of y in x1 on the x cut and in x2 on the z cut.
        if (c.plane == 'x') {
          x = c.cut, y = gu, z = gv;
          x1 = oblate ? -gu : gu, x2 = -gv;
        } else if (c.plane == 'y') {
          x = gu, y = c.cut, z = gv;
          x1 = gu, x2 = -gv;
        } else {
          x = gu, y = gv, z = c.cut;
          x1 = gu, x2 = oblate ? -gv : gv;
        }
        cplx V;
        // Inside the spheroid the constant; beyond the plane z = t the field continued into the
        // substrate with kappa; elsewhere the applied potential.
        if ((x * x + y * y) / (req * req) + z * z < 1.0)
          V = K;
        else if (z > t)
          V = -std::cos(th) * (kappa * (z - t) + t) -
              std::sin(th) * (x * std::cos(ph) + y * std::sin(ph));
        else
          V = -(z * std::cos(th) + std::sin(th) * (x * std::cos(ph) + y * std::sin(ph)));
        // The expected value passes through float first, so its five decimals match a map held in
        // single precision.
        const float vre = static_cast<float>(V.real()), vim = static_cast<float>(V.imag());
        // Row 0 is the header and i is the outer index, so i = 1, j = 0 is row 51.
        const std::size_t row = static_cast<std::size_t>(1 + 50 * i + j);
        if (m.re[row] != f5(x1, 25) + f5(x2, 25) + f5(vre, 25) ||
            m.im[row] != f5(x1, 25) + f5(x2, 25) + f5(vim, 25)) {
          // Only the first three differing rows are printed; the count is checked after the loops.
          if (++mismatches < 4)
            ADD_FAILURE() << "row " << row << "\n  " << m.re[row] << "\n  " << m.im[row]
                          << "\nexpected " << f5(x1, 25) << f5(x2, 25) << f5(vre, 25) << " / "
                          << f5(vim, 25);
        }
        // The display receives only the part that was asked for, so the extremes follow that part.
        const double shown = c.real ? vre : vim;
        vmax = std::max(vmax, shown);
        vmin = std::min(vmin, shown);
      }
    }
    EXPECT_EQ(mismatches, 0);
    // The display gets the chosen part of the same map.
    EXPECT_NEAR(screen_value(m.run.out, " Matrix maximun :"), vmax, 1e-6 * (1 + std::abs(vmax)));
    EXPECT_NEAR(screen_value(m.run.out, " Matrix minimum :"), vmin, 1e-6 * (1 + std::abs(vmin)));

    // Outline: both files alike; the substrate line, then the island's section.
    for (int n = 0; n < c.outline_rows; ++n)
      EXPECT_EQ(m.re[2502u + n], m.im[2502u + n]);
    // The substrate line sits at x2 = -t. The oblate abscissae are scaled by req when written, and
    // the prolate ones are built already scaled, so both reproduce the file's rounding.
    if (c.plane != 'z' && c.outline_rows > 0) {
      std::vector<double> w(500);
      Linear_Grid(w.data(), oblate ? -2.0 : -2.0 * req, oblate ? 4.0 / 499.0 : (4.0 / 499.0) * req,
                  500);
      for (int n = 0; n < 500; ++n)
        EXPECT_EQ(m.re[2502u + n], f5(oblate ? w[n] * req : w[n], 12) + f5(-t, 12)) << n;
    }
    // A z cut has no substrate line, so the island's ring starts at the first outline row.
    const int first_island = c.plane == 'z' ? 0 : 500;
    for (int n = first_island; n < c.outline_rows; ++n) {
      const std::vector<double> xy = numbers(m.re[2502u + n]);
      ASSERT_EQ(xy.size(), 2u);
      // Two fields of width 12.
      ASSERT_EQ(m.re[2502u + n].size(), 24u);
      if (c.plane == 'z') {
        // The ring radius is req * sqrt(1 - cut^2), e.g. 0.5 * sqrt(0.19) ≈ 0.218 for the prolate
        // island at z = -0.9.
        EXPECT_NEAR(std::hypot(xy[0], xy[1]), req * std::sqrt(1.0 - c.cut * c.cut), 2e-5);
      } else {
        // (W, -Z) on the section of the spheroid, on the island's side of the plane.
        const double level = (xy[0] * xy[0] + c.cut * c.cut) / (req * req) + xy[1] * xy[1];
        EXPECT_NEAR(level, 1.0, 1e-4) << m.re[2502u + n];
        // -Z >= -t, that is Z <= t, keeps the section on the island's side of the substrate plane.
        EXPECT_GE(xy[1], -t - 1e-5);
        // Outline rows 500..999 hold the half with W >= 0, the rest the half with W <= 0.
        EXPECT_TRUE(n < 1000 ? xy[0] >= 0.0 : xy[0] <= 0.0) << n;
      }
    }
  }
}

TEST(PotentialMap, RealDielectricConstantsGiveAnImaginaryMapOfZeros) {
  e2e::TempDir dir;
  param_type p = potfix::island(8.8, 7.0, 0.3, 4, cplx(3.0, 0.0), cplx(-4.0, 0.0));
  const auto here = e2e::fs::current_path();
  // The solver logs into the working directory, so it runs inside dir and the previous directory
  // is restored afterwards.
  e2e::fs::current_path(dir.path());
  const potfix::solution s = potfix::solved(p);
  e2e::fs::current_path(here);
  const Map m = make_map(dir, p, s, "y\n-0.4\nF\n/null\n");
  ASSERT_FALSE(m.run.error) << m.run.error->what();
  ASSERT_EQ(m.im.size(), 2502u + 1500u);
  bool some_real = false;
  for (int k = 1; k <= 2500; ++k) {
    // The third field must be exactly an unsigned zero. some_real guards against a map that is
    // zero in both parts.
    EXPECT_EQ(m.im[k].substr(50), f5(0.0, 25)) << k;
    some_real = some_real || numbers(m.re[k]).at(2) != 0.0;
  }
  EXPECT_TRUE(some_real);
  EXPECT_EQ(screen_value(m.run.out, " Matrix maximun :"), 0.0);
  EXPECT_EQ(screen_value(m.run.out, " Matrix minimum :"), 0.0);
}

// The dialogue: refusals with their messages, silent re-prompts for answers
// that cannot be read, empty lines skipped.
TEST(PotentialMap, DialogueRefusalsAndRepromptsOfTheDefaultOblateIsland) {
  param_type p = potfix::island(8.8, 7.0, 0.99, 2, cplx(3.0, 0.1), cplx(-4.0, 0.3));
  const potfix::solution s = potfix::tables_only(p);
  e2e::TempDir dir;
  // "X" is refused with a message and "xz" is taken as x. 2.515 exceeds 2 * 8.8/7 ≈ 2.5143 and is
  // refused; "abc" re-prompts silently; the empty line is skipped without a prompt; 2.514 is
  // accepted; "maybe" re-prompts for the part.
  const Map m = make_map(dir, p, s, "X\nxz\n2.515\nabc\n\n2.514\nmaybe\nT\n/null\n");
  ASSERT_FALSE(m.run.error) << m.run.error->what();
  const std::string plane = "  Enter the plane of cut (x-y-z) : \n";
  const std::string value = "  Enter the value of cut : \n";
  const std::string part = "  Real(T) or Imaginary(F) part : \n";
  const std::string expected = plane + "  Error in the choice of plane-cut ! \n" + plane + value +
                               "  Error in the choice of cut-value (out of the grid) !\n" + value +
                               value + part + part;
  EXPECT_EQ(m.run.out.substr(0, expected.size()), expected);
  EXPECT_EQ(m.re.size(), 2502u + 500u);  // x = 2.514 misses the island
  // The first 50 rows share x1 and run through the 50 values of x2.
  for (int k = 1; k <= 50; ++k) EXPECT_EQ(m.re[k].substr(0, 25), f5(2.0 * 8.8 / 7.0, 25)) << k;
  EXPECT_EQ(m.re[1].substr(25, 25), f5(2.0, 25));
  // The last grid value carries float-step rounding, which the written x2 reproduces.
  EXPECT_EQ(m.re[50].substr(25, 25), f5(-2.0000000000000018, 25));
  EXPECT_NE(m.re[51].substr(0, 25), m.re[50].substr(0, 25));
}

TEST(PotentialMap, CutLimitsOfBothShapes) {
  struct Case {
    double rpar, rperp;
    const char* plane;
    const char* value;
    bool accepted;
  };
  // Accepted cuts lie within ±2 req on x and y (±2.514 oblate, ±1.0 prolate) and within ±2 on z.
  const Case cases[] = {
      {8.8, 7.0, "x", "2.514", true},  {8.8, 7.0, "y", "-2.515", false},
      {8.8, 7.0, "z", "2.0", true},    {8.8, 7.0, "z", "-2.0001", false},
      {4.0, 8.0, "x", "1.0", true},    {4.0, 8.0, "y", "1.01", false},
      {4.0, 8.0, "z", "-2.0", true},   {4.0, 8.0, "z", "2.01", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plane) + " " + c.value + " " + std::to_string(c.rpar));
    param_type p = potfix::island(c.rpar, c.rperp, 0.5, 1, cplx(3.0, 0.1), cplx(-4.0, 0.3));
    const potfix::solution s = potfix::tables_only(p);
    e2e::TempDir dir;
    // A refused value is followed by an accepted 0.
    const Map m =
        make_map(dir, p, s, std::string(c.plane) + "\n" + c.value + "\n0\nT\n/null\n");
    ASSERT_FALSE(m.run.error) << m.run.error->what();
    const bool refused =
        m.run.out.find(" Error in the choice of cut-value (out of the grid) !") != std::string::npos;
    EXPECT_EQ(refused, !c.accepted) << m.run.out;
  }
}

TEST(PotentialMap, EndOfInputEndsTheProgramWithStatusOne) {
  param_type p = potfix::island(8.8, 7.0, 0.99, 2, cplx(3.0, 0.1), cplx(-4.0, 0.3));
  const potfix::solution s = potfix::tables_only(p);
  e2e::TempDir dir;
  e2e::write_file(dir / "potreal.dat", "earlier map\n");
  // Input ends at the cut-value prompt, which is reported as a read failure on standard input
  // located in the potential source.
  const Map m = make_map(dir, p, s, "y\n");
  EXPECT_TRUE(in_process::is_io_failure(m.run.error, 2, "READ", "standard input", "End of file",
                                        "potential/src/potential_mod.cpp:"));
  // The dialogue comes before the files are opened: an earlier map stays
  // whole and no file is begun.
  EXPECT_EQ(m.re, std::vector<std::string>{"earlier map"});
  EXPECT_FALSE(e2e::fs::exists(dir / "potaimag.dat"));
}

TEST(PotentialMap, IslandBelowThePlaneIsRefusedAndNoFileTouched) {
  param_type p = potfix::island(8.8, 7.0, -0.5, 2, cplx(3.0, 0.1), cplx(-4.0, 0.3));
  const potfix::solution s = potfix::tables_only(p);
  e2e::TempDir dir;
  e2e::write_file(dir / "potreal.dat", "earlier map\n");
  // t = -0.5 puts the island's centre below the substrate plane; the refusal comes before any
  // prompt.
  const Map m = make_map(dir, p, s, "x\n0\nT\n/null\n");
  EXPECT_FALSE(m.run.error);
  EXPECT_EQ(m.run.out, "  The below case for the potential is not supported yet !\n");
  EXPECT_EQ(e2e::read_file(dir / "potreal.dat"), "earlier map\n");
  EXPECT_FALSE(e2e::fs::exists(dir / "potaimag.dat"));
}

// A device that cannot be opened (no display, a mistyped name) costs the
// plot only: a warning naming the device, and the files get their outline.
// End of input at the device prompt ends the program like at any prompt.
TEST(PotentialMap, DeviceThatCannotOpenLeavesCompleteFilesAndEndOfInputStops) {
  param_type p = potfix::island(8.8, 7.0, 0.7, 2, cplx(3.0, 0.1), cplx(-4.0, 0.3));
  const potfix::solution s = potfix::tables_only(p);
  const std::string prompt = "Graphics device/type (? to see list, default /xw):";
  // call_in removes the X display, so /xw cannot open. An empty answer falls back to the /xw
  // default and gets the same warning.
  for (const std::string device : {"/xw", "/nonsense", ""}) {
    SCOPED_TRACE(device);
    e2e::TempDir dir;
    const Map m = make_map(dir, p, s, "x\n0.2\nT\n" + device + "\n");
    EXPECT_FALSE(m.run.error) << m.run.error->what();
    EXPECT_EQ(m.run.out.find("Matrix"), std::string::npos);
    const std::string warning = prompt + " WARNING (Contour) : cannot open the plotting device " +
                                (device.empty() ? "/xw" : device) + ", the map is not shown\n";
    EXPECT_NE(m.run.out.find(warning), std::string::npos) << m.run.out;
    ASSERT_EQ(m.re.size(), 2502u + 1500u);
    EXPECT_EQ(m.im.size(), m.re.size());
    EXPECT_EQ(m.re[2501], outline_header);
  }
  {
    // "?" lists the devices and asks again.
    e2e::TempDir dir;
    // A "?" with surrounding spaces still lists the devices, which include /png, and prompts
    // again.
    const Map m = make_map(dir, p, s, "x\n0.2\nT\n ? \n/null\n");
    EXPECT_FALSE(m.run.error) << m.run.error->what();
    const auto first = m.run.out.find(prompt);
    ASSERT_NE(first, std::string::npos) << m.run.out;
    const auto second = m.run.out.find(prompt, first + 1);
    ASSERT_NE(second, std::string::npos) << m.run.out;
    EXPECT_NE(m.run.out.substr(first, second - first).find("/png"), std::string::npos) << m.run.out;
    EXPECT_NE(m.run.out.find(" Matrix maximun :", second), std::string::npos) << m.run.out;
    EXPECT_EQ(m.re.size(), 2502u + 1500u);
  }
  e2e::TempDir dir;
  // No answer is left for the device prompt, so the read failure comes from the graphics code.
  const Map m = make_map(dir, p, s, "x\n0.2\nT\n");
  EXPECT_EQ(m.run.out.substr(m.run.out.size() - prompt.size()), prompt);
  EXPECT_TRUE(in_process::is_io_failure(m.run.error, 2, "READ", "standard input", "End of file",
                                        "optics/src/graphics_map.cpp:"));
  // The files were complete before the prompt.
  ASSERT_EQ(m.re.size(), 2502u + 1500u);
  EXPECT_EQ(m.im.size(), m.re.size());
  EXPECT_EQ(m.re[2501], outline_header);
}

// The answers persist from one map to the next: a slash keeps them.
TEST(PotentialMap, AnswersPersistAcrossMaps) {
  param_type p = potfix::island(8.8, 7.0, 0.7, 2, cplx(3.0, 0.1), cplx(-4.0, 0.3));
  const potfix::solution s = potfix::tables_only(p);
  e2e::TempDir dir;
  // The second map answers "/" to the plane, cut and part prompts, keeping y, 0.3 and F, and then
  // opens /null again.
  const auto r = potfix::call_in(dir.path(), "y\n0.3\nF\n/null\n/\n/\n/\n/null\n", [&] {
    Get_Potential(s.Mpole_coef, s.int_X, s.int_Z, 1, p);
    // The first real map is moved aside so that the second map's file can be compared with it.
    e2e::fs::rename("potreal.dat", "first_real.dat");
    Get_Potential(s.Mpole_coef, s.int_X, s.int_Z, 1, p);
  });
  ASSERT_FALSE(r.error) << r.error->what();
  EXPECT_EQ(e2e::read_file(dir / "potreal.dat"), e2e::read_file(dir / "first_real.dat"));
  EXPECT_EQ(e2e::read_lines(dir / "potreal.dat").size(), 2502u + 1500u);
  // Kept answers raise no refusal.
  EXPECT_EQ(r.out.find("Error"), std::string::npos);
}

}  // namespace

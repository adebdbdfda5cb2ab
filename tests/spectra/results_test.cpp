// The results file, the screen summary, the polarizability table and the
// spectrum plot, byte for byte where the layout is fixed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "spectra_support.h"

using vardolin::record::param_type;
using vardolin::optics::close_polarizability_table;
using vardolin::optics::plot_spectrum;
using vardolin::optics::write2screen2file;
using vardolin::optics::write_polarizability_record;

using namespace spectra_test;

namespace {

// Free-format fields built from the layout rules: a double in fixed form
// (right-justified in 20 columns, then 5 blanks) or in exponent form
// (right-justified in 25 columns); a text at its declared length.
std::string fixed(const std::string& digits) {
  // The digits must fit in 20 columns. Example: "1.500000000000000" has 17 characters, giving 3
  // blanks, the digits and 5 blanks, 25 in all.
  return std::string(20 - digits.size(), ' ') + digits + "     ";
}
// "6.2500000000000000E-002" has 23 characters, so 2 leading blanks.
std::string expo(const std::string& digits) { return std::string(25 - digits.size(), ' ') + digits; }
// Pads s on the right to n characters; s must not be longer than n.
std::string text(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

param_type results_param(const char* out) {
  // Three energies on one transparent substrate. The outer fields below all appear in the header.
  param_type p = make_param({1.5, 2.0, 2.5}, {{2.25, 0}, {2.25, 0}, {2.25, 0}}, "constitutive", out, "p");
  p.geometry = "island";
  p.energy_min = 1.5;
  p.energy_max = 2.5;
  p.island_material = "ag";
  p.coating_material = "ag";
  p.coating_thickness = 1.0;
  p.island_type = "oblate";
  p.substrate_material = "mgo";
  p.mean_free_path = "none";
  // Written as " F" in the header.
  p.surface_effects = false;
  p.interaction = "none";
  p.temperature = 300.0;
  p.radius_par = 8.5;
  p.radius_perp = 7.0;
  p.truncation = 0.75;
  p.abs_truncation = 0.75;
  p.xi0 = 0.5;
  p.foci_distance = 14.0;
  p.coverage = 0.25;
  p.network = "square";
  p.lattice_constant = 20.0;
  // Written as an integer right-justified in 12 columns.
  p.Mpole_order = 5;
  p.shape_ratio = 1.25;
  // The only header value written in exponent form.
  p.density = 0.0625;
  p.mean_thickness = 2.5;
  // The surrounding blanks are dropped: the file checked is run1.dat.
  p.result_file = "  run1  ";
  p.compare_exp = false;
  return p;
}

// Largest value twice (the first one counts), smallest in the middle.
rt::FArray<double, 1> results_spectrum() {
  rt::FArray<double, 1> s({{{1, 3}}});
  // 0.046875 = 3/64 is exact in binary. It appears at 1.5 and 2.5 eV, and the header reports 1.5
  // eV.
  s(1) = 0.046875;
  s(2) = -0.0123;
  s(3) = 0.046875;
  return s;
}

// The third data column is a constant divided by the energy: 1.5 × 826.56165 = 2.0 × 619.92123 ≈
// 1239.84. The Max and Min lines are present in the file for every quantity.
std::string expected_file(const std::string& out) {
  auto line = [](const std::string& label, const std::string& value) {
    // Each header line is the label, one blank, the field and a newline.
    return label + " " + value + "\n";
  };
  return "# HEADER \n" + line("# Type of model             : ", text("island", 10)) +
         line("# Calculation of            : ", text(out, 4)) +
         line("# Energy min                : ", fixed("1.500000000000000")) +
         line("# Energy max                : ", fixed("2.500000000000000")) +
         line("# Incident angle (rad)      : ", fixed("0.7853981633974483")) +
         line("# Polarisation              : ", "p") +
         line("# Film material             : ", text("ag", 10)) +
         line("# Coating material          : ", text("ag", 10)) +
         line("# Coating layer thichkness  : ", fixed("1.000000000000000")) +
         line("# Geometry                  : ", text("oblate", 10)) +
         line("# Substrate material        : ", text("mgo", 10)) +
         line("# Fresnel formulae          : ", text("constitutive", 20)) +
         line("# Finite size effects       : ", text("none", 20)) +
         line("# Surface effects           : ", " F") +
         line("# Interactions              : ", text("none", 10)) +
         line("# Temperature (K)           : ", fixed("300.0000000000000")) +
         line("# Parallel radius (nm)      : ", fixed("8.500000000000000")) +
         line("# Perpendicular radius (nm) : ", fixed("7.000000000000000")) +
         line("# Truncation parameter      : ", fixed("0.7500000000000000")) +
         line("# Flattening parameter(xi0) : ", fixed("0.5000000000000000")) +
         line("# Foci distance (nm)        : ", fixed("14.00000000000000")) +
         line("# Coverage                  : ", fixed("0.2500000000000000")) +
         line("# Network                   : ", text("square", 15)) +
         line("# Lattice constant          : ", fixed("20.00000000000000")) +
         line("# # multipoles              : ", "           5") +
         line("# Shape ratio               : ", fixed("1.250000000000000")) +
         line("# Density                   : ", expo("6.2500000000000000E-002")) +
         line("# Mean thickness (nm)       : ", fixed("2.500000000000000")) +
         "# Max  at :   E =  " + fixed("1.500000000000000") + "    value =  " +
         expo("4.6875000000000000E-002") + "\n" +
         "# Min  at :   E =  " + fixed("2.000000000000000") + "    value =  " +
         expo("-1.2300000000000000E-002") + "\n" +
         "#\n"
         "# FORMAT:  Energy (eV)         Value          Wavelength (nm)\n"
         "#\n"
         "      0.15000000E+01      0.46875000E-01      0.82656165E+03\n"
         "      0.20000000E+01     -0.12300000E-01      0.61992123E+03\n"
         "      0.25000000E+01      0.46875000E-01      0.49593699E+03\n";
}

// The screen shows the extremes only when asked; the file always has them.
std::string expected_summary(bool extremes) {
  const std::string rule = " " + std::string(52, '-') + "\n";
  // Screen values are rounded to 4 decimals: 0.046875 becomes 0.0469.
  return "\n" + rule + " ----------- Calculated parameters ------------------\n" + rule + "\n" +
         (extremes ? " Max  at :   E =   1.5000   value =     0.0469\n"
                     " Min  at :   E =   2.0000   value =    -0.0123\n"
                   : "") +
         "\n"
         " Shape ratio               :   1.2500\n"
         " Mean film thickness (nm)  :   2.5000\n"
         "\n";
}

}  // namespace

TEST(ResultsFile, LayoutAndSummaryOfEachQuantity) {
  // The plot cannot open without a display: a warning after the complete
  // results file, and the routine returns.
  for (const char* out : {"DR", "DT", "R", "T", "A"}) {
    // Each quantity gets a fresh directory, so no file is carried over.
    e2e::TempDir dir;
    param_type p = results_param(out);
    const auto spectrum = results_spectrum();
    const auto r = run_in(dir.path(), [&] { write2screen2file(spectrum, p); });
    EXPECT_FALSE(r.error);
    EXPECT_EQ(e2e::read_file(dir / "run1.dat"), expected_file(out)) << out;
    // Only DR and DT, whose names start with 'D', show the extremes on screen.
    const bool extremes = std::string(out)[0] == 'D';
    EXPECT_EQ(r.out,
              expected_summary(extremes) +
                  " WARNING (plot_spectrum) : cannot open the plotting device /xwin, the spectrum is not plotted\n")
        << out;
  }
}

TEST(ResultsFile, ALongerEarlierFileIsReplacedWhole) {
  e2e::TempDir dir;
  std::string old;
  // 200 lines, far longer than the new file. Equality below shows no tail of the old content
  // survives.
  for (int k = 0; k < 200; ++k) old += "an earlier, longer results file\n";
  e2e::write_file(dir / "run1.dat", old);
  param_type p = results_param("DR");
  const auto spectrum = results_spectrum();
  EXPECT_FALSE(run_in(dir.path(), [&] { write2screen2file(spectrum, p); }).error);
  EXPECT_EQ(e2e::read_file(dir / "run1.dat"), expected_file("DR"));
}

TEST(PolarizabilityTable, RecordsAccumulateUntilTheTableIsClosed) {
  e2e::TempDir dir;
  // The table is written to the current directory, so the test moves into dir and moves back after
  // the reads.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // The earlier content is replaced, not appended to: the first table holds only the two records.
  e2e::write_file(dir / "Polarizability.dat", "earlier content\nof another process\n");
  // -1234567.0 does not fit its field and prints as asterisks. -0.000004 rounds to 0.00000, and
  // 0.000005 rounds to 0.00001.
  write_polarizability_record(1.5, {0.123456, -2.5}, {-1234567.0, -0.000004});
  write_polarizability_record(12.0, {-0.5, 10.0}, {99999.999994, 0.000005});
  close_polarizability_table();
  const std::string first = e2e::read_file(dir / "Polarizability.dat");
  // After a close, the next record starts a new table; the second read holds only the 3.25 line.
  write_polarizability_record(3.25, {1.0, 0.0}, {0.0, -1.0});
  close_polarizability_table();
  const std::string second = e2e::read_file(dir / "Polarizability.dat");
  std::filesystem::current_path(here);
  EXPECT_EQ(first,
            "   1.50000     " "      0.12346     -2.50000        " "*************      0.00000\n"
            "  12.00000     " "     -0.50000     10.00000        " "  99999.99999      0.00001\n");
  EXPECT_EQ(second,
            "   3.25000     " "      1.00000      0.00000        " "      0.00000     -1.00000\n");
}

// The plot needs the X display of the test session (xvfb-run).
TEST(Plot, RunsToTheEndOnADisplay) {
  // Without DISPLAY the plot cannot open, so the test is skipped instead of failing.
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  {
    // One curve, answering the end-of-plot prompt.
    e2e::TempDir dir;
    param_type p = results_param("DR");
    const auto spectrum = results_spectrum();
    // The "\n" input answers the end-of-plot prompt.
    const auto r = run_in(dir.path(), [&] { write2screen2file(spectrum, p); }, true, "\n");
    EXPECT_FALSE(r.error);
    EXPECT_EQ(e2e::read_file(dir / "run1.dat"), expected_file("DR"));
    // rfind at position 0 checks that the screen output starts with the summary.
    EXPECT_EQ(r.out.rfind(expected_summary(true), 0), 0u);
  }
  {
    // Two curves, and a single point whose window is empty.
    e2e::TempDir dir;
    const float x[] = {1.5f, 2.0f, 2.5f}, y1[] = {0.1f, -0.2f, 0.3f}, y2[] = {2.0f, 1.0f, 0.0f};
    const auto r = run_in(
        dir.path(),
        [&] {
          plot_spectrum(x, y1, y2, 3, "Energy(eV)", "DR  ", "Differential Reflectivity");
          plot_spectrum(x, y1, nullptr, 1, "Energy(eV)", "R   ", "Coefficient of reflection");
        },
        true, "\n\n");
    EXPECT_FALSE(r.error);
  }
}

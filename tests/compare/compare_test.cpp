// Comparison with a measured spectrum: the file name in 25 characters, the
// free-format records, the bracket search and the interpolation, the screen
// block with the reliance factor, and the failures (missing file, energy out
// of range, short file). The plot at the end has no display here: each
// comparison that gets that far warns that the plot is left out and returns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "e2e.h"
#include "in_process.h"
#include "optics/optics.h"

using vardolin::record::param_type;
using vardolin::optics::compare_with_experiment;

namespace {

constexpr int kRecords = 1024;

struct Record {
  double e, v;
};

// Energies 1.0 to 6.115 eV in steps of 0.005 eV, value 0.2 E - 0.5.
std::vector<Record> linear_table() {
  std::vector<Record> t;
  for (int k = 0; k < kRecords; ++k) {
    const double e = 1.0 + k * 0.005;
    t.push_back({e, 0.2 * e - 0.5});
  }
  return t;
}

std::string records_text(const std::vector<Record>& t) {
  std::string s;
  char line[80];
  for (const auto& r : t) {
    std::snprintf(line, sizeof line, "%.6f %.6f\n", r.e, r.v);
    s += line;
  }
  return s;
}

const std::string kHeader = "# measured\n# sample 3\n\n1 2 3\n'energy' 'value'\n";

void write_measured(const e2e::TempDir& dir, const std::string& name,
                    const std::vector<Record>& t, const std::string& tail = "") {
  e2e::write_file(dir / name, kHeader + records_text(t) + tail);
}

// Runs the comparison for the grid `energy` with the computed `spectrum`, in
// the directory `dir` and without a display.
in_process::Outcome compare(const e2e::TempDir& dir, const std::vector<double>& energy,
                            const std::function<double(double)>& spectrum,
                            const std::string& exp_file = "experi", const std::string& out = "DR") {
  param_type p;
  const int n = static_cast<int>(energy.size());
  p.n_energy = n;
  p.exp_file = exp_file;
  p.out = out;
  p.energy.allocate({{{1, n}}});
  rt::FArray<double, 1> s({{{1, n}}});
  for (int i = 1; i <= n; ++i) {
    p.energy(i) = energy[i - 1];
    s(i) = spectrum(energy[i - 1]);
  }
  const in_process::WorkingDir cwd(dir.path());
  const in_process::NoDisplay no_display;
  return in_process::call([&] { compare_with_experiment(s, p, rt::pad("Differential Reflectivity", 40)); });
}

// The screen output of a completed comparison: the block of measured
// extremes and reliance factor, built from the layout rules
// (" Max  at :   E = " f8.4 "   value = " f10.4), then the warning of the
// plot that has no display (and the comparison returns: no error).
std::string block(const std::string& max_line, const std::string& min_line,
                  const std::string& chi2) {
  const std::string hyphens = " " + std::string(54, '-') + "\n";
  return "\n" + hyphens + " ------------ Experimental parameters -----------------\n" + hyphens +
         "\n" + max_line + "\n" + min_line + "\n\n  Reliance factor chi2 :" + chi2 + "\n\n" +
         " WARNING (plot_spectrum) : cannot open the plotting device /xwin, the spectrum is not plotted\n";
}

const std::string kMax = " Max  at :   E =   6.1150   value =     0.7230";
const std::string kMin = " Min  at :   E =   1.0000   value =    -0.3000";

const std::vector<double> kGrid = {1.5, 2.0012, 3.3, 4.9999, 5.0};

double linear(double e) { return 0.2 * e - 0.5; }

TEST(CompareWithExperiment, MeasuredEqualToComputedGivesZeroRelianceFactor) {
  e2e::TempDir dir;
  write_measured(dir, "experi.dat", linear_table());
  const auto r = compare(dir, kGrid, linear);
  EXPECT_EQ(r.out, block(kMax, kMin, "  0.0000"));
  EXPECT_FALSE(r.error);
}

TEST(CompareWithExperiment, RelianceFactorIsTheRootMeanSquareDeviation) {
  e2e::TempDir dir;
  write_measured(dir, "experi.dat", linear_table());
  // A constant offset of 0.25 at every energy.
  auto r = compare(dir, kGrid, [](double e) { return linear(e) + 0.25; });
  EXPECT_EQ(r.out, block(kMax, kMin, "  0.2500"));
  // Deviations 0 and 0.6 at two energies: sqrt(0.36 / 2).
  r = compare(dir, {2.0, 3.0}, [](double e) { return e < 2.5 ? linear(e) : linear(e) + 0.6; });
  EXPECT_EQ(r.out, block(kMax, kMin, "  0.4243"));
}

TEST(CompareWithExperiment, InterpolatesBetweenTheBracketingRecords) {
  // One record at 1 among zeros: a quarter step after it the measured value
  // is 0.75, three quarters of a step before it 0.25.
  e2e::TempDir dir;
  auto t = linear_table();
  for (auto& rec : t) rec.v = 0.0;
  t[400].v = 1.0;
  write_measured(dir, "experi.dat", t);
  const std::string max_line = " Max  at :   E =   3.0000   value =     1.0000";
  const std::string min_line = " Min  at :   E =   1.0000   value =     0.0000";
  auto r = compare(dir, {3.0 + 0.25 * 0.005}, [](double) { return 0.0; });
  EXPECT_EQ(r.out, block(max_line, min_line, "  0.7500"));
  r = compare(dir, {3.0 - 0.75 * 0.005}, [](double) { return 0.0; });
  EXPECT_EQ(r.out, block(max_line, min_line, "  0.2500"));
}

TEST(CompareWithExperiment, BracketIsChosenInSinglePrecision) {
  // The measured energy 3.0 is exact in single precision; a grid energy
  // 5e-8 below it rounds to it, so the bracket starts there and the steep
  // rise after it (slope 2e6 per eV) is extrapolated back by 5e-8 eV:
  // -0.1. A double-precision search would take the flat interval before it
  // and give 0.
  e2e::TempDir dir;
  auto t = linear_table();
  for (auto& rec : t) rec.v = 0.0;
  t[401].v = 1.0e4;
  write_measured(dir, "experi.dat", t);
  const std::string max_line = " Max  at :   E =   3.0050   value = 10000.0000";
  const std::string min_line = " Min  at :   E =   1.0000   value =     0.0000";
  const auto r = compare(dir, {3.0 - 5e-8}, [](double) { return 0.0; });
  EXPECT_EQ(r.out, block(max_line, min_line, "  0.1000"));
}

TEST(CompareWithExperiment, FallingTableWorksLikeARisingOne) {
  e2e::TempDir dir;
  auto t = linear_table();
  std::vector<Record> falling(t.rbegin(), t.rend());
  write_measured(dir, "experi.dat", falling);
  auto r = compare(dir, kGrid, linear);
  EXPECT_EQ(r.out, block(kMax, kMin, "  0.0000"));
  r = compare(dir, kGrid, [](double e) { return linear(e) - 0.125; });
  EXPECT_EQ(r.out, block(kMax, kMin, "  0.1250"));
}

TEST(CompareWithExperiment, GridEnergyAtTheEndsOfTheTableIsAccepted) {
  e2e::TempDir dir;
  write_measured(dir, "experi.dat", linear_table());
  // The last energy, also when it differs only beyond single precision.
  for (double last : {6.115, 6.115 + 1e-9}) {
    const auto r = compare(dir, {1.0, last}, linear);
    EXPECT_EQ(r.out, block(kMax, kMin, "  0.0000")) << last;
  }
}

TEST(CompareWithExperiment, GridEnergyBeyondTheTableStops) {
  e2e::TempDir dir;
  write_measured(dir, "experi.dat", linear_table());
  for (const auto& grid : {std::vector<double>{2.0, 6.1151}, std::vector<double>{0.999, 2.0}}) {
    const auto r = compare(dir, grid, linear);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(in_process::is_stop(r.error, " ERROR (write2file2screen) : Energy not in range \n", true));
  }
  // A falling table is out of range on the same side.
  auto t = linear_table();
  write_measured(dir, "experi.dat", std::vector<Record>(t.rbegin(), t.rend()));
  const auto r = compare(dir, {2.0, 6.1151}, linear);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(in_process::is_stop(r.error, " ERROR (write2file2screen) : Energy not in range \n", true));
}

TEST(CompareWithExperiment, MissingFileIsReportedWithTheWholeNameAndTheRunGoesOn) {
  e2e::TempDir dir;
  write_measured(dir, "experi.dat", linear_table());
  auto r = compare(dir, kGrid, linear, "  spectrum_of_may  ");
  EXPECT_EQ(r.out, " ERROR (write2screen2file) : File = spectrum_of_may.dat" + std::string(6, ' ') +
                       " non existing\n");
  EXPECT_EQ(r.err, "(pause: not a terminal, continuing)\n");
  EXPECT_FALSE(r.error);
  // A base name of 23 characters keeps ".d" only; 26 loses the extension and a character.
  r = compare(dir, kGrid, linear, "abcdefghijklmnopqrstuvw");
  EXPECT_EQ(r.out, " ERROR (write2screen2file) : File = abcdefghijklmnopqrstuvw.d non existing\n");
  EXPECT_FALSE(r.error);
  r = compare(dir, kGrid, linear, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(r.out, " ERROR (write2screen2file) : File = abcdefghijklmnopqrstuvwxy non existing\n");
  EXPECT_FALSE(r.error);
}

TEST(CompareWithExperiment, LongBaseNameReadsTheFileWithTheCutExtension) {
  e2e::TempDir dir;
  write_measured(dir, "abcdefghijklmnopqrstuvw.d", linear_table());
  const auto r = compare(dir, kGrid, linear, "abcdefghijklmnopqrstuvw");
  EXPECT_EQ(r.out, block(kMax, kMin, "  0.0000"));
}

TEST(CompareWithExperiment, RecordsMaySpanLinesAndWhatFollowsTheTableIsIgnored) {
  e2e::TempDir dir;
  const auto t = linear_table();
  std::string body;
  char line[80];
  for (int k = 0; k < kRecords; ++k) {
    if (k == 1023) {  // the largest value, its two numbers on two lines
      std::snprintf(line, sizeof line, "%.6f\n  %.6f\n", t[k].e, t[k].v);
    } else if (k == 10) {  // a comment after the second value, comma separated
      std::snprintf(line, sizeof line, "%.6f, %.6f  9.0 remark\n", t[k].e, t[k].v);
    } else {
      std::snprintf(line, sizeof line, "%.6f %.6f\n", t[k].e, t[k].v);
    }
    body += line;
  }
  // A second spectrum after the 1024th record, far outside the first one.
  std::vector<Record> second = t;
  for (auto& rec : second) rec.v = 100.0;
  e2e::write_file(dir / "experi.dat", kHeader + body + records_text(second));
  const auto r = compare(dir, kGrid, linear);
  EXPECT_EQ(r.out, block(kMax, kMin, "  0.0000"));
}

TEST(CompareWithExperiment, ShortFileEndsWithTheInputDiagnostic) {
  e2e::TempDir dir;
  auto t = linear_table();
  t.resize(1000);
  write_measured(dir, "experi.dat", t);
  const auto r = compare(dir, kGrid, linear);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(in_process::is_io_failure(r.error, 2, "READ", "experi.dat", "End of file",
                                        "optics/src/compare.cpp:"));
}

TEST(CompareWithExperiment, MeasuredExtremesArePrintedForEveryQuantity) {
  e2e::TempDir dir;
  auto t = linear_table();
  t[700].v = 0.7230;  // a second largest value: the first index holds it
  write_measured(dir, "experi.dat", t);
  const std::string max_line = " Max  at :   E =   4.5000   value =     0.7230";
  for (const char* out : {"R", "T", "A", "DR", "DT"}) {
    const auto r = compare(dir, kGrid, linear, "experi", out);
    EXPECT_EQ(r.out, block(max_line, kMin, "  0.0000")) << out;
  }
}

}  // namespace

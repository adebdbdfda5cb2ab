// Spectra with values that are not numbers, through the whole program: a
// warning box with their count and first energies, and extremes on the
// screen and in the results header that skip them and say so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

std::string rule(int n) { return " " + std::string(n, '-') + "\n"; }

// A free-format double of magnitude from 0.1 to below 10: fixed form with 16
// significant digits right-justified in 20 columns, then 5 blanks.
std::string fixed25(double v) {
  EXPECT_TRUE(std::abs(v) >= 0.1 && std::abs(v) < 10.0) << v;
  char buf[40];
  std::snprintf(buf, sizeof buf, std::abs(v) < 1.0 ? "%20.16f" : "%20.15f", v);
  return std::string(buf) + "     ";
}

std::string f8_4(double v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%8.4f", v);
  return buf;
}

// The grid of n energies from a to b, accumulated step by step.
std::vector<double> grid(double a, double b, int n) {
  std::vector<double> e(n);
  const double de = (b - a) / (n - 1.0);
  e[0] = a;
  for (int i = 1; i < n; ++i) e[i] = e[i - 1] + de;
  return e;
}

struct Row {
  double energy, value;
  std::string value_text;
};

std::vector<Row> data_rows(const e2e::fs::path& results) {
  std::vector<Row> rows;
  for (const auto& l : e2e::read_lines(results)) {
    if (l.empty() || l[0] == '#') continue;
    EXPECT_EQ(l.size(), 60u) << l;
    rows.push_back({std::strtod(l.substr(0, 20).c_str(), nullptr),
                    std::strtod(l.substr(20, 20).c_str(), nullptr), l.substr(20, 20)});
  }
  return rows;
}

std::string header_line(const e2e::fs::path& results, const std::string& start) {
  for (const auto& l : e2e::read_lines(results))
    if (l.rfind(start, 0) == 0) return l;
  return {};
}

}  // namespace

// The default silver film with the renormalised dipole interaction: near the
// resonance the renormalising passes run away and four values, 3.07 to
// 3.43 eV, are not numbers.
TEST(NonFiniteSpectrum, SomeValuesNanGetAWarningAndTheExtremesSkipThem) {
  e2e::TempDir dir;
  e2e::write_params(dir.path(), {{16, "RPT"}, {19, "dipole"}});
  const auto r = e2e::run(dir.path(), "n\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  const std::vector<double> e = grid(1.5, 5.0, 30);
  const auto rows = data_rows(dir / "results.dat");
  ASSERT_EQ(rows.size(), 30u);
  std::vector<int> nan_at;
  int i_max = -1, i_min = -1;
  for (int i = 0; i < 30; ++i) {
    if (!std::isfinite(rows[i].value)) {
      nan_at.push_back(i);
      continue;
    }
    if (i_max < 0 || rows[i].value > rows[i_max].value) i_max = i;
    if (i_min < 0 || rows[i].value < rows[i_min].value) i_min = i;
  }
  ASSERT_EQ(nan_at, (std::vector<int>{13, 14, 15, 16}));
  for (int i : nan_at) EXPECT_EQ(rows[i].value_text, "                -nan");

  const std::string box = "\n" + rule(58) + "  Warning (subroutine : write2screen2file) !\n"
                          "  4 of the 30 values of the spectrum are nan or infinite:\n"
                          "  they are written as they are, and the extremes skip them.\n"
                          "  Nan or infinite at (eV) :  3.0690  3.1897  3.3103  3.4310\n" + rule(58);
  const std::string summary = "\n" + rule(52) + " ----------- Calculated parameters ------------------\n" +
                              rule(52) + "\n";
  const auto at = r.out.find(box + summary);
  ASSERT_NE(at, std::string::npos) << r.out;

  // Screen: value and note after the usual fields.
  const std::string note = "   (nan or infinite values skipped: 4)";
  const std::string max_screen = " Max  at :   E = " + f8_4(e[i_max]) + "   value = ";
  const std::string min_screen = " Min  at :   E = " + f8_4(e[i_min]) + "   value = ";
  const auto k = at + box.size() + summary.size();
  const std::string screen_max = r.out.substr(k, r.out.find('\n', k) - k);
  ASSERT_EQ(screen_max.substr(0, max_screen.size()), max_screen) << r.out;
  EXPECT_EQ(screen_max.size(), max_screen.size() + 10 + note.size());
  EXPECT_NEAR(std::strtod(screen_max.c_str() + max_screen.size(), nullptr), rows[i_max].value, 5e-5);
  EXPECT_EQ(screen_max.substr(max_screen.size() + 10), note);
  EXPECT_NE(r.out.find("\n" + min_screen, k), std::string::npos) << r.out;

  // Results header: the free-format energy, text and value, then the note.
  for (const auto& [label, i] : {std::pair{std::string("# Max  at :   E = "), i_max},
                                 std::pair{std::string("# Min  at :   E = "), i_min}}) {
    const std::string line = header_line(dir / "results.dat", label);
    const std::string lead = label + " " + fixed25(e[i]) + " " + "   value = " + " ";
    ASSERT_EQ(line.substr(0, lead.size()), lead) << line;
    const double v = std::strtod(line.c_str() + lead.size(), nullptr);
    EXPECT_NEAR(v, rows[i].value, 5e-8 * std::abs(v));  // the row holds 8 digits
    EXPECT_EQ(line.substr(lead.size()), fixed25(v) + note);
  }
}

// A substrate equal to the ambient reflects nothing: every differential
// value divides by a zero bare reflectance.
TEST(NonFiniteSpectrum, ASubstrateEqualToTheAmbientHasNoFiniteValue) {
  e2e::TempDir dir;
  e2e::fs::create_directories(dir / "tables");
  e2e::fs::copy_file(e2e::fs::path(VARDOLIN_DATA_DIR) / "ag.nk", dir / "tables" / "ag.nk");
  std::string vacuum = "1 0.5 7.0 66\n";
  for (int j = 0; j < 66; ++j) vacuum += "1.0 0.0\n";
  e2e::write_file(dir / "tables" / "vacuum.nk", vacuum);
  e2e::write_params(dir.path(), {{1, "tables"}, {6, "Yamaguchi"}, {8, "vacuum"}, {24, "5"}, {25, "1"}});
  const auto r = e2e::run(dir.path(), "n\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  const std::string box = "\n" + rule(66) + "  Warning (subroutine : write2screen2file) !\n"
                          "  5 of the 5 values of the spectrum are nan or infinite:\n"
                          "  they are written as they are; no value is finite.\n"
                          "  Nan or infinite at (eV) :  1.5000  2.3750  3.2500  4.1250  5.0000\n" +
                          rule(66);
  EXPECT_NE(r.out.find(box), std::string::npos) << r.out;
  // The extremes fall back on the first energy and say there is no number.
  const std::regex screen(" (Max|Min)  at :   E =   1\\.5000   value = +-?(inf|nan)   \\(no finite value\\)\n");
  EXPECT_EQ(std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), screen), std::sregex_iterator()), 2)
      << r.out;
  for (const std::string label : {"# Max  at :   E = ", "# Min  at :   E = "}) {
    const std::string line = header_line(dir / "results.dat", label);
    const std::string lead = label + " " + fixed25(1.5) + " " + "   value = " + " ";
    ASSERT_EQ(line.substr(0, lead.size()), lead) << line;
    EXPECT_TRUE(std::regex_match(line.substr(lead.size()), std::regex(" +-?(inf|nan)   \\(no finite value\\)")))
        << line;
    EXPECT_EQ(line.size(), lead.size() + 25 + 20);
  }
  EXPECT_EQ(data_rows(dir / "results.dat").size(), 5u);
}

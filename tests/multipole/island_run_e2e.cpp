// The island model through the program: progress lines, the solver log with
// its two records per energy, and the multipole table, within one run, over
// two runs of one process, and afresh in a new process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

// Four energies (1.5 to 5 eV), three multipole orders, the multipole table,
// the Gauss-Legendre route.
const std::map<int, std::string> island_run = {
    {22, "T"}, {24, "4"}, {25, "3"}, {29, "gauleg"}};

std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t k = s.find(what); k != std::string::npos; k = s.find(what, k + 1)) ++n;
  return n;
}

// Lines of the solver log: those of the double-precision solves (78
// characters) and those of the fallback (20 characters).
std::pair<std::size_t, std::size_t> log_records(const e2e::fs::path& p) {
  std::size_t solves = 0, fallbacks = 0;
  for (const auto& l : e2e::read_lines(p)) {
    if (l.size() == 78) ++solves;
    if (l.size() == 20) ++fallbacks;
  }
  return {solves, fallbacks};
}

}  // namespace

TEST(IslandRun, ProgressLinesLogAndTableOfOneRunThenANewProcessStartsAfresh) {
  e2e::TempDir dir;
  e2e::write_params(dir.path(), island_run);
  // Without a display the run ends at the spectrum plot, after the model.
  auto r = e2e::run(dir.path(), "\nn\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string steps =
      "\n"
      "  Setting up all the integrals ! Wait...\n"
      "  Evaluating the polarizabilites ! Wait...\n"
      "   Energy (eV) :    1.500\n";
  ASSERT_NE(r.out.find(steps), std::string::npos) << r.out;
  for (const char* e : {"   Energy (eV) :    2.667\n", "   Energy (eV) :    3.833\n",
                        "   Energy (eV) :    5.000\n"})
    EXPECT_EQ(count(r.out, e), 1u) << e;
  const std::size_t progress = count(r.out, " ZMlinsolver under progress !!\n");
  auto [solves, fallbacks] = log_records(dir / "error_lin.dat");
  EXPECT_EQ(solves, 8u);
  EXPECT_EQ(fallbacks, progress);
  EXPECT_EQ(e2e::read_lines(dir / "error_lin.dat").size(), 8u + progress);

  auto table = e2e::read_lines(dir / "Multipole_Strenght.dat");
  ASSERT_EQ(table.size(), 4u);
  const char* energies[4] = {"   1.50000", "   2.66667", "   3.83333", "   5.00000"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(table[i].substr(0, 18), std::string(energies[i]) + std::string(8, ' '));
    EXPECT_EQ(table[i].size(), 18u + 6 * 20 + 5 * 5);
  }

  // A new process with two energies: both files hold only its records.
  e2e::write_params(dir.path(), {{22, "T"}, {24, "2"}, {25, "3"}, {29, "gauleg"}});
  r = e2e::run(dir.path(), "\nn\n");
  EXPECT_EQ(r.status, 0) << r.err;
  table = e2e::read_lines(dir / "Multipole_Strenght.dat");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1].substr(0, 10), "   5.00000");
  std::tie(solves, fallbacks) = log_records(dir / "error_lin.dat");
  EXPECT_EQ(solves, 4u);
  EXPECT_EQ(fallbacks, count(r.out, " ZMlinsolver under progress !!\n"));
}

TEST(IslandRun, TwoRunsOfOneProcessAccumulateTheirRecords) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed";
  e2e::TempDir dir, bin;
  e2e::write_params(dir.path(), island_run);
  // The program under a virtual X display (the spectrum plot needs one).
  const auto wrapper = bin / "vardolin-xvfb";
  e2e::write_file(wrapper, std::string("#!/bin/sh\nexec xvfb-run -a ") + VARDOLIN_BIN + "\n");
  chmod(wrapper.c_str(), 0755);
  // The plotting library's font and drawing caches are never freed; a leak
  // check of an instrumented build leaves them aside.
  const auto suppressions = bin / "lsan.supp";
  e2e::write_file(suppressions, "leak:libfontconfig.so\nleak:libcairo.so\n");
  // Return at each end-of-plot prompt; another simulation, then none.
  const auto r = e2e::run(dir.path(), "\ny\n\nn\n",
                          {{"LSAN_OPTIONS", "suppressions=" + suppressions.string()}},
                          wrapper.string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(count(r.out, "  Setting up all the integrals ! Wait...\n"), 2u);
  const auto table = e2e::read_lines(dir / "Multipole_Strenght.dat");
  ASSERT_EQ(table.size(), 8u);
  EXPECT_EQ(table[4], table[0]);
  EXPECT_EQ(table[7], table[3]);
  const auto [solves, fallbacks] = log_records(dir / "error_lin.dat");
  EXPECT_EQ(solves, 16u);
  EXPECT_EQ(fallbacks, count(r.out, " ZMlinsolver under progress !!\n"));
}

// A dielectric island (oblate 8.8/7 nm cut at t = 0.5, eps 6+0.5i) on a
// dielectric substrate (eps 3), both from tables of constant n and k: at high
// multipole orders the leading exterior amplitudes of the multipole table
// carry the five decimals of the same model evaluated in 40-digit arithmetic
// (Re of A_1 of the orders m = 0 and 1).
TEST(IslandRun, LeadingAmplitudesOfHighOrdersHaveTheFortyDigitDecimals) {
  e2e::TempDir dir;
  const auto table_of = [](std::complex<double> eps) {
    const std::complex<double> nk = std::sqrt(eps);
    char rec[80];
    std::snprintf(rec, sizeof rec, "%.17g %.17g\n", nk.real(), nk.imag());
    return std::string("1 0.5 10.0 2\n") + rec + rec;
  };
  e2e::write_file(dir / "data" / "isl.nk", table_of({6.0, 0.5}));
  e2e::write_file(dir / "data" / "sub.nk", table_of({3.0, 0.0}));
  struct order_case {
    const char* M;
    const char* re_a1_m0;
    const char* re_a1_m1;
  };
  for (const order_case c : {order_case{"17", "   1.12948", "  -1.11673"}, order_case{"20", "   1.12969", "  -1.11675"},
                             order_case{"24", "   1.12989", "  -1.11676"}}) {
    e2e::write_params(dir.path(), {{1, "'" + (dir / "data").string() + "'"},
                                   {7, "isl"},
                                   {8, "sub"},
                                   {15, "0.5"},
                                   {22, "T"},
                                   {24, "2"},
                                   {25, c.M}});
    const auto r = e2e::run(dir.path(), "\nn\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto table = e2e::read_lines(dir / "Multipole_Strenght.dat");
    ASSERT_EQ(table.size(), 2u) << c.M;
    EXPECT_EQ(table[0].substr(18, 10), c.re_a1_m0) << "M = " << c.M;
    EXPECT_EQ(table[0].substr(43, 10), c.re_a1_m1) << "M = " << c.M;
  }
}

namespace {

// The spectrum values of a results file: the data lines, then the values of
// the two extremes of the header (written with all their digits).
std::vector<double> spectrum_of(const e2e::fs::path& results) {
  std::vector<double> values, extremes;
  for (const auto& line : e2e::read_lines(results)) {
    if (line.rfind("# Max", 0) == 0 || line.rfind("# Min", 0) == 0) {
      extremes.push_back(std::stod(line.substr(line.find("value =") + 7)));
    } else if (!line.empty() && line[0] != '#') {
      double e, v;
      if (std::sscanf(line.c_str(), "%lf %lf", &e, &v) == 2) values.push_back(v);
    }
  }
  values.insert(values.end(), extremes.begin(), extremes.end());
  return values;
}

// The spectrum of the default film with islands of radii r_par, r_perp (nm)
// and the multipole order M.
std::vector<double> island_spectrum(const std::string& r_par, const std::string& r_perp, int M) {
  e2e::TempDir dir;
  e2e::write_params(dir.path(), {{12, r_par}, {13, r_perp}, {25, std::to_string(M)}});
  const auto r = e2e::run(dir.path(), "\nn\n");
  EXPECT_EQ(r.status, 0) << r.err;
  return spectrum_of(dir / "results.dat");
}

double largest_difference(const std::vector<double>& a, const std::vector<double>& b) {
  EXPECT_EQ(a.size(), b.size());
  double d = 0;
  for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) d = std::max(d, std::fabs(a[k] - b[k]));
  return d;
}

double range_of(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
}

}  // namespace

// Nearly spherical islands: the surface lies at a large spheroidal coordinate
// (xi0 = 30 for radii 10.156 and 10.150407 nm), where the spectrum must not
// react to a change of radius_perp by one part in 10^13; and an oblate and a
// prolate island on either side of the sphere give nearly the same spectrum.
TEST(IslandRun, NearlySphericalIslandsAreStableAndMeetAtTheSphere) {
  for (int M : {4, 10}) {
    const auto a = island_spectrum("10.156", "10.150407", M);
    const auto b = island_spectrum("10.156", "10.150407000001015", M);
    ASSERT_FALSE(a.empty());
    EXPECT_LT(largest_difference(a, b), 1e-8 * range_of(a)) << "M = " << M;
  }
  const auto oblate = island_spectrum("10.001", "10.0", 10);
  const auto prolate = island_spectrum("10.0", "10.001", 10);
  ASSERT_FALSE(oblate.empty());
  EXPECT_LT(largest_difference(oblate, prolate), 2e-3 * range_of(oblate));
}

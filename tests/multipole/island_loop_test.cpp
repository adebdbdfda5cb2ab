// The island-model step of a run: progress lines, two logged solves per
// energy, the potential-map branch, the releases, and the multipole table
// "Multipole_Strenght.dat" with its line layout and its life in a process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "multipole_fixture.h"
#include "run/steps.h"

using vardolin::record::cplx;
using vardolin::record::Integration;
using vardolin::record::param_type;
using vardolin::record::parse_modes;
using vardolin::record::set_mode;
using vardolin::run::run_arrays;
using vardolin::run::run_island_model;
using vardolin::run::write_multipole_record;

namespace {

// A number as "f10.5" lays it out, for values that are no rounding ties.
std::string f10_5(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%10.5f", v);
  std::string s = b;
  if (s.size() > 10) return std::string(10, '*');
  if (s.find("-0.00000") != std::string::npos) s = "   0.00000";
  return s;
}

// Exterior amplitudes with distinct digits: row j, order m.
cplx amplitude(int j, int m) { return {j + 0.123454 + 0.5 * m, -0.5 * m - 1e-7 * j}; }

rt::FArray<cplx, 2> amplitudes(int M) {
  rt::FArray<cplx, 2> c({{{1, 2 * M}, {0, 1}}});
  for (int j = 1; j <= 2 * M; ++j)
    for (int m = 0; m <= 1; ++m) c(j, m) = amplitude(j, m);
  return c;
}

// The lines of one record built from the layout rules by hand.
std::vector<std::string> expected_record(double energy, const rt::FArray<cplx, 2>& c, int M) {
  std::vector<std::string> lines;
  std::string line = f10_5(energy) + std::string(8, ' ');
  int groups = 0;
  for (int j = 1; j <= M; ++j)
    for (int m = 0; m <= 1; ++m) {
      if (groups == 71) {
        lines.push_back(line);
        line.clear();
        groups = 0;
      }
      if (groups > 0) line += std::string(5, ' ');
      line += f10_5(c(j, m).real()) + f10_5(c(j, m).imag());
      ++groups;
    }
  lines.push_back(line);
  return lines;
}

}  // namespace

TEST(MultipoleTable, LineLayoutsForOneThirtyFiveAndThirtySixOrders) {
  struct Case {
    int M;
    std::vector<std::size_t> lengths;  // of the record's lines
  };
  const Case cases[] = {{1, {18 + 20 + 5 + 20}},
                        {35, {18 + 70 * 20 + 69 * 5}},
                        {36, {18 + 71 * 20 + 70 * 5, 20}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.M);
    mpt::ScopedTempCwd dir;
    param_type p = mpt::make_param(c.M, 1.0, 0.5, true, 2);
    p.energy(2) = 2.123456;
    rt::FArray<cplx, 2> coef = amplitudes(c.M);
    if (c.M == 1) coef(1, 0) = cplx(123456.0, -0.25);  // too wide for its field
    write_multipole_record(p, coef, 2);
    rt::close_all();
    const auto lines = e2e_lines(dir.path() / "Multipole_Strenght.dat");
    EXPECT_EQ(lines, expected_record(2.123456, coef, c.M));
    ASSERT_EQ(lines.size(), c.lengths.size());
    for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k].size(), c.lengths[k]);
  }
  // The hand-built layout itself, for one order: energy, 8 blanks, groups.
  EXPECT_EQ(expected_record(2.123456, [] {
              rt::FArray<cplx, 2> c({{{1, 2}, {0, 1}}});
              c(1, 0) = cplx(123456.0, -0.25);
              c(1, 1) = cplx(-1e-7, 1.0);
              return c;
            }(), 1)[0],
            "   2.12346        **********  -0.25000        0.00000   1.00000");
}

// The table's connection lasts as long as the program: the records of two
// runs in one program follow each other; the next program starts the table
// afresh (each program here begins and ends with every connection closed).
TEST(MultipoleTable, RecordsOfTwoRunsFollowEachOtherAndANewProgramStartsAfresh) {
  e2e::TempDir dir;
  const int M = 2;
  param_type p = mpt::make_param(M, 1.0, 0.5, true, 2);
  const rt::FArray<cplx, 2> coef = amplitudes(M);
  {
    const in_process::WorkingDir program(dir.path());
    write_multipole_record(p, coef, 1);  // first run
    write_multipole_record(p, coef, 2);
    write_multipole_record(p, coef, 1);  // second run
  }
  auto lines = e2e_lines(dir.path() / "Multipole_Strenght.dat");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 10), f10_5(1.5));
  EXPECT_EQ(lines[1].substr(0, 10), f10_5(2.0));
  EXPECT_EQ(lines[2], lines[0]);
  {
    const in_process::WorkingDir program(dir.path());
    write_multipole_record(p, coef, 2);
  }
  lines = e2e_lines(dir.path() / "Multipole_Strenght.dat");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 10), f10_5(2.0));
}

// ------------------------------------------------------------ the step
namespace {

struct IslandRun {
  param_type param;
  run_arrays arrays;
  // The oblate island of radius_perp 7 nm whose surface is xi0, cut at the
  // signed truncation ratio t (negative: centre below the plane), as a run
  // derives it; Gauss-Legendre integration with 80 nodes.
  IslandRun(int M, int nE, double xi0, double t)
      : param(island_record::island(7.0 * std::sqrt(xi0 * xi0 + 1.0) / xi0, 7.0, t)) {
    param.Mpole_order = M;
    set_mode(param, Integration::gauleg);
    param.n_gauleg = 80;
    mpt::set_distinct_grid(param, nE);
    arrays.Mpole_matrix.allocate({{{1, 2 * M}, {1, 2 * M}, {0, 1}}});
    arrays.Mpole_coef.allocate({{{1, 2 * M}, {0, 1}}});
    mpt::fill_synthetic(arrays.int_X, arrays.int_Z, M);
    mpt::fill_norm(arrays.norm_ll, M);
    arrays.island_response.allocate({{{1, 2}, {0, 1}, {1, nE}}});
    arrays.quad_amp.allocate({{{1, 3}, {1, nE}}});
    arrays.surf_coef.allocate({{{1, nE}}});
    arrays.spectrum.allocate({{{1, nE}}});
  }
};

std::size_t find_line(const std::vector<std::string>& lines, const std::string& s,
                      std::size_t from = 0) {
  for (std::size_t k = from; k < lines.size(); ++k)
    if (lines[k] == s) return k;
  return std::string::npos;
}

}  // namespace

TEST(IslandModel, EnergyLoopLinesLogsTableAndReleases) {
  mpt::ScopedTempCwd dir;
  // Centre below the plane: the potential map refuses it at once, after the
  // step's own two lines.
  IslandRun run(2, 3, 0.9, -0.5);
  run.param.write_multipoles = true;
  run.param.bound = "Pot";
  parse_modes(run.param);
  const auto r = in_process::call([&] { run_island_model(run.arrays, run.param, 2); });
  ASSERT_FALSE(r.error) << r.error->what();
  rt::close_all();
  EXPECT_FALSE(run.arrays.Mpole_matrix.allocated() || run.arrays.Mpole_coef.allocated() ||
               run.arrays.int_X.allocated() || run.arrays.int_Z.allocated() ||
               run.arrays.norm_ll.allocated() || run.arrays.island_response.allocated() ||
               run.arrays.quad_amp.allocated())
      << "model arrays released";
  EXPECT_TRUE(run.arrays.surf_coef.allocated() && run.arrays.spectrum.allocated())
      << "surface coefficients and spectrum kept";
  const auto out = mpt::split_lines(r.out);
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], "  Setting up all the integrals ! Wait...");
  const std::size_t ev = find_line(out, "  Evaluating the polarizabilites ! Wait...");
  ASSERT_NE(ev, std::string::npos);
  const std::size_t e1 = find_line(out, "   Energy (eV) :    1.500", ev);
  const std::size_t e2 = find_line(out, "   Energy (eV) :    2.000", e1);
  const std::size_t pot = find_line(out, "  Calculating the potential ! Wait...", e2);
  const std::size_t e3 = find_line(out, "   Energy (eV) :    2.500", e2);
  ASSERT_NE(e1, std::string::npos);
  ASSERT_NE(e2, std::string::npos);
  ASSERT_NE(e3, std::string::npos);
  ASSERT_NE(pot, std::string::npos);
  EXPECT_LT(pot, e3);
  EXPECT_EQ(out[pot + 1], "  Potential at : 2.000 eV");
  EXPECT_EQ(out[pot + 2], "  The below case for the potential is not supported yet !");
  // Two records per energy, one more for each fallback.
  const auto log = e2e_lines(dir.path() / "error_lin.dat");
  std::size_t fallbacks = 0;
  for (const auto& l : out) fallbacks += l == " ZMlinsolver under progress !!";
  EXPECT_EQ(log.size(), 6u + fallbacks);
  std::size_t short_records = 0;
  for (const auto& l : log) short_records += l.size() == 20;
  EXPECT_EQ(short_records, fallbacks);
  const auto table = e2e_lines(dir.path() / "Multipole_Strenght.dat");
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[1].substr(0, 10), "   2.00000");
  EXPECT_EQ(table[1].size(), 18u + 4 * 20 + 3 * 5);
}

TEST(IslandModel, UnknownBoundIsReportedAtThePotentialEnergyOnly) {
  mpt::ScopedTempCwd dir;
  IslandRun run(1, 3, 1.2, 0.3);
  run.param.bound = "pot";
  parse_modes(run.param);
  const auto r = in_process::call([&] { run_island_model(run.arrays, run.param, 3); });
  ASSERT_FALSE(r.error) << r.error->what();
  const auto out = mpt::split_lines(r.out);
  const std::string msg = " Error in the choice of param%bound ! (pot       )";
  const std::size_t k = find_line(out, msg);
  ASSERT_NE(k, std::string::npos) << r.out;
  EXPECT_EQ(out[k - 1], "   Energy (eV) :    2.500");
  EXPECT_EQ(find_line(out, msg, k + 1), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Multipole_Strenght.dat"));
}

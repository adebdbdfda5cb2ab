// The dipole models in a run: from the parameter file to the results file,
// the refused default order, "quadrupole" turned into "dipole", the
// polarizability table and its connection shared with the island model, and
// the island model of a whole spheroid without image against the bare model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e.h"
#include "fixture.h"
#include "in_process.h"
#include "model/model.h"
#include "optics/optics.h"
#include "run/steps.h"
#include "yamaguchi.h"

using vardolin::record::cplx;
using vardolin::record::param_type;
using vardolin::model::Yamaguchi;
using vardolin::optics::write_polarizability_record;
using vardolin::run::write_dipole_polarizabilities;

namespace {

using fixture::pi;

// A data directory with constant tables from 1 to 6 eV: "metal" (n 0.2,
// k 3), "glass" (n 1.5), "vac" (n 1) and "shell" (n 1.6, k 0.1).
void write_tables(const e2e::TempDir& dir) {
  auto table = [&](const std::string& name, double n, double k) {
    std::string s = "1 1.0 6.0 51\n";
    char line[64];
    for (int j = 0; j < 51; ++j) {
      std::snprintf(line, sizeof line, "%.6f %.6f\n", n, k);
      s += line;
    }
    e2e::write_file(dir / "tables" / (name + ".nk"), s);
  };
  table("metal", 0.2, 3.0);
  table("glass", 1.5, 0.0);
  table("vac", 1.0, 0.0);
  table("shell", 1.6, 0.1);
}

// Parameter-file lines of a dipole-model run on the tables of write_tables.
std::map<int, std::string> dipole_run(const std::string& geometry, int order) {
  return {{1, "'tables'"}, {6, geometry}, {7, "metal"}, {8, "glass"}, {9, "shell"},
          {24, "6"},       {25, std::to_string(order)}};
}

size_t count_lines_starting(const std::string& text, const std::string& start) {
  size_t n = 0, pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    if (text.compare(pos, start.size(), start) == 0) ++n;
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return n;
}

std::vector<std::string> data_rows(const e2e::fs::path& results) {
  std::vector<std::string> rows;
  for (const auto& l : e2e::read_lines(results))
    if (!l.empty() && l[0] != '#') rows.push_back(l);
  return rows;
}

TEST(DipoleRun, BothModelsRunFromTheParameterFileToTheResultsFile) {
  for (const std::string geometry : {"Yamaguchi", "coated"}) {
    SCOPED_TRACE(geometry);
    e2e::TempDir dir;
    write_tables(dir);
    e2e::write_params(dir.path(), dipole_run(geometry, 1));
    const auto r = e2e::run(dir.path(), "n\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const auto header = e2e::read_lines(dir / "results.dat");
    ASSERT_FALSE(header.empty()) << r.out << r.err;
    EXPECT_EQ(header.at(1), "# Type of model             :  " + rt::pad(geometry, 10));
    EXPECT_EQ(data_rows(dir / "results.dat").size(), 6u);
    // Progress lines: the coated model writes one per energy, the bare one none.
    EXPECT_EQ(count_lines_starting(r.out, "   Energy (eV) : "), geometry == "coated" ? 6u : 0u);
    EXPECT_FALSE(e2e::fs::exists(dir / "Polarizability.dat"));
  }
}

TEST(DipoleRun, CoatedModelAsksAgainForTheCoatingsFiniteSizeCorrection) {
  e2e::TempDir dir;
  write_tables(dir);
  const std::string drude = "9.0\n0.02\n0.9\n0.0\n0.0\n";
  e2e::write_file(dir / "tables" / "Finite_Size" / "metal.dat", drude);
  e2e::write_file(dir / "tables" / "Finite_Size" / "shell.dat", drude);
  auto params = dipole_run("coated", 0);
  params[10] = "A-parameter";
  e2e::write_params(dir.path(), params);
  const auto r = e2e::run(dir.path(), "0.8\n0.8\nn\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Once for the island while the materials are set up, once for the coating
  // before the first progress line.
  const auto first = r.out.find(" Enter the A-parameter : ");
  ASSERT_NE(first, std::string::npos) << r.out;
  const auto second = r.out.find(" Enter the A-parameter : ", first + 1);
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" Enter the A-parameter : ", second + 1), std::string::npos);
  EXPECT_LT(second, r.out.find("   Energy (eV) : "));
  EXPECT_EQ(data_rows(dir / "results.dat").size(), 6u);
}

// The default order, chosen for the multipole model, is refused as soon as
// the parameter file is read: no table is read and no file written.
TEST(DipoleRun, DefaultMultipoleOrderStopsEitherModel) {
  struct Case {
    std::string geometry, message;
  };
  for (const Case& c :
       {Case{"Yamaguchi",
             "  Error in Spheroid_Yamaguchi for param%Mpole_order : 5 (line 25 of Vardolin.inc) :"
             " accepted values are 0, 1, 2 for Yamaguchi"},
        Case{"coated",
             "  Error in Coating_Yamaguchi for param%Mpole_order : 5 (line 25 of Vardolin.inc) :"
             " accepted values are 0, 1 for coated"}}) {
    SCOPED_TRACE(c.geometry);
    e2e::TempDir dir;
    write_tables(dir);
    auto params = dipole_run(c.geometry, 5);
    params[23] = "T";  // the table is not begun either
    params[10] = "A-parameter";  // nor is the user asked for the correction
    e2e::write_params(dir.path(), params);
    const auto r = e2e::run(dir.path(), "n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("*\n" + c.message + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Enter"), std::string::npos);
    EXPECT_EQ(r.out.find("Other simulation"), std::string::npos);
    EXPECT_FALSE(e2e::fs::exists(dir / "results.dat"));
    EXPECT_FALSE(e2e::fs::exists(dir / "Polarizability.dat"));
  }
}

TEST(DipoleRun, QuadrupoleInteractionIsReportedAsDipole) {
  e2e::TempDir dir;
  write_tables(dir);
  auto params = dipole_run("Yamaguchi", 2);
  params[19] = "quadrupole";
  e2e::write_params(dir.path(), params);
  const auto r = e2e::run(dir.path(), "n\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto header = e2e::read_lines(dir / "results.dat");
  ASSERT_GT(header.size(), 16u) << r.out << r.err;
  EXPECT_EQ(header.at(15), "# Interactions              :  dipole    ");
  EXPECT_EQ(data_rows(dir / "results.dat").size(), 6u);
}

// A record of the table: energy, then the real and imaginary parts of two values.
struct TableRecord {
  double e;
  cplx first, second;
};

// Reads a record by its columns, checking the blank columns and the length.
TableRecord parse_record(const std::string& l) {
  EXPECT_EQ(l.size(), 75u) << l;
  if (l.size() < 75) return {};
  EXPECT_EQ(l.substr(10, 5), std::string(5, ' ')) << l;
  EXPECT_EQ(l.substr(41, 8), std::string(8, ' ')) << l;
  auto num = [&](size_t at, size_t w) { return std::stod(l.substr(at, w)); };
  return {num(0, 10), {num(15, 13), num(28, 13)}, {num(49, 13), num(62, 13)}};
}

TEST(DipoleRun, PolarizabilityTableHoldsOneRecordPerEnergyOfParallelAndPerpendicularDipoles) {
  // Order 0: a1 and a3 of the free spheroid, divided by the truncated island's volume.
  for (const std::string rperp : {"7.0", "11.0"}) {
    SCOPED_TRACE(rperp);
    e2e::TempDir dir;
    write_tables(dir);
    auto params = dipole_run("Yamaguchi", 0);
    params[13] = rperp;
    params[23] = "T";
    e2e::write_params(dir.path(), params);
    const auto r = e2e::run(dir.path(), "n\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const auto lines = e2e::read_lines(dir / "Polarizability.dat");
    ASSERT_EQ(lines.size(), 6u) << r.out << r.err;

    const param_type p = fixture::island(8.8, std::stod(rperp), 0.99, 1, 1.0, 1.0);
    const double R = p.radius_perp, Vn = p.island_volume / (R * R * R);
    const double a = 8.8 / R;
    const double Lz = fixture::axial_depolarization(1.0, a), Lx = (1.0 - Lz) / 2.0;
    const double V = 4.0 * pi / 3.0 * a * a;
    const cplx ei = std::pow(cplx(0.2, 3.0), 2), d = ei - 1.0;
    const cplx a1 = V * d / (1.0 + Lx * d) / Vn, a3 = V * d / (1.0 + Lz * d) / Vn;
    for (int i = 0; i < 6; ++i) {
      const auto rec = parse_record(lines[i]);
      EXPECT_NEAR(rec.e, 1.5 + i * 3.5 / 5.0, 6e-6);
      EXPECT_NEAR(rec.first.real(), a1.real(), 6e-6);
      EXPECT_NEAR(rec.first.imag(), a1.imag(), 6e-6);
      EXPECT_NEAR(rec.second.real(), a3.real(), 6e-6);
      EXPECT_NEAR(rec.second.imag(), a3.imag(), 6e-6);
    }
  }
}

TEST(DipoleRun, TableFollowsTheIslandModelRecordsOfTheSameProcess) {
  e2e::TempDir dir;
  e2e::write_file(dir / "Polarizability.dat", "left by an earlier program run\n");
  // Each program run here begins and ends with every connection closed.
  {
    const in_process::WorkingDir program(dir.path());
    const auto r = in_process::call([] {
      // The island model leaves its records on the open connection.
      write_polarizability_record(1.0, cplx(1.0, 2.0), cplx(3.0, 4.0));
      write_polarizability_record(1.25, cplx(-1.0, -2.0), cplx(-3.0, -4.0));
      param_type p = fixture::island(8.8, 7.0, 0.99, 3, cplx(-8.0, 0.5), 2.25);
      p.Mpole_order = 1;
      p.write_polarizability = true;
      rt::FArray<cplx, 3> resp({{{1, 2}, {1, 2}, {1, 3}}});
      Yamaguchi(p, resp);
      write_dipole_polarizabilities(p, resp);
    });
    EXPECT_FALSE(r.error);
  }
  auto lines = e2e::read_lines(dir / "Polarizability.dat");
  ASSERT_EQ(lines.size(), 5u);
  // Energy in 10 columns, 5 blanks, two parts in 13 columns each, 8 blanks, two more.
  const std::string b5(5, ' '), b8(8, ' '), b6(6, ' ');
  EXPECT_EQ(lines[0], "   1.00000" + b5 + b6 + "1.00000" + b6 + "2.00000" + b8 + b6 + "3.00000" + b6 +
                          "4.00000");
  EXPECT_EQ(parse_record(lines[2]).e, 1.5);
  EXPECT_EQ(parse_record(lines[4]).e, 2.5);

  // The dipole step closed the table: the next records start a new file.
  {
    const in_process::WorkingDir program(dir.path());
    const auto r2 = in_process::call([] {
      param_type p = fixture::island(8.8, 7.0, 0.99, 2, cplx(-8.0, 0.5), 2.25);
      p.write_polarizability = true;
      rt::FArray<cplx, 3> resp({{{1, 2}, {1, 2}, {1, 2}}});
      for (int run = 0; run < 2; ++run) {
        Yamaguchi(p, resp);
        write_dipole_polarizabilities(p, resp);
      }
    });
    EXPECT_FALSE(r2.error);
  }
  lines = e2e::read_lines(dir / "Polarizability.dat");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(parse_record(lines[1]).e, 2.0);
}

TEST(DipoleRun, WholeSpheroidWithoutImageAgreesWithTheIslandModel) {
  // The island model of an untruncated spheroid over a substrate equal to the
  // ambient against the bare dipole model at order 0, oblate and prolate.
  for (const std::string rperp : {"7.0", "11.0"}) {
    SCOPED_TRACE(rperp);
    std::vector<std::string> tables;
    for (const std::string geometry : {"island", "Yamaguchi"}) {
      e2e::TempDir dir;
      write_tables(dir);
      auto params = dipole_run(geometry, geometry == "island" ? 4 : 0);
      params[8] = "vac";
      params[13] = rperp;
      params[15] = "1.0";
      params[23] = "T";
      e2e::write_params(dir.path(), params);
      const auto r = e2e::run(dir.path(), "n\n");
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      for (const auto& l : e2e::read_lines(dir / "Polarizability.dat")) tables.push_back(l);
    }
    ASSERT_EQ(tables.size(), 12u);
    for (int i = 0; i < 6; ++i) {
      const auto island = parse_record(tables[i]), dipole = parse_record(tables[6 + i]);
      EXPECT_EQ(island.e, dipole.e);
      EXPECT_NEAR(std::abs(island.first - dipole.first), 0.0, 1e-4 * std::abs(dipole.first) + 1e-5);
      EXPECT_NEAR(std::abs(island.second - dipole.second), 0.0,
                  1e-4 * std::abs(dipole.second) + 1e-5);
    }
  }
}

}  // namespace

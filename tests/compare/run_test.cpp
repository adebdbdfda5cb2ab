// The comparison at the end of a run of the program: a missing measured file
// lets the run go on to the question, and a measurement that is the
// program's own spectrum gives a reliance factor of zero.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

// A bare-spheroid run with its image dipole, over the shipped tables.
std::map<int, std::string> run_params(int n_energy, const std::string& result_file) {
  return {{6, "Yamaguchi"}, {24, std::to_string(n_energy)}, {25, "1"}, {28, result_file},
          {30, "T"},        {31, "measured"}};
}

TEST(CompareRun, MissingMeasuredFileLetsTheRunGoOnToTheQuestion) {
  e2e::TempDir dir;
  e2e::write_params(dir.path(), run_params(5, "results"));
  const auto r = e2e::run(dir.path(), "n\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string message = "\n ERROR (write2screen2file) : File = measured.dat" +
                              std::string(13, ' ') + " non existing\n";
  const auto at = r.out.find(message);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Other simulation (y-n) ?  ", at), std::string::npos) << r.out;
  EXPECT_EQ(e2e::read_lines(dir / "results.dat").size(), 34u + 5u);
}

TEST(CompareRun, ItsOwnSpectrumAsMeasurementGivesZeroRelianceFactor) {
  // 1024 energies from 1.5 to 5 eV hold every 33rd step of a 32-point grid.
  e2e::TempDir dir;
  e2e::write_params(dir.path(), run_params(1024, "fine"));
  e2e::run(dir.path(), "n\n");
  std::string measured = "h1\nh2\nh3\nh4\nh5\n";
  int rows = 0;
  for (const auto& l : e2e::read_lines(dir / "fine.dat")) {
    if (l.empty() || l[0] == '#') continue;
    measured += l.substr(0, 40) + "\n";  // energy and value
    ++rows;
  }
  ASSERT_EQ(rows, 1024);
  e2e::write_file(dir / "measured.dat", measured);

  e2e::write_params(dir.path(), run_params(32, "results"));
  const auto r = e2e::run(dir.path(), "n\n");
  EXPECT_EQ(r.status, 0);
  const auto block = r.out.find(" ------------ Experimental parameters -----------------\n");
  ASSERT_NE(block, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  Reliance factor chi2 :  0.0000\n", block), std::string::npos) << r.out;
  // The measured extremes are those of the fine run's results file.
  const auto fine = e2e::read_lines(dir / "fine.dat");
  for (int k : {29, 30}) {
    const std::string& line = fine.at(k);
    ASSERT_EQ(line.substr(0, 11), k == 29 ? "# Max  at :" : "# Min  at :");
    double e = 0, v = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + 18, " %lf value = %lf", &e, &v), 2) << line;
    char want[80];
    std::snprintf(want, sizeof want, "\n %s  at :   E = %8.4f   value = %10.4f\n",
                  k == 29 ? "Max" : "Min", e, v);
    EXPECT_NE(r.out.find(want, block), std::string::npos) << want << r.out;
  }
}

// Energies of a measured spectrum that are not numbers, repeat or turn back
// (and values that are not numbers) are refused with the file and the first
// such record named, then pause and stop; a table that falls strictly is as
// good as one that rises. The results file is complete before the comparison.
TEST(CompareRun, UnusableMeasuredRecordsAreRefusedAndAFallingTableIsAccepted) {
  // 1024 records from 1 to 6 eV (rising) or back (falling), value 0.01 k.
  auto table = [](bool falling) {
    std::vector<std::pair<std::string, std::string>> t(1024);
    for (int k = 0; k < 1024; ++k) {
      const double e = 1.0 + 5.0 * (falling ? 1023 - k : k) / 1023.0;
      t[k] = {std::to_string(e), std::to_string(0.01 * k)};
    }
    return t;
  };
  const std::string strict = " (energies must rise or fall strictly)";
  struct Case {
    bool falling;
    int record;  // 1-based, 0 for none changed
    std::string energy, value, message;
  };
  const std::vector<Case> cases = {
      {false, 17, "=16", "", " : data record 17 : energy equal to the one before" + strict},
      {true, 2, "=1", "", " : data record 2 : energy equal to the one before" + strict},
      {false, 3, "nan", "", " : data record 3 : energy not a finite number"},
      {false, 1, "-inf", "", " : data record 1 : energy not a finite number"},
      {false, 500, "=498", "", " : data record 500 : energy turns back" + strict},
      {true, 700, "=698", "", " : data record 700 : energy turns back" + strict},
      {false, 1024, "", "inf", " : data record 1024 : value not a finite number"},
      {true, 0, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    e2e::TempDir dir;
    e2e::write_params(dir.path(), run_params(5, "results"));
    auto t = table(c.falling);
    if (c.record > 0) {
      auto& [e, v] = t[c.record - 1];
      if (!c.energy.empty()) e = c.energy[0] == '=' ? t[std::stoi(c.energy.substr(1)) - 1].first : c.energy;
      if (!c.value.empty()) v = c.value;
    }
    std::string measured = "h1\nh2\nh3\nh4\nh5\n";
    for (const auto& [e, v] : t) measured += e + " " + v + "\n";
    e2e::write_file(dir / "measured.dat", measured);
    const auto r = e2e::run(dir.path(), "n\n");
    EXPECT_EQ(e2e::read_lines(dir / "results.dat").size(), 34u + 5u);
    if (c.message.empty()) {
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_NE(r.out.find("  Reliance factor chi2 :"), std::string::npos) << r.out;
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::string line = " ERROR (write2screen2file) : File = measured.dat" + c.message + "\n";
    ASSERT_GE(r.out.size(), line.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - line.size()), line) << r.out;
    EXPECT_EQ(r.out.find("Experimental parameters"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "(pause: not a terminal, continuing)\nvardolin: program stopped\n");
  }
}

}  // namespace

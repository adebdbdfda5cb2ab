// The truncation integrals inside a run of the program.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "integrals_support.h"

namespace {

using e2e::read_lines;

// An island run whose multipole order makes a few adaptive integrations fail:
// each failure is logged, and the next program run starts the log afresh.
TEST(ProgramIntegrals, QuadratureLogOfARun) {
  e2e::TempDir dir;
  e2e::write_params(dir.path(), {{24, "3"}, {25, "10"}});
  const auto first = e2e::run(dir.path(), "n\n");
  EXPECT_EQ(first.status, 0) << first.err;
  const auto setup = first.out.find(" Setting up all the integrals ! Wait...");
  const auto warning = first.out.find(" ***MESSAGE FROM ROUTINE DQAG IN LIBRARY SLATEC.");
  ASSERT_NE(setup, std::string::npos);
  ASSERT_NE(warning, std::string::npos);
  EXPECT_LT(setup, warning);
  const auto log = read_lines(dir / "error_int.dat");
  ASSERT_GT(log.size(), 0u);
  for (const auto& line : log) {
    EXPECT_EQ(line.size(), 57u) << line;
    const int code = std::stoi(line.substr(0, 2));
    EXPECT_TRUE(code == 1 || code == 2 || code == 3) << line;
  }

  const auto second = e2e::run(dir.path(), "n\n");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(read_lines(dir / "error_int.dat"), log);

  // A run without failures leaves the log of the last one as it was; so
  // does the fixed rule, which never logs.
  for (const char* method : {"quadpack", "gauleg"}) {
    e2e::write_params(dir.path(), {{24, "3"}, {25, "4"}, {29, method}});
    const auto quiet = e2e::run(dir.path(), "n\n");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out.find("SLATEC"), std::string::npos) << method;
    EXPECT_EQ(read_lines(dir / "error_int.dat"), log) << method;
  }
}

// In a run whose island integrals fail many times with the same code, the
// quadrature library's warning is printed ten times, and every failure is
// logged.
TEST(ProgramIntegrals, TenWarningsInARunButEveryFailureLogged) {
  e2e::TempDir dir;
  e2e::write_params(dir.path(), {{24, "3"}, {25, "16"}});
  const auto r = e2e::run(dir.path(), "n\n");
  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t printed = 0;
  for (std::size_t k = r.out.find(" *  ERROR NUMBER = 2\n"); k != std::string::npos;
       k = r.out.find(" *  ERROR NUMBER = 2\n", k + 1))
    ++printed;
  EXPECT_EQ(printed, 10u) << r.out;
  std::size_t logged = 0;
  for (const auto& line : read_lines(dir / "error_int.dat")) logged += line.substr(0, 2) == " 2";
  EXPECT_GT(logged, 10u);
}

// The default island (t = 0.99) integrates every truncation integral within
// the tolerances up to order 9: nothing is logged.
TEST(ProgramIntegrals, DefaultIslandOfOrderNineLogsNoFailure) {
  e2e::TempDir dir;
  e2e::write_params(dir.path(), {{24, "2"}, {25, "9"}});
  const auto r = e2e::run(dir.path(), "n\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("SLATEC"), std::string::npos);
  EXPECT_FALSE(e2e::fs::exists(dir / "error_int.dat"));
}

// The spectrum does not depend on the integration method beyond the accuracy
// of the quadratures (and the 8 digits of the results file).
TEST(ProgramIntegrals, BothIntegrationMethodsGiveTheSameSpectrum) {
  std::vector<std::vector<double>> spectra;
  for (const char* method : {"quadpack", "gauleg"}) {
    e2e::TempDir dir;
    e2e::write_params(dir.path(), {{24, "6"}, {29, method}});
    const auto r = e2e::run(dir.path(), "n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<double> values;
    for (const auto& line : read_lines(dir / "results.dat")) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream in(line);
      double energy, value;
      in >> energy >> value;
      values.push_back(value);
    }
    ASSERT_EQ(values.size(), 6u) << method;
    spectra.push_back(values);
  }
  for (std::size_t k = 0; k < spectra[0].size(); ++k) {
    EXPECT_NE(spectra[0][k], 0.0);
    EXPECT_NEAR(spectra[0][k], spectra[1][k], 1e-7 * std::fabs(spectra[0][k])) << k;
  }
}

TEST(ProgramIntegrals, UnknownIntegrationMethodIsRefusedBeforeTheIntegrals) {
  e2e::TempDir dir;
  e2e::write_params(dir.path(), {{24, "3"}, {29, "Gauleg"}});
  const auto r = e2e::run(dir.path(), "n\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find(" Setting up all the integrals ! Wait..."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n Error in Read_Param : param%integration = 'Gauleg' (line 29 of Vardolin.inc) :"
                       " accepted values are quadpack, gauleg\n"),
            std::string::npos)
      << r.out;
}

}  // namespace

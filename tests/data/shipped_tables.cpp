// Checks of the material data shipped in data/: the layout of every table
// and finite-size file, the dielectric functions they give against published
// values, and that scripts/make_materials.py regenerates them unchanged.
//
// The tables are read here with a small reader of their own so that these
// checks stand apart from the program's reading and interpolation code.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using cplx = std::complex<double>;

namespace {

const fs::path kData = fs::path(VARDOLIN_SOURCE_DIR) / "data";
constexpr double kHcEvUm = 1.23984198;  // photon energy (eV) x wavelength (um)

struct Table {
  int kind = 0;
  double x1 = 0, x2 = 0;
  int n_records = 0;
  std::vector<std::string> lines;  // data lines as written
  std::vector<double> n, k;

  double abscissa(int j) const {  // j from 0
    return x1 + j * (x2 - x1) / (n_records - 1);
  }
  // Linear interpolation of n and k in energy, as the program does.
  std::pair<double, double> nk_at(double e) const {
    const double step = (x2 - x1) / (n_records - 1);
    int j = static_cast<int>(std::floor((e - x1) / step));
    if (j == n_records - 1) --j;
    EXPECT_TRUE(j >= 0 && j < n_records - 1) << "energy " << e << " outside the table";
    j = std::clamp(j, 0, n_records - 2);
    const double t = (e - abscissa(j)) / (abscissa(j + 1) - abscissa(j));
    return {n[j] + t * (n[j + 1] - n[j]), k[j] + t * (k[j + 1] - k[j])};
  }
  cplx eps_at(double e) const {
    auto [nn, kk] = nk_at(e);
    return {nn * nn - kk * kk, 2.0 * nn * kk};
  }
};

Table read_table(const fs::path& path) {
  Table t;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::string line;
  std::getline(in, line);
  std::istringstream head(line);
  head >> t.kind >> t.x1 >> t.x2 >> t.n_records;
  EXPECT_FALSE(head.fail()) << path << ": header \"" << line << "\"";
  while (std::getline(in, line)) {
    std::istringstream rec(line);
    double nn = NAN, kk = NAN;
    rec >> nn >> kk;
    EXPECT_FALSE(rec.fail()) << path << ": record \"" << line << "\"";
    t.lines.push_back(line);
    t.n.push_back(nn);
    t.k.push_back(kk);
  }
  return t;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Shipped {
  const char* name;
  double first_ev, last_ev;  // range the README states
};

// Every table: kind 1, 0.01 eV steps. Titania stops at the end of its fit
// range, the metals at the highest measured energy.
const Shipped kTables[] = {
    {"ag", 0.60, 6.59},   {"au", 0.60, 6.59},    {"cu", 0.60, 6.59},
    {"mgo", 0.50, 6.60},  {"al2o3", 0.50, 6.60}, {"sio2", 0.50, 6.60},
    {"tio2", 0.82, 2.88},
};

TEST(ShippedTables, LayoutOfEveryTable) {
  const std::regex plain(R"([0-9]+\.[0-9]{8} [0-9]+\.[0-9]{8})");
  for (const auto& s : kTables) {
    SCOPED_TRACE(s.name);
    const Table t = read_table(kData / (std::string(s.name) + ".nk"));
    EXPECT_EQ(t.kind, 1);
    EXPECT_DOUBLE_EQ(t.x1, s.first_ev);
    EXPECT_DOUBLE_EQ(t.x2, s.last_ev);
    ASSERT_EQ(static_cast<int>(t.lines.size()), t.n_records) << "record count differs from the header";
    EXPECT_NEAR((t.x2 - t.x1) / (t.n_records - 1), 0.01, 1e-12) << "grid step";
    if (std::string(s.name) != "tio2") {
      EXPECT_LE(t.x1, 0.6);
      EXPECT_GE(t.x2, 6.5);
    }
    for (int j = 0; j < t.n_records; ++j) {
      // Plain decimals only: no exponents, signs or non-numbers that a
      // free-format read could take differently.
      EXPECT_TRUE(std::regex_match(t.lines[j], plain)) << "record " << j + 1 << ": " << t.lines[j];
      EXPECT_GT(t.n[j], 0.0) << "record " << j + 1;
      EXPECT_GE(t.k[j], 0.0) << "record " << j + 1;
      if (j > 0) {  // no jumps where measured data and continuations meet
        EXPECT_LT(std::abs(t.n[j] - t.n[j - 1]), 0.1) << "record " << j + 1;
        EXPECT_LT(std::abs(t.k[j] - t.k[j - 1]), 0.3) << "record " << j + 1;
      }
    }
  }
}

TEST(ShippedTables, FiniteSizeFilesHoldFiveNumbersEach) {
  // plasma energy, bulk damping (eV), hbar vF (eV nm), surface term, dwp/dT:
  // the free-electron term of the Lorentz-Drude fits of Rakic et al. (1998),
  // Omega_p = sqrt(f0) wp, and Fermi velocities of the free-electron model.
  struct Case {
    const char* name;
    double wp, gamma, vf;
  } const cases[] = {
      {"ag", 8.282, 0.048, 0.9149},
      {"au", 7.872, 0.053, 0.9215},
      {"cu", 8.212, 0.030, 1.0334},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ifstream in(kData / "Finite_Size" / (std::string(c.name) + ".dat"));
    ASSERT_TRUE(in.good());
    std::vector<double> v;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream rec(line);
      double x = NAN;
      rec >> x;
      ASSERT_FALSE(rec.fail()) << "line \"" << line << "\"";
      std::string rest;
      EXPECT_FALSE(rec >> rest) << "more than one value on line \"" << line << "\"";
      v.push_back(x);
    }
    ASSERT_EQ(v.size(), 5u);
    EXPECT_NEAR(v[0], c.wp, 5e-4);
    EXPECT_NEAR(v[1], c.gamma, 1e-9);
    EXPECT_NEAR(v[2], c.vf, 5e-5);
    EXPECT_EQ(v[3], 0.0);
    EXPECT_EQ(v[4], 0.0);
  }
}

// Johnson & Christy (1972) at their own photon energies nearest 1.5, 2, 3,
// 4 and 6.5 eV. The tables follow the measurements to 0.001 in n and k.
TEST(ShippedTables, NobleMetalsMatchJohnsonChristy) {
  struct Case {
    const char* name;
    double lambda_um, n, k;
  } const cases[] = {
      {"ag", 0.8211, 0.04, 5.727}, {"ag", 0.6168, 0.06, 4.152}, {"ag", 0.4133, 0.05, 2.275},
      {"ag", 0.3107, 1.13, 0.616}, {"ag", 0.1916, 1.10, 1.232}, {"ag", 0.3315, 0.17, 0.829},
      {"ag", 1.9370, 0.24, 14.08},
      {"au", 0.8211, 0.16, 5.083}, {"au", 0.6168, 0.21, 3.272}, {"au", 0.4133, 1.46, 1.958},
      {"au", 0.3107, 1.53, 1.893}, {"au", 0.1916, 1.32, 1.203}, {"au", 1.9370, 0.92, 13.78},
      {"cu", 0.8211, 0.26, 5.180}, {"cu", 0.6168, 0.30, 3.205}, {"cu", 0.4133, 1.28, 2.207},
      {"cu", 0.3107, 1.38, 1.729}, {"cu", 0.1916, 0.95, 1.388},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.lambda_um) + " um");
    const Table t = read_table(kData / (std::string(c.name) + ".nk"));
    const double e = kHcEvUm / c.lambda_um;
    auto [nn, kk] = t.nk_at(e);
    EXPECT_NEAR(nn, c.n, 1e-3);
    EXPECT_NEAR(kk, c.k, 1e-3);
    const cplx eps_jc(c.n * c.n - c.k * c.k, 2.0 * c.n * c.k);
    EXPECT_LT(std::abs(t.eps_at(e) - eps_jc), 1e-3 * std::abs(eps_jc));
  }
}

// Below the lowest measured energy (0.64 eV) the metals continue as a free
// electron gas, eps = 1 - wp^2 / (E (E + i g)): every record there gives the
// same wp and g, close to the Drude fit to the same measurements listed by
// Zeman & Schatz (1987): wp 9.04, 8.89, 8.76 eV; g 0.021, 0.071, 0.096 eV.
TEST(ShippedTables, MetalsBelowTheMeasuredRangeAreDrudeLike) {
  struct Case {
    const char* name;
    double wp, g;
  } const cases[] = {{"ag", 9.04, 0.02125}, {"au", 8.89, 0.07088}, {"cu", 8.76, 0.0955}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Table t = read_table(kData / (std::string(c.name) + ".nk"));
    for (double e : {0.60, 0.61, 0.62, 0.63}) {
      const cplx eps = t.eps_at(e);
      const double g = e * eps.imag() / (1.0 - eps.real());
      const double wp = std::sqrt((1.0 - eps.real()) * (e * e + g * g));
      EXPECT_NEAR(wp, c.wp, 0.015 * c.wp) << e << " eV";
      EXPECT_NEAR(g, c.g, 0.25 * c.g) << e << " eV";
    }
  }
}

// Transparent substrates: eps = n^2 exactly real; n against the dispersion
// formulas (5 digits) and against independent measurements.
TEST(ShippedTables, OxidesMatchPublishedIndices) {
  struct Case {
    const char* name;
    double e_ev, n, tol;
  } const cases[] = {
      // Stephens & Malitson (1952), MgO
      {"mgo", 2.0, 1.73540, 5e-5},
      {"mgo", kHcEvUm / 0.36, 1.77353, 5e-5},
      {"mgo", kHcEvUm / 0.19074, 1.98736, 5e-5},  // extrapolated
      // Synowicki & Tiwald (2004), MgO by ellipsometry: within 2 %
      {"mgo", 2.0, 1.7093, 0.02 * 1.7093},
      {"mgo", kHcEvUm / 0.36, 1.7479, 0.02 * 1.7479},
      {"mgo", 6.5, 2.0092, 0.02 * 2.0092},
      // Malitson & Dodge (1972), sapphire ordinary ray; Malitson (1962)
      {"al2o3", 2.0, 1.76651, 5e-5},
      {"al2o3", kHcEvUm / 0.2652, 1.83359, 5e-5},
      {"al2o3", kHcEvUm / 0.20, 1.91271, 5e-5},
      {"al2o3", kHcEvUm / 0.19074, 1.93458, 5e-5},  // extrapolated
      {"al2o3", kHcEvUm / 0.2652, 1.83365, 1e-3 * 1.83365},
      // Malitson (1965), fused silica
      {"sio2", 2.0, 1.45740, 5e-5},
      {"sio2", kHcEvUm / 0.5876, 1.45846, 5e-5},
      {"sio2", kHcEvUm / 0.21, 1.53836, 5e-5},
      {"sio2", kHcEvUm / 0.19074, 1.56446, 5e-5},  // extrapolated
      // DeVore (1951), rutile ordinary ray; Bond (1965) within 0.15 %
      {"tio2", kHcEvUm / 0.45, 2.8126, 5e-5},
      {"tio2", kHcEvUm / 0.60, 2.6049, 5e-5},
      {"tio2", 2.0, 2.59152, 5e-5},
      {"tio2", kHcEvUm / 0.70, 2.5512, 5e-5},
      {"tio2", kHcEvUm / 0.45, 2.8087, 1.5e-3 * 2.8087},
      {"tio2", kHcEvUm / 0.70, 2.5514, 1.5e-3 * 2.5514},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.e_ev) + " eV");
    const Table t = read_table(kData / (std::string(c.name) + ".nk"));
    const cplx eps = t.eps_at(c.e_ev);
    EXPECT_EQ(eps.imag(), 0.0);
    EXPECT_NEAR(std::sqrt(eps.real()), c.n, c.tol);
  }
}

TEST(ShippedTables, GeneratorReproducesTheCommittedFiles) {
  if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
  std::string tmpl = (fs::temp_directory_path() / "vardolin_materials_XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path out = tmpl;
  const fs::path script = fs::path(VARDOLIN_SOURCE_DIR) / "scripts" / "make_materials.py";
  const std::string cmd = "python3 '" + script.string() + "' --out '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  std::vector<std::string> files;
  for (const auto& s : kTables) files.push_back(std::string(s.name) + ".nk");
  for (const char* m : {"ag", "au", "cu"}) files.push_back(std::string("Finite_Size/") + m + ".dat");
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(fs::exists(out / f));
    EXPECT_TRUE(slurp(out / f) == slurp(kData / f)) << "committed file differs from the generator's output";
  }
  // Nothing generated that is not shipped.
  std::size_t generated = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out))
    if (entry.is_regular_file()) ++generated;
  EXPECT_EQ(generated, files.size());
  fs::remove_all(out);
}

}  // namespace

// Energy grid, dielectric tables and their interpolation, the table search,
// and the finite-size corrections with their prompts.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>

#include "setup/setup.h"
#include "tables.h"

using vardolin::record::Correction;
using vardolin::record::cplx;
using vardolin::record::param_type;
using vardolin::record::parse_modes;
using vardolin::record::set_default_values;
using vardolin::record::set_mode;
using vardolin::setup::dielectric_func_corrections;
using vardolin::setup::get_epsilon;
using vardolin::setup::locate;
using vardolin::setup::setup_materials;

namespace {

using in_process::is_stop;
using rt::fatal_error;

// Dielectric function from refractive index and extinction coefficient.
cplx eps_of(double n, double k) { return {n * n - k * k, 2 * n * k}; }

void expect_near(cplx a, cplx b, double tol) {
  EXPECT_NEAR(a.real(), b.real(), tol);
  EXPECT_NEAR(a.imag(), b.imag(), tol);
}

// ------------------------------------------------------------------ locate
TEST(Locate, RisingFallingAndFlatTables) {
  const float rising[] = {1, 2, 3, 4, 5};
  const float falling[] = {5, 4, 3, 2, 1};
  const float flat[] = {1, 2, 2, 2, 3};
  struct Case {
    const float* xx;
    float x;
    int j;
  };
  const Case cases[] = {
      {rising, 0.5f, 0}, {rising, 1.0f, 1}, {rising, 1.5f, 1}, {rising, 3.0f, 3},
      {rising, 4.99f, 4}, {rising, 5.0f, 4}, {rising, 5.5f, 5},
      {falling, 6.0f, 0}, {falling, 5.0f, 1}, {falling, 4.5f, 1}, {falling, 3.0f, 2},
      {falling, 1.5f, 4}, {falling, 1.0f, 4}, {falling, 0.5f, 5},
      {flat, 2.0f, 4}, {flat, 1.0f, 1}, {flat, 3.0f, 4}, {flat, 2.5f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.xx == rising ? "rising " : c.xx == falling ? "falling " : "flat ")
                                    << c.x);
    EXPECT_EQ(locate(c.xx, 5, c.x), c.j);
  }
}

// --------------------------------------------------------------- the grid
TEST(Grid, ThirtyPointsAndOnePoint) {
  e2e::TempDir dir;
  tables::write_linear_table(dir.path(), "ag", 0.5, 7.0, 66, 0.2, 0.01, 3.0, 0.0);
  tables::write_linear_table(dir.path(), "mgo", 0.5, 7.0, 66, 1.7, 0.0, 0.0, 0.0);
  std::vector<double> v;
  const auto r = in_process::call([&] {
    for (int ne : {30, 1}) {
      param_type p;
      p.n_energy = ne;
      p.energy_min = 1.5;
      p.energy_max = 5.0;
      p.island_material = "ag";
      p.substrate_material = "mgo";
      p.mean_free_path = "none";
      p.dielectric_dir = dir.path().string();
      setup_materials(p);
      v.push_back(p.energy.lbound(0));
      v.push_back(p.energy.ubound(0));
      v.push_back(p.eps_island.ubound(0));
      v.push_back(p.eps_substrate.ubound(0));
      for (int i = 1; i <= ne; ++i) v.push_back(p.energy(i));
    }
  });
  ASSERT_FALSE(r.error) << r.error->what();
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(v.size(), 4u + 30u + 4u + 1u);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 30);
  EXPECT_EQ(v[2], 30);
  EXPECT_EQ(v[3], 30);
  EXPECT_EQ(v[4], 1.5);
  for (int i = 1; i < 30; ++i) {
    EXPECT_NEAR(v[4 + i], 1.5 + i * 3.5 / 29, 1e-14);
    EXPECT_NEAR(v[4 + i] - v[3 + i], 3.5 / 29, 1e-14);
  }
  EXPECT_EQ(v[33], 4.999999999999997);  // accumulated step by step
  EXPECT_EQ(v[34], 1);
  EXPECT_EQ(v[35], 1);
  EXPECT_EQ(v[38], 1.5);
}

// --------------------------------------------------- tables and their reading
TEST(GetEpsilon, InterpolatesRisingFallingAndWavelengthTables) {
  e2e::TempDir dir;
  // n and k linear in the energy, so that linear interpolation is exact.
  tables::write_linear_table(dir.path(), "up", 1.0, 6.0, 51, 2.0, 0.5, 1.0, 0.25);
  std::vector<std::pair<double, double>> down;
  for (int j = 0; j < 51; ++j) {
    const double e = 6.0 - 0.1 * j;
    down.emplace_back(2.0 + 0.5 * e, 1.0 + 0.25 * e);
  }
  tables::write_table(dir.path(), "down", 1, "6.0", "1.0", down);
  // Wavelengths 0.2 to 1.0 micrometres: record j holds n = j.
  std::vector<std::pair<double, double>> wl;
  for (int j = 1; j <= 9; ++j) wl.emplace_back(j, 0.0);
  tables::write_table(dir.path(), "wave", 2, "0.2", "1.0", wl);
  tables::write_table(dir.path(), "const", 1, "1.0", "6.0", {{2.0, 1.0}, {2.0, 1.0}});

  const double e_hi = 1.2430000305175781 / 0.2, e_lo = 1.2430000305175781 / 1.0;
  const double e45 = 0.5 * (1.2430000305175781 / 0.5 + 1.2430000305175781 / 0.6);
  const std::vector<double> energies = {1.0, 1.5, 3.33, 5.0, 6.0};
  std::vector<cplx> c;
  const auto r = in_process::call([&] {
    const auto g = tables::grid(energies);
    rt::FArray<cplx, 1> eps({{{1, 5}}});
    for (const char* m : {"up", "down", "const"}) {
      get_epsilon(g, eps, m, dir.path().string());
      for (const cplx e : tables::values(eps)) c.push_back(e);
    }
    const auto gw = tables::grid({e_lo, e45, e_hi});
    rt::FArray<cplx, 1> epsw({{{1, 3}}});
    get_epsilon(gw, epsw, "wave", dir.path().string());
    for (const cplx e : tables::values(epsw)) c.push_back(e);
  });
  ASSERT_FALSE(r.error) << r.error->what();
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(c.size(), 18u);
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(testing::Message() << t << " " << energies[i]);
      const double e = energies[i];
      expect_near(c[5 * t + i], eps_of(2.0 + 0.5 * e, 1.0 + 0.25 * e), 1e-12);
    }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c[10 + i], cplx(3.0, 4.0));
  expect_near(c[15], eps_of(9.0, 0.0), 1e-9);   // last record, first point
  expect_near(c[16], eps_of(4.5, 0.0), 1e-9);   // halfway between 0.5 and 0.6 micrometres
  expect_near(c[17], eps_of(1.0, 0.0), 1e-9);   // first record, last point
}

// The search runs in single precision: an energy just above the last
// abscissa that rounds onto it is accepted on the last interval.
TEST(GetEpsilon, SinglePrecisionEndOfTable) {
  e2e::TempDir dir;
  tables::write_linear_table(dir.path(), "up", 1.0, 6.0, 51, 2.0, 0.5, 1.0, 0.25);
  const auto g = tables::grid({6.0 + 1e-9});
  rt::FArray<cplx, 1> eps({{{1, 1}}});
  const auto r = in_process::call([&] { get_epsilon(g, eps, "up", dir.path().string()); });
  ASSERT_FALSE(r.error) << r.error->what();
  expect_near(eps(1), eps_of(5.0, 2.5), 1e-7);
}

// A message, then pause and stop: the lines on standard output of each fault.
TEST(GetEpsilon, FaultsThatStopTheRun) {
  e2e::TempDir dir;
  const std::string d = dir.path().string();
  tables::write_linear_table(dir.path(), "up", 1.0, 6.0, 51, 2.0, 0.5, 1.0, 0.25);
  tables::write_table(dir.path(), "kind3", 3, "1.0", "6.0", {{1, 0}, {1, 0}});
  tables::write_table(dir.path(), "one", 1, "1.0", "6.0", {{1, 0}});
  tables::write_table(dir.path(), "none", 2, "0.2", "1.0", {});
  struct Case {
    const char* material;
    std::vector<double> energies;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"up", {1.5, 7.0, 8.0, 0.5},
       " ERROR (get_epsilon) : Energy not in range :     7.000000000000000     \n"},
      {"up", {0.9, 1.5},
       " ERROR (get_epsilon) : Energy not in range :    0.9000000000000000     \n"},
      {"missing", {1.5}, " ERROR (get_epsilon) : File = " + d + "/missing.nk non existing\n"},
      // One record: no interval, so the first energy is out of range.
      {"one", {1.5}, " ERROR (get_epsilon) : Energy not in range :     1.500000000000000     \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    const auto g = tables::grid(c.energies);
    rt::FArray<cplx, 1> eps({{{1, static_cast<int>(c.energies.size())}}});
    const auto r = in_process::call([&] { get_epsilon(g, eps, c.material, d); });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(is_stop(r.error, c.out, true));
  }
  // Tables that cannot be used: a message naming the file and the fault.
  for (const char* m : {"kind3", "none"}) {
    SCOPED_TRACE(m);
    const auto g = tables::grid({1.5});
    rt::FArray<cplx, 1> eps({{{1, 1}}});
    const auto e = in_process::fatal_error_of([&] { get_epsilon(g, eps, m, d); });
    ASSERT_TRUE(e);
    EXPECT_TRUE(is_stop(e, e->output(), true));
    EXPECT_EQ(e->output().rfind(" ERROR (get_epsilon) : File = " + d + "/" + m + ".nk", 0), 0u) << e->output();
    EXPECT_NE(e->output().find(std::string(m) == "kind3" ? "kind" : "records"), std::string::npos)
        << e->output();
  }
}

// A table that ends early or holds a value that is no number: the run ends
// with the input-failure diagnostic (end of file, or a bad value) naming the
// table, and status 1.
TEST(GetEpsilon, BrokenTablesEndWithStatusOne) {
  e2e::TempDir dir;
  const std::string d = dir.path().string();
  e2e::write_file(dir / "short.nk", "1 1.0 6.0 51\n2.0 1.0\n2.1 1.0\n");
  e2e::write_file(dir / "word.nk", "1 1.0 6.0 3\n2.0 1.0\n2.1 abc\n2.2 1.0\n");
  e2e::write_file(dir / "header.nk", "1 1.0 six 3\n2.0 1.0\n2.1 1.0\n2.2 1.0\n");
  e2e::write_file(dir / "empty.nk", "");
  const std::pair<const char*, int> cases[] = {{"short", 2}, {"word", 1}, {"header", 1}, {"empty", 2}};
  for (const auto& [m, number] : cases) {
    SCOPED_TRACE(m);
    const auto g = tables::grid({1.5});
    rt::FArray<cplx, 1> eps({{{1, 1}}});
    const auto r = in_process::call([&] { get_epsilon(g, eps, m, d); });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(in_process::is_io_failure(r.error, number, "READ", d + "/" + m + ".nk",
                                          number == 2 ? "End of file" : "Bad value during",
                                          "main/setup/src/materials_mod.cpp:"));
  }
}

TEST(SetupMaterials, IslandTableFirstAndBlankDirectory) {
  e2e::TempDir dir;
  const std::string d = dir.path().string();
  struct Case {
    std::string dir, island, substrate, out;
  };
  tables::write_linear_table(dir.path(), "mgo", 0.5, 7.0, 66, 1.7, 0.0, 0.0, 0.0);
  const std::vector<Case> cases = {
      {d, "zz", "yy", " ERROR (get_epsilon) : File = " + d + "/zz.nk non existing\n"},
      {d, "mgo", "yy", " ERROR (get_epsilon) : File = " + d + "/yy.nk non existing\n"},
      {"", "zz", "yy", " ERROR (get_epsilon) : File = /zz.nk non existing\n"},
      {"  " + d + "  ", "  zz", "mgo", " ERROR (get_epsilon) : File = " + d + "/zz.nk non existing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const in_process::WorkingDir cwd(dir.path());
    param_type p;
    p.n_energy = 3;
    p.energy_min = 1.5;
    p.energy_max = 5.0;
    p.mean_free_path = "none";
    p.island_material = c.island;
    p.substrate_material = c.substrate;
    p.dielectric_dir = c.dir;
    const auto r = in_process::call([&] { setup_materials(p); });
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(is_stop(r.error, c.out, true));
  }
}

// --------------------------------------------------- finite-size corrections
struct Drude {
  double wp = 9.0, g_bulk = 0.021, vf = 0.9, s = 2.5, dwp = 0.01;
};

// The Drude term of a metal: -wp^2 / (w^2 + s/R + i g w).
cplx drude(double wp, double w, double g, double surface = 0.0) {
  return -wp * wp / cplx(w * w + surface, g * w);
}

const std::vector<double> grid_e = {1.5, 3.0, 4.5};
const cplx eps0(-10.0, 1.0);

struct CorrRun {
  std::optional<fatal_error> error;  // the error the correction ended with
  std::string out;
  std::vector<cplx> eps;             // empty after an error
};

// The correction of the keyword `name`.
Correction correction_named(const std::string& name) {
  param_type p;
  set_default_values(p);
  p.mean_free_path = name;
  parse_modes(p);
  return p.mode.mean_free_path;
}

CorrRun correct(const std::string& mode, const std::string& input, bool surface = false,
                const char* shape = "oblate", double temperature = 300.0) {
  e2e::TempDir dir;
  const Drude m;
  char buf[200];
  std::snprintf(buf, sizeof buf, "%.17g\n%.17g  bulk damping\n%.17g\n%.17g\n%.17g\n", m.wp, m.g_bulk,
                m.vf, m.s, m.dwp);
  e2e::write_file(dir / "Finite_Size" / "met.dat", buf);
  param_type p;
  p.n_energy = 3;
  p.energy = tables::grid(grid_e);
  p.temperature = temperature;
  p.surface_effects = surface;
  set_mode(p, correction_named(mode));
  p.island_type = shape;
  p.truncation_height = 3.0;
  p.radius_perp = 4.0;  // height 7
  p.radius_par = 5.0;   // smaller than the height of a prolate island
  rt::FArray<cplx, 1> eps({{{1, 3}}});
  eps.fill(eps0);
  const auto r = in_process::call([&] { dielectric_func_corrections(eps, "met", dir.path().string(), p); }, input);
  return {r.error, r.out, r.error ? std::vector<cplx>() : tables::values(eps)};
}

// The tabulated function with its bulk Drude term replaced by one of
// damping g (and the surface term when asked).
std::vector<cplx> replaced(double g, double r_eff, bool surface = false, double wp = 9.0) {
  const Drude m;
  std::vector<cplx> e;
  for (double w : grid_e)
    e.push_back(eps0 - drude(wp, w, m.g_bulk) + drude(wp, w, g, surface ? m.s / r_eff : 0.0));
  return e;
}

void expect_all_near(const std::vector<cplx>& a, const std::vector<cplx>& b, double tol = 1e-11) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) expect_near(a[i], b[i], tol);
}

TEST(Corrections, ModesAgainstTheDrudeTerms) {
  const Drude m;
  const double g08 = 0.8 * m.vf / 7.0 + m.g_bulk;
  const auto fs = correct("finite_size", "");
  ASSERT_FALSE(fs.error);
  EXPECT_EQ(fs.out, "");
  expect_all_near(fs.eps, replaced(g08, 7.0));

  struct Case {
    std::string mode, input, prompt;
    std::vector<cplx> expected;
  };
  const std::string a_prompt = " Enter the A-parameter : \n";
  const std::string p_prompt = " Enter the percentage of bulk absorption : \n\n";
  const std::string g_prompt = " Enter the inverse of relaxation time (eV-1) (bulk=   0.02)  : \n";
  std::vector<cplx> half = fs.eps, s_only, bulk_only;
  for (std::size_t i = 0; i < grid_e.size(); ++i) {
    const double w = grid_e[i];
    const cplx with_bulk = eps0 - drude(m.wp, w, m.g_bulk);
    half[i] = cplx(fs.eps[i].real(), (with_bulk.imag() + drude(m.wp, w, g08).imag()) * 0.5);
    s_only.push_back(cplx(eps0.real(), drude(m.wp, w, m.g_bulk).imag()));
  }
  const std::vector<Case> cases = {
      {"A-parameter", "0.8\n", a_prompt, fs.eps},
      {"A-parameter", "/\n", a_prompt, fs.eps},
      {"A-parameter", "  1.6 , 7\n", a_prompt, replaced(1.6 * m.vf / 7.0 + m.g_bulk, 7.0)},
      {"manual", "1\n", p_prompt, fs.eps},
      {"manual", "0.5\n", p_prompt, half},
      {"tau", "0.021\n", g_prompt, std::vector<cplx>(3, eps0)},
      {"tau", "0.35\n", g_prompt, replaced(0.35, 7.0)},
      {"s-only", "0.021\n", g_prompt, s_only},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " " + c.input);
    const auto r = correct(c.mode, c.input);
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.out, c.prompt);
    expect_all_near(r.eps, c.expected);
  }
}

TEST(Corrections, SurfaceTermSizeAndTemperature) {
  const Drude m;
  // The surface term only with surface_effects.
  expect_all_near(correct("finite_size", "", true).eps,
                  replaced(0.8 * m.vf / 7.0 + m.g_bulk, 7.0, true));
  // A prolate island taller than its parallel radius: R_eff = radius_par.
  expect_all_near(correct("finite_size", "", false, "prolate").eps,
                  replaced(0.8 * m.vf / 5.0 + m.g_bulk, 5.0));
  expect_all_near(correct("finite_size", "", true, "prolate").eps,
                  replaced(0.8 * m.vf / 5.0 + m.g_bulk, 5.0, true));
  // The plasma energy follows the temperature.
  expect_all_near(correct("finite_size", "", false, "oblate", 400.0).eps,
                  replaced(0.8 * m.vf / 7.0 + m.g_bulk, 7.0, false, 9.0 + 100.0 * m.dwp));
}

TEST(Corrections, NoModeMissingFileAndEndOfInput) {
  // Called without a correction (which no run does): the message, and the
  // bulk Drude term only taken out.
  const Drude m;
  const auto u = correct("none", "");
  EXPECT_FALSE(u.error);
  EXPECT_EQ(u.out, " Error in dielectric_func_corrections for param%mean_free_path\n");
  std::vector<cplx> plus_bulk;
  for (double w : grid_e) plus_bulk.push_back(eps0 - drude(m.wp, w, m.g_bulk));
  expect_all_near(u.eps, plus_bulk);

  // End of input at the prompt, or an answer that is no number: the input
  // diagnostic on standard input.
  for (const char* mode : {"A-parameter", "manual", "tau", "s-only"}) {
    SCOPED_TRACE(mode);
    const auto r = correct(mode, "");
    EXPECT_TRUE(in_process::is_io_failure(r.error, 2, "READ", "standard input", "End of file",
                                          "main/setup/src/corrections_mod.cpp:"));
    EXPECT_TRUE(r.eps.empty());
  }
  EXPECT_TRUE(in_process::is_io_failure(correct("tau", "abc\n").error, 1, "READ", "standard input",
                                        "Bad value during floating point read"));

  // A missing file leaves the function as it was; the run goes on after a
  // pause.
  e2e::TempDir dir;
  const std::string d = dir.path().string();
  param_type p;
  p.n_energy = 3;
  p.energy = tables::grid(grid_e);
  p.temperature = 300.0;
  set_mode(p, Correction::finite_size);
  p.island_type = "oblate";
  p.truncation_height = 3.0;
  p.radius_perp = 4.0;
  rt::FArray<cplx, 1> eps({{{1, 3}}});
  eps.fill(eps0);
  const auto r = in_process::call([&] { dielectric_func_corrections(eps, "met", d, p); });
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.err, "(pause: not a terminal, continuing)\n");
  expect_all_near(tables::values(eps), std::vector<cplx>(3, eps0), 0.0);
  // The message holds the name at its full 200 characters; line breaks of
  // the free-format write aside, the texts follow one another.
  std::string joined;
  std::size_t pos = 0;
  while (pos < r.out.size()) {
    std::size_t end = r.out.find('\n', pos);
    if (end == std::string::npos) end = r.out.size();
    joined += r.out.substr(pos + 1, end - pos - 1);  // without the leading blank
    pos = end + 1;
  }
  std::string name = d + "/Finite_Size/met.dat";
  name.resize(200, ' ');
  EXPECT_EQ(joined, "ERROR (dielectric_func_corrections) : File = " + name + " non existing");
  // Byte for byte: the 200-character name does not fit after the first
  // text, so it starts a line of its own, and " non existing" a third one.
  EXPECT_EQ(r.out, " ERROR (dielectric_func_corrections) : File = \n " + name + "\n  non existing\n");
}

}  // namespace

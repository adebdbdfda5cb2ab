// Values of the parameter file that no run can compute with are refused as
// soon as the file is read: a message naming the field, its line, the value
// and what is accepted, then status 1, before any table is read (the data
// directory of these runs does not exist) and without any file written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "record/param.h"

using vardolin::record::keyword_fields;
using vardolin::record::param_file_fields;

namespace {

using e2e::banner;
// What a run that gets past the parameters says first: the island's table is
// missing.
const std::string past_parameters = " ERROR (get_epsilon) : File = nodata/ag.nk non existing\n";

std::vector<std::string> files_in(const e2e::fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& f : e2e::fs::directory_iterator(dir)) names.push_back(f.path().filename().string());
  return names;
}

std::string refusal(const std::string& head, int line, const std::string& accepted) {
  return head + " (line " + std::to_string(line) + " of Vardolin.inc) : accepted values are " + accepted + "\n";
}
std::string read_param(const std::string& field, const std::string& value, int line, const std::string& accepted) {
  return refusal(" Error in Read_Param : param%" + field + " = " + value, line, accepted);
}

TEST(Refusals, OneValueThatNoRunCanUse) {
  const std::string finite_positive_nm = "finite numbers above 0 (nm)";
  const std::string ratio = "-1 < truncation <= 1";
  const std::string energy_max = "finite numbers from energy_min = 1.5 up, above it when n_energy > 1 (eV)";
  struct Case {
    std::map<int, std::string> changes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{{2, "P"}}, read_param("polarization", "'P'", 2, "p, s")},
      {{{3, "0"}}, read_param("energy_min", "0", 3, "finite numbers above 0 (eV)")},
      {{{3, "-inf"}}, read_param("energy_min", "-inf", 3, "finite numbers above 0 (eV)")},
      {{{4, "1.0"}}, read_param("energy_max", "1", 4, energy_max)},
      {{{4, "1.5"}}, read_param("energy_max", "1.5", 4, energy_max)},
      {{{4, "nan"}}, read_param("energy_max", "nan", 4, energy_max)},
      {{{5, "1.5707963267948966"}}, read_param("angle", "1.5707963267948966", 5, "0 <= angle < pi/2 (rad)")},
      {{{5, "-0.1"}}, read_param("angle", "-0.1", 5, "0 <= angle < pi/2 (rad)")},
      {{{6, "Island"}},
       refusal("  Error in initialize for param%geometry !! 'Island'", 6, "island, Yamaguchi, coated")},
      {{{10, "finite-size"}},
       read_param("mean_free_path", "'finite-size'", 10, "none, finite_size, A-parameter, manual, s-only, tau")},
      {{{12, "0"}}, read_param("radius_par", "0", 12, finite_positive_nm)},
      {{{12, "inf"}}, read_param("radius_par", "inf", 12, finite_positive_nm)},
      {{{13, "-7"}}, read_param("radius_perp", "-7", 13, finite_positive_nm)},
      // The shell is taken off every semi-axis: the smaller radius bounds it,
      // the perpendicular one of an oblate island, the parallel one of a
      // prolate island.
      {{{6, "coated"}, {25, "1"}, {14, "7.0"}},
       read_param("coating_thickness", "7", 14, "0 <= coating_thickness < 7 (nm, the smaller radius) for coated")},
      {{{6, "coated"}, {25, "1"}, {12, "5"}, {13, "9"}, {14, "5.5"}},
       read_param("coating_thickness", "5.5", 14, "0 <= coating_thickness < 5 (nm, the smaller radius) for coated")},
      {{{6, "coated"}, {25, "0"}, {14, "-0.5"}},
       read_param("coating_thickness", "-0.5", 14, "0 <= coating_thickness < 7 (nm, the smaller radius) for coated")},
      {{{14, "nan"}}, read_param("coating_thickness", "nan", 14, "finite numbers (nm)")},
      {{{15, "-1"}}, read_param("truncation", "-1", 15, ratio)},
      {{{15, "1.5"}}, refusal(" ERROR : abs(Truncation ration) too big : param%truncation = 1.5", 15, ratio)},
      {{{15, "-1.5"}}, refusal(" ERROR : abs(Truncation ration) too big : param%truncation = -1.5", 15, ratio)},
      {{{15, "NaN"}}, refusal(" ERROR : abs(Truncation ration) too big : param%truncation = nan", 15, ratio)},
      {{{6, "Yamaguchi"}, {25, "2"}, {15, "0"}},
       read_param("truncation", "0", 15,
                  ratio + " except 0 for Yamaguchi with Mpole_order 2 (the image dipole would sit at the centre)")},
      {{{6, "coated"}, {25, "1"}, {15, "-0.0"}},
       read_param("truncation", "-0", 15,
                  ratio + " except 0 for coated with Mpole_order 1 (the image dipole would sit at the centre)")},
      {{{16, "hexagona"}},
       refusal(" Error in the type of network : hexagona        not supported yet !", 16,
               "square, hexagonal, MFT, RPT")},
      {{{17, "-0.1"}}, read_param("coverage", "-0.1", 17, "finite numbers from 0 up")},
      {{{17, "-0.1"}, {19, "dipole"}, {16, "MFT"}}, read_param("coverage", "-0.1", 17, "finite numbers from 0 up")},
      {{{17, "inf"}, {19, "dipole"}}, read_param("coverage", "inf", 17, "finite numbers")},
      {{{18, "0"}, {19, "dipole"}},
       read_param("lattice_constant", "0", 18,
                  "finite numbers above 0 (nm) with an interaction on a square or hexagonal network")},
      {{{18, "-19"}, {19, "quadrupole"}, {16, "hexagonal"}},
       read_param("lattice_constant", "-19", 18,
                  "finite numbers above 0 (nm) with an interaction on a square or hexagonal network")},
      {{{19, "Dipole"}}, read_param("interaction", "'Dipole'", 19, "none, dipole, quadrupole")},
      {{{19, "' dipole'"}}, read_param("interaction", "' dipole'", 19, "none, dipole, quadrupole")},
      {{{20, "aspnez"}},
       read_param("fresnel", "'aspnez'", 20, "constitutive, constitutive_all, invariants, aspnes")},
      {{{21, "XX"}}, read_param("out", "'XX'", 21, "R, T, A, DR, DT")},
      {{{21, "dr"}}, read_param("out", "'dr'", 21, "R, T, A, DR, DT")},
      {{{24, "0"}}, refusal(" Error in set_defaults : param%n_energy below 1 : 0", 24, "1 or more")},
      {{{24, "-3"}, {6, "Yamaguchi"}}, refusal(" Error in set_defaults : param%n_energy below 1 : -3", 24, "1 or more")},
      {{{25, "0"}},
       refusal(" Error in set_defaults : param%Mpole_order below 1 for island : 0", 25, "1 or more for island")},
      {{{25, "3"}, {6, "Yamaguchi"}},
       refusal("  Error in Spheroid_Yamaguchi for param%Mpole_order : 3", 25, "0, 1, 2 for Yamaguchi")},
      {{{25, "2"}, {6, "coated"}},
       refusal("  Error in Coating_Yamaguchi for param%Mpole_order : 2", 25, "0, 1 for coated")},
      {{{27, "nan"}}, read_param("energy_pot", "nan", 27, "finite numbers (eV)")},
      {{{29, "Gauleg"}}, read_param("integration", "'Gauleg'", 29, "quadpack, gauleg")},
      // The line named is the one where the value stands: blank lines before
      // it move it down.
      {{{1, "nodata\n\n"}, {21, "XX"}}, read_param("out", "'XX'", 23, "R, T, A, DR, DT")},
      // The first value refused in the order of the lines is the one named.
      {{{21, "XX"}, {3, "-1"}}, read_param("energy_min", "-1", 3, "finite numbers above 0 (eV)")},
      {{{16, "tri"}, {13, "8.8"}},
       refusal(" Error in the type of network : tri             not supported yet !", 16,
               "square, hexagonal, MFT, RPT")},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    auto changes = c.changes;
    changes.emplace(1, "nodata");
    e2e::write_params(dir.path(), changes);
    SCOPED_TRACE(e2e::read_file(dir / "Vardolin.inc"));
    const auto r = e2e::run(dir.path(), "n\n", {{"NO_STOP_MESSAGE", "1"}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, banner + c.message);
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"Vardolin.inc"});
  }
}

// Values at the edges of what is accepted, and values of fields that the run
// does not use, get past the parameters.
TEST(Refusals, EdgesOfWhatIsAccepted) {
  const std::vector<std::map<int, std::string>> cases = {
      {{4, "1.5"}, {24, "1"}},                          // one photon energy
      {{5, "0"}},                                       // normal incidence
      {{15, "1"}},                                      // the whole spheroid on the plane
      {{15, "-0.999"}},
      {{15, "1"}, {12, "5"}, {13, "9"}, {6, "coated"}, {25, "1"}},
      {{15, "0"}, {6, "Yamaguchi"}, {25, "0"}},         // no image
      {{15, "0"}},                                      // the multipole model has no image dipole at the centre
      {{14, "0"}, {6, "coated"}, {25, "1"}},            // no shell
      {{14, "-1"}},                                     // a shell only matters for "coated"
      {{17, "-1"}, {19, "dipole"}},                     // the lattice constant sets the density
      {{18, "-5"}},                                     // the coverage sets the density
      {{18, "0"}, {19, "dipole"}, {16, "RPT"}},
      {{19, "quadrupole"}, {6, "Yamaguchi"}, {25, "1"}},
      {{26, "bogus"}},                                  // only the potential map is at stake
      {{21, "'DR '"}, {20, "aspnes"}},                // trailing blanks do not count
  };
  for (const auto& changes : cases) {
    e2e::TempDir dir;
    auto c = changes;
    c.emplace(1, "nodata");
    e2e::write_params(dir.path(), c);
    SCOPED_TRACE(e2e::read_file(dir / "Vardolin.inc"));
    const auto r = e2e::run(dir.path(), "n\n", {{"NO_STOP_MESSAGE", "1"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner + past_parameters);
  }
}

// The keyword fields and the values they accept, as the parameter file's
// reference lists them; the refusals and the documentation use this table.
TEST(Refusals, KeywordTable) {
  struct Expected {
    std::string name;
    int line;
    std::vector<std::string> accepted;
    bool refused;
  };
  const std::vector<Expected> expected = {
      {"polarization", 2, {"p", "s"}, true},
      {"geometry", 6, {"island", "Yamaguchi", "coated"}, true},
      {"mean_free_path", 10, {"none", "finite_size", "A-parameter", "manual", "s-only", "tau"}, true},
      {"network", 16, {"square", "hexagonal", "MFT", "RPT"}, true},
      {"interaction", 19, {"none", "dipole", "quadrupole"}, true},
      {"fresnel", 20, {"constitutive", "constitutive_all", "invariants", "aspnes"}, true},
      {"out", 21, {"R", "T", "A", "DR", "DT"}, true},
      {"bound", 26, {"none", "Pot"}, false},
      {"integration", 29, {"quadpack", "gauleg"}, true},
  };
  const auto table = keyword_fields();
  ASSERT_EQ(table.size(), expected.size());
  const auto lines = param_file_fields();
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], "dielectric_dir");
  EXPECT_EQ(lines[27], "result_file");
  EXPECT_EQ(lines[30], "exp_file");
  for (std::size_t k = 0; k < table.size(); ++k) {
    SCOPED_TRACE(expected[k].name);
    EXPECT_EQ(table[k].name, expected[k].name);
    EXPECT_EQ(table[k].line, expected[k].line);
    EXPECT_EQ(lines[table[k].line - 1], expected[k].name);
    EXPECT_EQ(std::vector<std::string>(table[k].accepted.begin(), table[k].accepted.end()), expected[k].accepted);
    EXPECT_EQ(table[k].refused, expected[k].refused);
  }
}

// A name that holds a NUL byte or another control character is refused when
// it is read: cut at the NUL, 'Vardolin.inc<NUL>' as the results file would
// name the parameter file itself.
TEST(Refusals, NamesWithControlCharacters) {
  struct Case {
    int line;
    std::string value, shown, field;
  };
  const std::vector<Case> cases = {
      {28, std::string("'Vardolin.inc\0'", 16), "'Vardolin.inc\\x00'", "result_file"},
      {28, "'res\tults'", "'res\\x09ults'", "result_file"},
      {1, std::string("'" VARDOLIN_DATA_DIR "\0x'", sizeof(VARDOLIN_DATA_DIR) + 3),
       std::string("'") + VARDOLIN_DATA_DIR + "\\x00x'", "dielectric_dir"},
      {7, "'ag\x01'", "'ag\\x01'", "island_material"},
      {8, "'mgo\x1b[2J'", "'mgo\\x1B[2J'", "substrate_material"},
      {9, "'ag\x7f'", "'ag\\x7F'", "coating_material"},
      {31, "'experi\r'", "'experi\\x0D'", "exp_file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    e2e::TempDir dir;
    // A run that would otherwise go to its end.
    e2e::write_params(dir.path(), {{6, "Yamaguchi"}, {25, "1"}, {24, "3"}, {c.line, c.value}});
    const std::string params = e2e::read_file(dir / "Vardolin.inc");
    const auto r = e2e::run(dir.path(), "n\n", {{"NO_STOP_MESSAGE", "1"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner + read_param(c.field, c.shown, c.line,
                                         "names without control characters (bytes below 32, or 127)"));
    EXPECT_EQ(e2e::read_file(dir / "Vardolin.inc"), params);
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"Vardolin.inc"});
  }
}

// Tabs and carriage returns around a bare value separate it from the rest of
// the line: a file with CRLF line ends and tabbed comments runs to its end.
TEST(Refusals, TabsAndCarriageReturnsAroundValues) {
  e2e::TempDir dir;
  auto lines = e2e::default_param_lines();
  lines[5] = "Yamaguchi\tgeometry";
  lines[6] = "\tag\t\tisland metal";
  lines[23] = "3";
  lines[24] = "1";
  lines[27] = "results\t";
  std::string file;
  for (const auto& l : lines) file += l + "\r\n";
  e2e::write_file(dir / "Vardolin.inc", file);
  const auto r = e2e::run(dir.path(), "n\n", {{"NO_STOP_MESSAGE", "1"}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::size_t rows = 0;
  for (const auto& l : e2e::read_lines(dir / "results.dat")) rows += !l.empty() && l[0] != '#';
  EXPECT_EQ(rows, 3u);
}

}  // namespace

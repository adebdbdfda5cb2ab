// The program end to end: banner, parameter file, island geometry checks,
// the question for another simulation.
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e.h"

namespace {

using e2e::banner;
const std::string question = "\n  Other simulation (y-n) ?  \n\n";

// Two tables that cover every grid of these tests.
void write_tables(const e2e::fs::path& dir) {
  std::string ag = "1 0.5 7.0 66\n", mgo = "1 0.5 7.0 66\n";
  for (int j = 0; j < 66; ++j) {
    ag += "0." + std::to_string(10 + j) + " 3.0\n";
    mgo += "1.7 0.0\n";
  }
  e2e::write_file(dir / "tables" / "ag.nk", ag);
  e2e::write_file(dir / "tables" / "mgo.nk", mgo);
}

std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// An integer after a text in a free-format line: a blank, then 12 columns.
std::string integer12(long v) {
  std::string s = std::to_string(v);
  return " " + std::string(12 - s.size(), ' ') + s;
}

// A run reaches the question only after its spectrum plot, which needs an X
// display and a Return at the end of the plot.
const char* display() { return std::getenv("DISPLAY"); }
// The font library behind the plot keeps memory to the end of the process.
const char* const leak_options = "suppressions=" VARDOLIN_SOURCE_DIR "/tests/lsan.supp";
// A full run with the quick dipole model, to the question.
const std::map<int, std::string> full_run = {{1, "tables"}, {6, "Yamaguchi"}, {24, "3"}, {25, "1"}};

// The answers of the question: only the first character counts and only a
// lower-case y or n is understood.
TEST(RunLoop, QuestionAndBadAnswers) {
  if (display() == nullptr) GTEST_SKIP() << "no X display";
  e2e::TempDir dir;
  write_tables(dir.path());
  e2e::write_params(dir.path(), full_run);
  const auto r = e2e::run(dir.path(), "\nY\nyes\n\nN\n\nno thanks\n",
                          {{"DISPLAY", display()}, {"LSAN_OPTIONS", leak_options}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.rfind(banner, 0), 0u) << r.out;
  EXPECT_EQ(count(r.out, banner), 2u) << r.out;
  const std::size_t q = r.out.find(question);
  ASSERT_NE(q, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(q, question.size() * 2 + 15 + banner.size()),
            question + " Band answer !\n" + question + banner);
  const std::string tail = question + " Band answer !\n" + question;
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
}

TEST(RunLoop, EndOfInputAtTheQuestion) {
  if (display() == nullptr) GTEST_SKIP() << "no X display";
  e2e::TempDir dir;
  write_tables(dir.path());
  e2e::write_params(dir.path(), full_run);
  const auto r = e2e::run(dir.path(), "\n", {{"DISPLAY", display()}, {"LSAN_OPTIONS", leak_options}});
  EXPECT_EQ(r.status, 1);
  const std::string tail = "\n  Other simulation (y-n) ?  \n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
  EXPECT_NE(r.err, "");
}

// Faults of the parameter file and of the island geometry that are not
// refusals of a single value: the lines after the banner, and the exit
// status.
TEST(RunLoop, ParameterAndGeometryFaults) {
  const std::string dashes = " " + std::string(41, '-') + "\n";
  auto box_line = [](std::string s) { return " " + s + std::string(41 - s.size(), ' ') + "\n"; };
  const std::string overlap = " Error in the input : Clusters Overlapping !\n";
  const std::string no_ag = " ERROR (get_epsilon) : File = nodata/ag.nk non existing\n";
  struct Case {
    const char* name;
    std::map<int, std::string> changes;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"word for a real", {{3, "abc"}},
       " Error during reading of Vardolin.inc at line # " + integer12(3) + "\n"},
      {"word for an integer", {{24, "x"}},
       " Error during reading of Vardolin.inc at line # " + integer12(24) + "\n"},
      {"word for a logical", {{11, "maybe"}},
       " Error during reading of Vardolin.inc at line # " + integer12(11) + "\n"},
      {"blank lines do not count", {{1, "\n\nnodata"}, {3, "\n1.5 eV"}, {5, "angle"}},
       " Error during reading of Vardolin.inc at line # " + integer12(5) + "\n"},
      {"overlap goes on", {{1, "nodata"}, {18, "10.0"}, {19, "dipole"}}, overlap + no_ag},
      {"lines after the last value", {{1, "nodata"}, {31, "experi\n\x01 abc\n/"}}, no_ag},
      {"touching islands", {{1, "nodata"}, {18, "17.6"}, {19, "dipole"}}, no_ag},
      {"sphere", {{12, "7.0"}},
       dashes + box_line("              WARNING") + box_line(" The case of a sphere is impossible to") +
           box_line(" handle by the spheroidal model") + box_line(" Use the KORVAL program insted") +
           dashes},
      {"sphere, dipole model", {{6, "Yamaguchi"}, {13, "8.8"}, {25, "1"}},
       dashes + box_line("              WARNING") + box_line(" The case of a sphere is impossible to") +
           box_line(" handle by the spheroidal model") + box_line(" Use the KORVAL program insted") +
           dashes},
      {"no multipole, dipole model", {{1, "nodata"}, {25, "0"}, {6, "coated"}}, no_ag},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    write_tables(dir.path());
    auto changes = c.changes;
    changes.emplace(1, "tables");
    e2e::write_params(dir.path(), changes);
    const auto r = e2e::run(dir.path(), "n\n");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, banner + c.out);
  }
}

TEST(RunLoop, MissingOrShortParameterFile) {
  e2e::TempDir dir;
  auto r = e2e::run(dir.path(), "n\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, banner + " Error in Read_Param ! File Vardoline.inc non existing\n");
  EXPECT_NE(r.err, "");  // the stop notice

  r = e2e::run(dir.path(), "n\n", {{"NO_STOP_MESSAGE", "1"}});
  EXPECT_EQ(r.status, 1);

  // A file that ends before its 31st value: the input-failure diagnostic.
  auto lines = e2e::default_param_lines();
  std::string thirty;
  for (int k = 0; k < 30; ++k) thirty += lines[k] + "\n";
  for (const std::string& content : {thirty, std::string(), std::string("\n\n\n")}) {
    e2e::write_file(dir / "Vardolin.inc", content);
    r = e2e::run(dir.path(), "n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner);
    EXPECT_NE(r.err, "");
  }
}

// What the reader makes of texts, seen through the name of the first table
// the run looks for.
TEST(RunLoop, TextsOfTheParameterFile) {
  struct Case {
    std::map<int, std::string> changes;
    std::string file;
  };
  const std::vector<Case> cases = {
      {{{1, "'no data/sub'"}}, "no data/sub/ag.nk"},
      {{{1, "\"no,data\""}}, "no,data/ag.nk"},
      {{{1, "nodata/sub"}}, "nodata/ag.nk"},
      {{{1, "nodata, a comment"}}, "nodata/ag.nk"},
      {{{1, "/abs/path"}, {7, "zz"}}, VARDOLIN_DATA_DIR "/zz.nk"},
      {{{1, ","}, {7, "zz"}}, VARDOLIN_DATA_DIR "/zz.nk"},
      {{{1, "''"}, {7, "zz"}}, "/zz.nk"},
      {{{1, "nodata"}, {7, "abcdefghijkl"}}, "nodata/abcdefghij.nk"},
      {{{1, "nodata"}, {7, "/"}}, "nodata/ag.nk"},
      {{{1, "nodata"}, {7, "'cu' the island metal"}}, "nodata/cu.nk"},
      {{{1, "nodata"}, {7, "\t cu2o\t"}}, "nodata/cu2o.nk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    e2e::TempDir dir;
    e2e::write_params(dir.path(), c.changes);
    const auto r = e2e::run(dir.path(), "n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner + " ERROR (get_epsilon) : File = " + c.file + " non existing\n");
  }
}

// Arrays larger than the machine's memory end the run with a diagnostic and
// status 1, never with a signal.
TEST(RunLoop, ArraysBeyondMemory) {
  for (const auto& changes : std::vector<std::map<int, std::string>>{
           {{24, "2147483647"}}, {{25, "2000000000"}}, {{24, "2147483647"}, {6, "coated"}, {25, "1"}}}) {
    e2e::TempDir dir;
    write_tables(dir.path());
    auto ch = changes;
    ch.emplace(1, "tables");
    e2e::write_params(dir.path(), ch);
    const auto r = e2e::run(dir.path(), "n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner);
    EXPECT_NE(r.err.find("allocat"), std::string::npos) << r.err;
  }
}

// The file is read again at each run: an edit between two runs takes effect,
// and a field given as a slash takes its default again.
TEST(RunLoop, FileReadAgainForEachRun) {
  if (display() == nullptr) GTEST_SKIP() << "no X display";
  e2e::TempDir dir;
  write_tables(dir.path());
  e2e::fs::copy_file(dir / "tables" / "ag.nk", dir / "tables" / "cu.nk");
  e2e::fs::remove(dir / "tables" / "ag.nk");
  auto first = full_run;
  first[7] = "cu";
  e2e::write_params(dir.path(), first);
  e2e::Session s(dir.path(), {{"NO_STOP_MESSAGE", "1"}, {"LSAN_OPTIONS", leak_options}});
  s.answer("\n");  // end of the plot
  ASSERT_TRUE(s.wait_for("Other simulation", 1)) << s.out();
  auto edited = full_run;
  edited[7] = "/";
  e2e::write_params(dir.path(), edited);
  s.answer("y\n");
  ASSERT_TRUE(s.wait_for("non existing", 1)) << s.out();
  EXPECT_EQ(s.finish(), 1);
  const std::string out = s.out();
  const std::string second = banner + " ERROR (get_epsilon) : File = tables/ag.nk non existing\n";
  ASSERT_GE(out.size(), second.size());
  EXPECT_EQ(out.substr(out.size() - second.size()), second) << out;
  EXPECT_EQ(out.rfind(banner, 0), 0u);
  EXPECT_EQ(count(out, banner), 2u);
}

}  // namespace

namespace {

// The grid energy of the potential map: the nearest one, the lower on a tie.
// An unknown `bound` names the chosen energy: its message follows that
// energy's line of the island model.
TEST(RunLoop, EnergyOfThePotentialMap) {
  struct Case {
    const char* energy_pot;
    int index;
  };
  const Case cases[] = {{"0.5", 1}, {"9.0", 3}, {"2.375", 1}, {"2.4", 2}, {"3.25", 2}};
  const char* lines[] = {"   Energy (eV) :    1.500\n", "   Energy (eV) :    3.250\n",
                         "   Energy (eV) :    5.000\n"};
  const std::string bound_error = " Error in the choice of param%bound ! (bogus     )\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.energy_pot);
    e2e::TempDir dir;
    write_tables(dir.path());
    e2e::write_params(dir.path(), {{1, "tables"}, {24, "3"}, {25, "1"}, {29, "gauleg"},
                                   {26, "bogus"}, {27, c.energy_pot}});
    const auto r = e2e::run(dir.path(), "\nn\n", {{"NO_STOP_MESSAGE", "1"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.out, bound_error), 1u) << r.out;
    EXPECT_NE(r.out.find(std::string(lines[c.index - 1]) + bound_error), std::string::npos) << r.out;
  }
}

}  // namespace

// Whatever the parameter file holds, the program ends with a message and
// status 1 (no run can succeed without its tables) and never by a signal or a
// sanitizer report: random bytes, random words, truncated files and files
// with values replaced by awkward ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

const std::vector<std::string> awkward = {
    "", " ", "/", ",", ",,", "3*", "2*1.0", "abc", "-1", "0", "1", "-0", "1e308", "-1e308",
    "1d-320", "1e-310", "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "2147483647", "-2147483648",
    "2147483648", "99999999999999999999", "1.0e", "e5", ".", "-", "+", "'", "\"", "'unterminated",
    "T", "F", ".true.", ".f", "x", "\t", "1,2", "0.0", "2.5", "100", "36", "-0.99", "1.0000001",
    std::string(300, 'q'), "'" + std::string(250, 'a') + "'", "\x01\x02", "\xff\xfe\xfd",
    "island", "Yamaguchi", "coated", "hexagonal", "MFT", "RPT", "quadrupole", "dipole",
    "finite_size", "A-parameter", "manual", "tau", "s-only", "Pot", "gauleg", "aspnes", "A", "s",
};

std::string random_bytes(std::mt19937& g, std::size_t n) {
  std::uniform_int_distribution<int> b(0, 255);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(b(g));
  return s;
}

// A parameter file whose tables are never found, so that no run gets past
// the materials.
std::vector<std::string> base_lines() {
  auto l = e2e::default_param_lines();
  std::vector<std::string> v(l.begin(), l.end());
  v[0] = "nodata";
  return v;
}

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

std::string make_file(std::mt19937& g, int kind) {
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
  switch (kind) {
    case 0:  // random bytes
      return random_bytes(g, pick(3000));
    case 1: {  // random words from the awkward list and random bytes, line by line
      std::vector<std::string> lines(1 + pick(40));
      for (auto& l : lines) {
        const int n = static_cast<int>(pick(3));
        for (int k = 0; k <= n; ++k) l += (k ? " " : "") + (pick(4) ? awkward[pick(awkward.size())]
                                                                   : random_bytes(g, pick(12)));
      }
      return join(lines);
    }
    case 2: {  // the good file cut anywhere
      const std::string s = join(base_lines());
      return s.substr(0, pick(s.size() + 1));
    }
    default: {  // the good file with a few values replaced, moved or doubled
      auto lines = base_lines();
      const int n = 1 + static_cast<int>(pick(4));
      for (int k = 0; k < n; ++k) {
        const std::size_t at = 1 + pick(lines.size() - 1);  // the table directory stays
        switch (pick(5)) {
          case 0: lines.insert(lines.begin() + at, ""); break;
          case 1: lines.insert(lines.begin() + at, lines[at]); break;
          default: lines[at] = awkward[pick(awkward.size())];
        }
      }
      return join(lines);
    }
  }
}

#ifdef __SANITIZE_ADDRESS__
constexpr int runs = 60;  // each start of a sanitized program is slow
#else
constexpr int runs = 150;
#endif

TEST(BadInput, RandomTruncatedAndBinaryParameterFiles) {
  std::mt19937 g(20261214);
  const std::vector<std::string> answers = {"n\n", "", "y\nn\n", "Y\n\x01\xff\n", "0.8\n/\nn\n"};
  e2e::TempDir dir;
  int read_failures = 0, stops = 0;
  for (int run = 0; run < runs; ++run) {
    const int kind = run % 6 < 3 ? run % 6 : 3;  // half of the runs mutate the good file
    const std::string file = make_file(g, kind);
    e2e::write_file(dir / "Vardolin.inc", file);
    const std::string input = answers[std::uniform_int_distribution<std::size_t>(0, answers.size() - 1)(g)];
    const auto r = e2e::run(dir.path(), input, {{"NO_STOP_MESSAGE", "1"}});
    SCOPED_TRACE(testing::Message() << "run " << run << ", kind " << kind << ", file:\n" << file);
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    ++(r.err.find("vardolin: I/O failure") != std::string::npos ? read_failures : stops);
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    // Every run starts with the banner; nothing is written before it.
    EXPECT_EQ(r.out.rfind(" ****", 0), 0u) << r.out;
  }
  // Both ways of ending occur: the sample reaches the checks of the values
  // (a message and a stop) as well as the reader's failures (the diagnostic).
  EXPECT_GT(stops, runs / 10);
  EXPECT_GT(read_failures, runs / 10);
}

// ---- The other inputs: dielectric tables, finite-size files, measured
// spectra, and the answers typed at every prompt.

// Every file a run reads, as written before the run.
using Files = std::map<std::string, std::string>;

// Good inputs of a quick run: two small tables from 0.5 to 7 eV, the Drude
// values of silver, a measured spectrum from 1 to 6 eV. Both tables hold a
// few records more than they announce, which are never read.
Files good_files() {
  std::string ag = "1 0.5 7.0 66\n", mgo = "1 0.5 7.0 66\n";
  for (int j = 0; j < 70; ++j) {
    ag += std::to_string(0.1 + 0.01 * j) + " " + std::to_string(3.0 - 0.02 * j) + "\n";
    mgo += "1.7 0.0\n";
  }
  std::string measured = "measured\nspectrum\nof a\nsilver\nfilm\n";
  for (int k = 0; k < 1040; ++k)
    measured += std::to_string(1.0 + 5.0 * k / 1023.0) + " " + std::to_string(0.01 * std::sin(0.01 * k)) + "\n";
  return {{"tables/ag.nk", ag},
          {"tables/mgo.nk", mgo},
          {"tables/Finite_Size/ag.dat", "8.282342\n0.048000\n0.914915\n0.000000\n0.000000\n"},
          {"measured.dat", measured}};
}

// A text file spoilt: random bytes, cut anywhere, one number changed, or a
// few of its lines replaced by awkward values, doubled, moved or dropped.
std::string spoil(std::mt19937& g, const std::string& good) {
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
  std::vector<std::string> lines;
  std::size_t b = 0;
  for (std::size_t e; (e = good.find('\n', b)) != std::string::npos; b = e + 1)
    lines.push_back(good.substr(b, e - b));
  switch (pick(5)) {
    case 0:
      return random_bytes(g, pick(1500));
    case 1:
      return good.substr(0, pick(good.size() + 1));
    case 2: {
      static const std::vector<std::string> numbers = {"0", "-0", "1", "-1", "2.5", "1e308", "1e-310", "nan", "inf",
                                                        "-inf", "7", "1.0000001", "2147483647", "-2147483648"};
      std::string& line = lines[pick(std::min<std::size_t>(lines.size(), pick(2) ? 8 : lines.size()))];
      const std::size_t blank = line.find(' ');
      if (blank == std::string::npos || pick(2))
        line = numbers[pick(numbers.size())] + (blank == std::string::npos ? "" : line.substr(blank));
      else
        line = line.substr(0, blank + 1) + numbers[pick(numbers.size())];
      return join(lines);
    }
    default: {
      const int n = 1 + static_cast<int>(pick(3));
      for (int k = 0; k < n; ++k) {
        // The first lines (header and first records) half of the time.
        const std::size_t at = pick(2) ? pick(std::min<std::size_t>(lines.size(), 8)) : pick(lines.size());
        switch (pick(6)) {
          case 0: lines.erase(lines.begin() + at); break;
          case 1: lines.insert(lines.begin() + at, lines[at]); break;
          case 2: lines[at] = lines[pick(lines.size())]; break;
          case 3: lines[at] = awkward[pick(awkward.size())] + " " + awkward[pick(awkward.size())]; break;
          default: lines[at] = awkward[pick(awkward.size())];
        }
        if (lines.empty()) break;
      }
      return join(lines);
    }
  }
}

// A measured spectrum whose energies leave their strict order at one
// record: an energy repeated, one from earlier records, or not a number.
std::string disorder(std::mt19937& g, const std::string& good) {
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
  std::vector<std::string> lines;
  std::size_t b = 0;
  for (std::size_t e; (e = good.find('\n', b)) != std::string::npos; b = e + 1)
    lines.push_back(good.substr(b, e - b));
  const auto energy = [](const std::string& line) { return line.substr(0, line.find(' ')); };
  const auto value = [](const std::string& line) { return line.substr(line.find(' ')); };
  const std::size_t at = 6 + pick(1023);  // records 2 to 1024 (after 5 header lines)
  switch (pick(3)) {
    case 0: lines[at] = energy(lines[at - 1]) + value(lines[at]); break;
    case 1: lines[at] = energy(lines[5 + pick(at - 5)]) + value(lines[at]); break;
    default: lines[at] = "nan" + value(lines[at]);
  }
  return join(lines);
}

// Answers at the terminal: the run loop's question, the finite-size
// prompts, the plane, value and part of a cut, the device prompt and the
// end-of-plot prompt all read from this one stream, so any line may meet
// any prompt. Device names stay among harmless ones: no answer names a file
// for a plotting device to write.
std::string answers(std::mt19937& g) {
  static const std::vector<std::string> pool = {
      "", " ", "n", "y", "Y", "N", "yes", "no", "x", "y", "z", "X", "0", "0.3", "-0.3", "1.9", "-5",
      "1e400", "nan", "inf", "T", "F", ".true.", "abc", "/", ",", "3*", "0.8", "50", "-1", "1e-300",
      "\t", "'", "\"", "'quoted'", "/null", "?", "/xw", "/nonesuch", "/NULL", "\x01\xff"};
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
  std::string s;
  const std::size_t n = pick(12);
  for (std::size_t k = 0; k < n; ++k) {
    std::string line = pool[pick(pool.size())];
    if (pick(5) == 0) {
      line = random_bytes(g, pick(10));
      for (char& c : line)
        if (c == '\n' || c == '/') c = '-';  // one line; no device file
    }
    s += line + (pick(10) ? "\n" : "");
  }
  if (pick(2)) s += "n\n";
  return s;
}

// A results file is absent or whole: the header, the extremes and the
// format lines, then one row of 60 characters per energy, ended by a line end.
void expect_whole_results(const e2e::fs::path& p, int n_energy) {
  if (!e2e::fs::exists(p)) return;
  const std::string text = e2e::read_file(p);
  const auto lines = e2e::read_lines(p);
  ASSERT_EQ(lines.size(), 34u + static_cast<std::size_t>(n_energy)) << text;
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(lines[0], "# HEADER ");
  EXPECT_EQ(lines[29].rfind("# Max  at :   E = ", 0), 0u) << lines[29];
  EXPECT_EQ(lines[30].rfind("# Min  at :   E = ", 0), 0u) << lines[30];
  EXPECT_EQ(lines[32], "# FORMAT:  Energy (eV)         Value          Wavelength (nm)");
  for (std::size_t k = 34; k < lines.size(); ++k) EXPECT_EQ(lines[k].size(), 60u) << lines[k];
}

// A map file is absent or whole: its header, the 2500 grid rows, the outline
// header and the outline of the substrate and island in the cut.
void expect_whole_map(const e2e::fs::path& p) {
  if (!e2e::fs::exists(p)) return;
  const auto lines = e2e::read_lines(p);
  ASSERT_GE(lines.size(), 2502u);
  EXPECT_EQ(lines[0], std::string(23, ' ') + "x1" + std::string(23, ' ') + "x2" + std::string(16, ' ') + "potential");
  EXPECT_EQ(lines[2501], std::string(10, ' ') + "xc" + std::string(10, ' ') + "yc");
  const std::size_t outline = lines.size() - 2502;
  EXPECT_TRUE(outline == 0 || outline == 500 || outline == 1500) << outline;
}

#ifdef __SANITIZE_ADDRESS__
constexpr int other_runs = 75;  // five runs of each variant of each scenario
constexpr unsigned time_limit = 120;  // seconds; a sanitized run takes well under one
#else
constexpr int other_runs = 210;
constexpr unsigned time_limit = 60;
#endif

TEST(BadInput, RandomTablesMeasuredSpectraAndAnswers) {
  std::mt19937 g(20270119);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
  const char* display = std::getenv("DISPLAY");
  const std::string leak_options = "suppressions=" VARDOLIN_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
  const std::vector<std::string> finite_modes = {"finite_size", "A-parameter", "manual", "tau", "s-only"};
  std::map<int, int> ended;  // exit status: number of runs
  // Whether a run got as far as a reader or prompt: number of runs with and without.
  std::map<std::string, std::map<bool, int>> reached;
  for (int run = 0; run < other_runs; ++run) {
    // Five scenarios in turn, each in three variants in turn, so that even
    // the short sample of a sanitized build reaches every reader and prompt.
    const int scenario = run % 5, variant = run / 5 % 3;
    Files files = good_files();
    // The quick dipole model over the tables of the working directory.
    std::map<int, std::string> params = {{1, "tables"}, {6, "Yamaguchi"}, {24, std::to_string(1 + pick(6))},
                                         {25, std::to_string(pick(3))}};
    std::string input;
    switch (scenario) {
      case 0: {  // a table: good, or spoilt
        std::string& table = files[pick(2) ? "tables/ag.nk" : "tables/mgo.nk"];
        if (variant != 0) table = spoil(g, table);
        break;
      }
      case 1:  // a finite-size correction: without a prompt, with one, with its file spoilt
        params[10] = variant == 0 ? "finite_size" : finite_modes[1 + pick(finite_modes.size() - 1)];
        params[11] = pick(2) ? "T" : "F";
        if (variant == 2) files["tables/Finite_Size/ag.dat"] = spoil(g, files["tables/Finite_Size/ag.dat"]);
        break;
      case 2:  // a measured spectrum: good, spoilt, or with energies out of order
        params[30] = "T";
        params[31] = "measured";
        if (variant == 1) files["measured.dat"] = spoil(g, files["measured.dat"]);
        if (variant == 2) files["measured.dat"] = disorder(g, files["measured.dat"]);
        break;
      case 3: {  // the island model with a potential map: any answers, a
                 // dialogue that gets through, one that goes astray and asks again
        params[6] = "island";
        params[24] = std::to_string(1 + pick(3));
        params[25] = std::to_string(1 + pick(2));
        params[26] = "Pot";
        params[29] = "gauleg";
        using List = std::vector<std::string>;
        static const List plane = {"x", "y", "z"}, value = {"0", "0.3", "-0.5"}, part = {"T", "F"},
                          device = {"/null", " ? \n/null"}, astray_plane = {"x", "y", "z", "q", "Z"},
                          astray_value = {"0", "0.3", "1.9", "7", "abc"}, astray_part = {"T", "F", "maybe"},
                          astray_device = {"/null", "/xw", "/nonesuch", "?", "", "/NULL"};
        const List* const lists[2][4] = {{&plane, &value, &part, &device},
                                         {&astray_plane, &astray_value, &astray_part, &astray_device}};
        if (variant != 0) {
          for (const List* list : lists[variant - 1]) {
            if (variant == 2 && pick(3) == 0) input += answers(g).substr(0, pick(8));
            input += (*list)[pick(list->size())] + "\n";
          }
        }
        break;
      }
      default:  // good files, answers only
        break;
    }
    const int n_energy = std::stoi(params[24]);
    e2e::TempDir dir;
    e2e::write_params(dir.path(), params);
    for (const auto& [name, content] : files) e2e::write_file(dir / name, content);
    const std::string parameter_file = e2e::read_file(dir / "Vardolin.inc");
    input += answers(g);
    std::map<std::string, std::string> env = {{"NO_STOP_MESSAGE", "1"}, {"LSAN_OPTIONS", leak_options}};
    if (display != nullptr && pick(3) == 0) env["DISPLAY"] = display;  // plots open, and prompt
    const auto r = e2e::run(dir.path(), input, env, VARDOLIN_BIN, time_limit);

    SCOPED_TRACE(testing::Message() << "run " << run << ", scenario " << scenario << ", answers:\n"
                                    << input << "\nscreen:\n" << r.out << "\nerrors:\n" << r.err);
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.signal, 0);
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status;
    ++ended[r.status];
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos);
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos);
    // Nothing is written over a file the run reads.
    EXPECT_EQ(e2e::read_file(dir / "Vardolin.inc"), parameter_file);
    for (const auto& [name, content] : files) EXPECT_EQ(e2e::read_file(dir / name), content) << name;
    expect_whole_results(dir / "results.dat", n_energy);
    expect_whole_map(dir / "potreal.dat");
    expect_whole_map(dir / "potaimag.dat");

    const auto seen = [&](const char* text) { return r.out.find(text) != std::string::npos; };
    ++reached["the question"][seen("Other simulation (y-n) ?")];
    if (scenario == 0) ++reached["a table read through"][seen("Calculating the Fresnel")];
    if (scenario == 1) ++reached["a finite-size prompt"][seen(" Enter the ")];
    if (scenario == 2) {
      ++reached["measured: compared"][seen("Reliance factor")];
      ++reached["measured: refused"][seen("ERROR (write2screen2file) : File = measured.dat : data record")];
      ++reached["measured: read failure"][r.err.find("unit or file : measured.dat") != std::string::npos];
    }
    if (scenario == 3) {
      ++reached["the device prompt"][seen("Graphics device/type")];
      ++reached["a map shown"][seen("Matrix maximun")];
    }
    if (env.count("DISPLAY")) ++reached["the end-of-plot prompt"][seen("for next page")];
  }
  // The sample reaches every reader and every prompt, and ends both ways.
  EXPECT_GT(ended[0], other_runs / 20);
  EXPECT_GT(ended[1], other_runs / 5);
  for (auto& [what, count] : reached) {
    EXPECT_GT(count[true], 0) << what << ": never";
    EXPECT_GT(count[false], 0) << what << ": always";
  }
  EXPECT_EQ(reached.size(), display != nullptr ? 9u : 8u);
}

}  // namespace

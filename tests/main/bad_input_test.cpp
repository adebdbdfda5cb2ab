// Whatever the parameter file holds, the program ends with a message and
// status 1 (no run can succeed without its tables) and never by a signal or a
// sanitizer report: random bytes, random words, truncated files and files
// with values replaced by awkward ones.
#include <gtest/gtest.h>

#include <random>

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

}  // namespace

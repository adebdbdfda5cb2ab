// The multiple-precision fallback returns, to the last bit, the solutions it
// has always returned: ill-conditioned multipole systems recorded from island
// runs at multipole orders 20 and 30 (at the start-up precision), and a
// sequence of bidiagonal systems whose solves raise the precision through 5,
// 10, ... 65 digits. Any change of a conversion, of a rounding or of the order
// of the operations shows here as a changed bit. Both ways of working are
// checked: eight rows at a time (where the processor allows it) and one value
// at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/zm_number.h"
#include "child_process.h"
#include "multipole_fixture.h"

using vardolin::record::cplx;
using vardolin::model::linsolver;

namespace zm = vardolin::model::zm;

namespace {

struct System {
  std::string kind;  // "system" or "bidiagonal"
  int n = 0;
  double tol = 0;   // system
  int counter = 0;  // bidiagonal: precision counter after the solve
  std::vector<cplx> a, b, x;
};

double hex_double(const std::string& t) {
  const std::string s = (t[0] == '-' ? "-0x" + t.substr(1) : "0x" + t);
  return std::strtod(s.c_str(), nullptr);
}

std::vector<cplx> read_values(std::istream& in, int count) {
  std::vector<cplx> v;
  std::string re, im;
  for (int k = 0; k < count && in >> re >> im; ++k) v.emplace_back(hex_double(re), hex_double(im));
  return v;
}

std::vector<System> read_fixture() {
  std::ifstream in(std::string(VARDOLIN_SOURCE_DIR) + "/tests/multipole/fallback_systems.txt");
  std::vector<System> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream head(line);
    System s;
    head >> s.kind >> s.n;
    if (s.kind == "system") {
      std::string tol;
      head >> tol;
      s.tol = hex_double(tol);
      s.a = read_values(in, s.n * s.n);
      s.b = read_values(in, s.n);
    } else {
      head >> s.counter;
    }
    s.x = read_values(in, s.n);
    std::getline(in, line);  // rest of the last value line
    all.push_back(std::move(s));
  }
  return all;
}

std::uint64_t bits(double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// Compares two solutions bit for bit; returns the number of differing parts.
int differing_parts(const std::vector<cplx>& got, const std::vector<cplx>& want,
                    const std::string& what) {
  int bad = 0;
  for (std::size_t k = 0; k < want.size(); ++k)
    for (int part = 0; part < 2; ++part) {
      const double g = part ? got[k].imag() : got[k].real();
      const double w = part ? want[k].imag() : want[k].real();
      if (bits(g) != bits(w)) {
        if (++bad <= 5)
          ADD_FAILURE() << what << ": element " << k + 1 << (part ? " im " : " re ")
                        << std::hexfloat << g << " instead of " << w;
      }
    }
  return bad;
}

}  // namespace

TEST(FallbackBits, RecordedSystemsAndPrecisionSequenceGiveTheSameSolutions) {
  const std::vector<System> all = read_fixture();
  std::size_t recorded = 0, total = 0;
  for (const System& s : all) {
    recorded += s.kind == "system";
    total += static_cast<std::size_t>(s.n);
  }
  ASSERT_EQ(all.size(), 6u);
  ASSERT_EQ(recorded, 2u);

  // One child for the recorded systems, one for the bidiagonal sequence: each
  // starts at the start-up precision as a new program does.
  for (const bool lanes : {true, false})
    for (const bool sequence : {false, true}) {
      SCOPED_TRACE(sequence ? "bidiagonal sequence" : "recorded systems");
      SCOPED_TRACE(lanes ? "eight rows at a time" : "one at a time");
      mpt::ScopedTempCwd dir;
      mpt::SharedValues sol(total);
      const auto r = child::run([&] {
        zm::allow_lanes(lanes);
        std::size_t at = 0;
        for (const System& s : all) {
          if ((s.kind == "bidiagonal") != sequence) {
            at += static_cast<std::size_t>(s.n);
            continue;
          }
          std::vector<cplx> a = s.a, b = s.b;
          double tol = s.tol;
          if (sequence) {
            const double K = 1234.567;
            a.assign(static_cast<std::size_t>(s.n) * s.n, cplx(0.0));
            b.assign(s.n, cplx(0.0));
            for (int k = 0; k < s.n; ++k) {
              a[static_cast<std::size_t>(k) * s.n + k] = cplx(0.6, 0.8);
              if (k + 1 < s.n) a[static_cast<std::size_t>(k + 1) * s.n + k] = -K;
            }
            b[s.n - 1] = 1.0;
            tol = mpt::default_solver_tol();
          }
          linsolver(a.data(), b.data(), s.n, tol);
          for (int k = 0; k < s.n; ++k) sol[at + k] = b[k];
          at += static_cast<std::size_t>(s.n);
        }
      }, "", dir.path());
      EXPECT_EQ(r.status, child::returned);
      const auto lines = e2e_lines(dir.path() / "error_lin.dat");
      std::vector<std::string> fallback_records;
      for (const auto& l : lines)
        if (l.size() == 20) fallback_records.push_back(l);
      std::size_t at = 0;
      std::size_t solved = 0;
      for (const System& s : all) {
        if ((s.kind == "bidiagonal") == sequence) {
          std::vector<cplx> got(static_cast<std::size_t>(s.n));
          for (int k = 0; k < s.n; ++k) got[k] = sol[at + k];
          EXPECT_EQ(differing_parts(got, s.x, s.kind + " of " + std::to_string(s.n)), 0);
          ASSERT_LT(solved, fallback_records.size());
          const std::string counter = std::to_string(s.counter);
          EXPECT_EQ(fallback_records[solved],
                    std::string(5 - counter.size(), ' ') + counter + "         0.0000");
          ++solved;
        }
        at += static_cast<std::size_t>(s.n);
      }
      EXPECT_EQ(fallback_records.size(), solved);
    }
}

// Memory: a run that does not fit is refused before it computes anything,
// with the memory diagnostic and status 1; a run that the check lets through
// gets to its end. (An allocation that fails anyway: handler_test.cpp.)
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e.h"
#include "in_process.h"
#include "setup/storage.h"

namespace {

using e2e::banner;

#ifdef __SANITIZE_ADDRESS__
// The address sanitizer reserves far more address space than any limit
// leaves, and ends a failed allocation with its own report.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// Runs the program in `dir` with its address space limited to `mib` MiB.
e2e::RunResult run_limited(const e2e::fs::path& dir, long mib) {
  const e2e::fs::path script = dir / ".limited";
  e2e::write_file(script, "#!/bin/sh\nulimit -v " + std::to_string(mib * 1024) + " || exit 99\nexec '" +
                              VARDOLIN_BIN + "'\n");
  e2e::fs::permissions(script, e2e::fs::perms::owner_all);
  auto r = e2e::run(dir, "n\n", {{"NO_STOP_MESSAGE", "1"}}, script.string());
  e2e::fs::remove(script);
  return r;
}

std::size_t data_rows(const e2e::fs::path& results) {
  std::size_t n = 0;
  for (const auto& l : e2e::read_lines(results)) n += !l.empty() && l[0] != '#';
  return n;
}

// An array larger than the memory is refused before any storage is asked
// for: the memory error naming the array (the diagnostic alone, status 1);
// one that fits gets its bounds.
TEST(Memory, ArrayBeyondMemoryIsTheMemoryError) {
  rt::FArray<double, 2> a;
  const auto e = in_process::fatal_error_of(
      [&] { vardolin::setup::detail::create(a, {{{1, 2000000000}, {1, 2000000000}}}, "the array huge"); });
  EXPECT_TRUE(in_process::is_diagnostic(e, rt::fatal_error::ending::diagnostic,
                                        "Error allocating the array huge: Cannot allocate memory\n"));
  EXPECT_FALSE(a.allocated());
  EXPECT_FALSE(in_process::fatal_error_of([&] { vardolin::setup::detail::create(a, {{{0, 3}, {1, 2}}}, "the array small"); }));
  EXPECT_EQ(a.size(), 8u);
}

// The dipole model on two million photon energies under 420 MiB of address
// space: its arrays alone need more, so the run is refused at once.
TEST(Memory, RunBeyondTheAddressSpaceLimitIsRefused) {
  if (sanitized) GTEST_SKIP() << "address-space limits do not apply under the address sanitizer";
  e2e::TempDir dir;
  e2e::write_params(dir.path(), {{6, "Yamaguchi"}, {24, "2000000"}, {25, "1"}});
  const auto r = run_limited(dir.path(), 440401920 / (1024 * 1024));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, banner);
  EXPECT_NE(r.err.find("Error allocating the arrays of the run: Cannot allocate memory\n"), std::string::npos)
      << r.err;
  EXPECT_FALSE(e2e::fs::exists(dir / "results.dat"));
}

// Under the smallest address-space limit that the memory check lets a run
// through, the run gets to its end: the check counts every array of the run,
// the work arrays of its steps included. The limit is found by bisection on
// runs whose data directory does not exist: such a run stops right after
// the check when it passes.
TEST(Memory, RunThatPassesTheCheckGetsToItsEnd) {
  if (sanitized) GTEST_SKIP() << "address-space limits do not apply under the address sanitizer";
  struct Case {
    const char* name;
    std::map<int, std::string> changes;
    int energies;
  };
  // The interaction on the renormalised network needs the most work arrays.
  const std::vector<Case> cases = {
      {"dipole model", {{6, "Yamaguchi"}, {25, "1"}, {24, "300000"}, {19, "dipole"}, {16, "RPT"}}, 300000},
      {"coated model", {{6, "coated"}, {25, "1"}, {24, "150000"}, {19, "dipole"}, {16, "RPT"}}, 150000},
      {"island model", {{25, "1"}, {24, "60000"}, {19, "dipole"}, {16, "RPT"}, {29, "gauleg"}}, 60000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    auto nodata = c.changes;
    nodata[1] = "nodata";
    e2e::write_params(dir.path(), nodata);
    auto passes = [&](long mib) {
      const auto r = run_limited(dir.path(), mib);
      return r.out.find("non existing") != std::string::npos;
    };
    long lo = 1, hi = 4096;  // MiB: refused at lo, let through at hi
    if (!passes(hi)) GTEST_SKIP() << "not enough memory for the test";
    while (hi - lo > 1) {
      const long mid = (lo + hi) / 2;
      (passes(mid) ? hi : lo) = mid;
    }
    e2e::write_params(dir.path(), c.changes);
    const auto r = run_limited(dir.path(), hi);
    EXPECT_EQ(r.status, 0) << hi << " MiB\n" << r.err;
    EXPECT_EQ(data_rows(dir / "results.dat"), static_cast<std::size_t>(c.energies));
  }
}

}  // namespace

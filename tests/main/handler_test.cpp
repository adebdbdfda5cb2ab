// The program's error handler and the end of a failed allocation, watched in
// a child process: what reaches standard output, standard error and the
// files, in which order, and the exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "e2e.h"
#include "in_process.h"
#include "run/run.h"
#include "setup/storage.h"

using vardolin::setup::allocating_scope;
using vardolin::run::end_program;
using vardolin::run::end_program_on_failed_allocation;

namespace {

// What every case writes before its error: a line, a formatted write that
// leaves its line open, and a file record.
void write_before() {
  rt::list_write({"before"});
  rt::fmt_write(rt::open_out("log.dat"), "(i2)", {1});
  rt::fmt_write("(a)", {"open line"}, false);
}

TEST(ErrorHandler, EachEndingPrintsItsTextsInOrder) {
  const std::string stop_notice = "vardolin: program stopped\n";
  const std::string not_a_terminal = "(pause: not a terminal, continuing)\n";
  const std::string message = rt::list_format({"Error in the input !"});
  const std::string io_text =
      "vardolin: I/O failure 2 in a READ statement\n  unit or file : standard input\n"
      "  message      : End of file\n  at           : here.cpp:7 (f)\n";
  struct Case {
    const char* name;
    rt::fatal_error error;
    bool quiet;  // NO_STOP_MESSAGE set
    std::string out, err;
  };
  const std::vector<Case> cases = {
      {"stop", rt::fatal_error::stop(message), false, message, stop_notice},
      {"stop, no notice", rt::fatal_error::stop(message), true, message, ""},
      {"pause and stop", rt::fatal_error::pause_and_stop(message), false, message, not_a_terminal + stop_notice},
      {"pause with a text", rt::fatal_error::pause_and_stop("", "singular matrix"), true, "",
       "singular matrix\n" + not_a_terminal},
      {"memory", rt::fatal_error::diagnostic("Error allocating x: Cannot allocate memory\n"), false, "",
       "Error allocating x: Cannot allocate memory\n"},
      {"I/O failure", rt::fatal_error::io_failure(io_text), false, "", io_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    const auto r = child::run(
        [&] {
          if (c.quiet) setenv("NO_STOP_MESSAGE", "1", 1);
          write_before();
          end_program(c.error);
        },
        "", dir.path());
    EXPECT_EQ(r.status, 1);
    // The error's output continues the open line; the line is ended when
    // the files are closed.
    EXPECT_EQ(r.out, " before\nopen line" + c.out + (c.out.empty() ? "\n" : ""));
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(e2e::read_file(dir / "log.dat"), " 1\n");
  }
}

// A failure to write standard output while the handler prints an error is
// the I/O diagnostic in its turn, and the program still ends with status 1.
TEST(ErrorHandler, OutputFailureWhileEndingIsTheIoDiagnostic) {
  const auto r = child::run([] {
    if (std::freopen("/dev/full", "w", stdout) == nullptr) std::_Exit(98);
    end_program(rt::fatal_error::pause_and_stop(rt::list_format({"Error in the input !"})));
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(in_process::begins_with_write_failure(r.err, "standard output", "No space left on device")) << r.err;
  EXPECT_EQ(r.err.find("program stopped"), std::string::npos) << r.err;
}

#ifdef __SANITIZE_ADDRESS__
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// An allocation that fails anywhere in the process, a vector's included,
// ends the program with the memory diagnostic and status 1; it names the
// storage being allocated when the program says what that is.
TEST(ErrorHandler, FailedAllocationAnywhereEndsWithTheDiagnostic) {
  if (sanitized) GTEST_SKIP() << "the address sanitizer reports impossible allocations itself";
  for (const char* named : {"", "the dielectric table"}) {
    SCOPED_TRACE(named);
    const auto r = child::run([&] {
      end_program_on_failed_allocation();
      rt::list_write({"before"});
      std::optional<allocating_scope> scope;
      if (*named) scope.emplace(named);
      std::vector<double> huge(std::size_t{1} << 47);  // a PiB
      std::printf("%g\n", huge[0]);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " before\n");
    EXPECT_EQ(r.err, std::string("Error allocating ") + (*named ? named : "the work storage of the run") +
                         ": Cannot allocate memory\n");
  }
}

}  // namespace

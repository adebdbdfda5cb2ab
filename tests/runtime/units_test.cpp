// Output connections; how the program ends (stop, pause, finish, the end
// after the I/O diagnostic), each in a child process; the error a failing
// statement throws, and the input hook of the tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "child_process.h"
#include "in_process.h"
#include "rt/io.h"
#include "support.h"

namespace {

using rt_test::slurp;
using rt_test::spit;

class Files : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = rt_test::temp_dir(); }
  void TearDown() override {
    rt::close_all();
    const std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(Files, AMissingFileIsCreatedWhenOpened) {
  const std::string p = path("error_lin.dat");
  rt::open_out(p);
  EXPECT_TRUE(rt::is_connected(p));
  EXPECT_TRUE(rt::file_exists(p));
  rt::close_out(p);
  EXPECT_FALSE(rt::is_connected(p));
  EXPECT_EQ(slurp(p), "");
}

TEST_F(Files, OpenAndCloseWithoutWritingKeepsTheContent) {
  const std::string p = path("results.dat");
  spit(p, "old content\n");
  rt::open_out(p);
  rt::close_out(p);
  EXPECT_EQ(slurp(p), "old content\n");
}

TEST_F(Files, TheFirstWriteReplacesTheContent) {
  const std::string p = path("results.dat");
  spit(p, "old line 1\nold line 2\nold line 3\n");
  rt::Unit& u = rt::open_out(p);
  rt::fmt_write(u, "(a)", {"new"});
  rt::close_out(p);
  EXPECT_EQ(slurp(p), "new\n");
}

TEST_F(Files, OpeningAgainWhileConnectedKeepsThePosition) {
  const std::string p = path("Multipole_Strenght.dat");
  spit(p, "from an earlier process\n");
  rt::Unit& u = rt::open_out(p);
  rt::fmt_write(u, "(f10.5)", {1.0});
  rt::Unit& again = rt::open_out(p);
  EXPECT_EQ(&again, &u);
  rt::fmt_write(again, "(f10.5)", {2.0});
  rt::list_write(rt::open_out(p + "   "), {3});  // trailing blanks of a name field
  rt::close_out(p);
  EXPECT_EQ(slurp(p), "   1.00000\n   2.00000\n            3\n");
  // A new opening after the close starts the file again at its first write.
  rt::fmt_write(rt::open_out(p), "(a)", {"again"});
  rt::close_all();
  EXPECT_FALSE(rt::is_connected(p));
  EXPECT_EQ(slurp(p), "again\n");
}

TEST_F(Files, ALineLeftOpenIsEndedWhenTheFileCloses) {
  const std::string p = path("results.dat");
  rt::Unit& u = rt::open_out(p);
  rt::fmt_write(u, "(a)", {"# HEADER "});
  rt::fmt_write(u, "(a)", {"# Max  at :   E = "}, false);
  rt::list_write(u, {1.5, "   value = ", 2.0});
  rt::fmt_write(u, "(a)", {"open"}, false);
  rt::close_out(p);
  EXPECT_EQ(slurp(p), "# HEADER \n# Max  at :   E =     1.500000000000000         value =     2.000000000000000     \nopen\n");
  rt::close_out(p);  // closing what is not connected does nothing
}

TEST_F(Files, SeveralFilesAtOnce) {
  const std::string a = path("potreal.dat"), b = path("potaimag.dat");
  rt::fmt_write(rt::open_out(a), "(3a25)", {"x1", "x2", "potential"});
  rt::fmt_write(rt::open_out(b), "(3a25)", {"x1", "x2", "potential"});
  rt::fmt_write(rt::open_out(a), "(2a12)", {"xc", "yc"});
  rt::close_out(a);
  rt::close_out(b);
  const std::string h = std::string(23, ' ') + "x1" + std::string(23, ' ') + "x2" + std::string(16, ' ') + "potential\n";
  EXPECT_EQ(slurp(a), h + std::string(10, ' ') + "xc" + std::string(10, ' ') + "yc\n");
  EXPECT_EQ(slurp(b), h);
}

// ------------------------------------------------------------ ending a run
// How the program ends is the behaviour of a whole process: each case runs
// in a child process.

TEST(Ending, PlainStopWritesTheNoticeAndFlushesEverything) {
  const std::string dir = rt_test::temp_dir();
  const std::string p = dir + "/error_int.dat";
  const auto r = child::run([&] {
    rt::list_write({"before stop"});
    rt::fmt_write(rt::open_out(p), "(i2)", {1});
    rt::stop();
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " before stop\n");
  EXPECT_EQ(r.err, "vardolin: program stopped\n");
  EXPECT_EQ(slurp(p), " 1\n");
  std::remove(p.c_str());
  rmdir(dir.c_str());
}

TEST(Ending, NoStopMessageSilencesThePlainStop) {
  for (const char* value : {"1", ""}) {
    const auto r = child::run([&] {
      setenv("NO_STOP_MESSAGE", value, 1);
      rt::list_write({"x"});
      rt::stop();
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " x\n");
    EXPECT_EQ(r.err, "") << "NO_STOP_MESSAGE='" << value << "'";
  }
}

TEST(Ending, StopWithATextWritesTheText) {
  const auto r = child::run([] {
    setenv("NO_STOP_MESSAGE", "1", 1);
    rt::stop("Program ended by the user");
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Program ended by the user\n");
}

TEST(Ending, FinishAndAPlainReturnCloseEveryFile) {
  const std::string dir = rt_test::temp_dir();
  const std::string p = dir + "/a.dat", q = dir + "/b.dat";
  auto r = child::run([&] {
    rt::fmt_write(rt::open_out(p), "(a)", {"kept"});
    rt::fmt_write("(a)", {"  Other simulation (y-n) ?  "});
    rt::finish(3);
  });
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "  Other simulation (y-n) ?  \n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(slurp(p), "kept\n");
  // The child returns without closing anything: the exit handler does it,
  // and ends the line left open on standard output.
  r = child::run([&] {
    rt::fmt_write(rt::open_out(q), "(a)", {"also kept"}, false);
    rt::fmt_write("(a)", {"open line"}, false);
  });
  EXPECT_EQ(r.status, child::returned);
  EXPECT_EQ(r.out, "open line\n");
  EXPECT_EQ(slurp(q), "also kept\n");
  std::remove(p.c_str());
  std::remove(q.c_str());
  rmdir(dir.c_str());
}

TEST(Ending, PauseOffATerminalGoesOn) {
  const auto r = child::run([] {
    rt::list_write({"before"});
    rt::pause("Check the table");
    rt::pause();
    rt::list_write({"after"});
  });
  EXPECT_EQ(r.status, child::returned);
  EXPECT_EQ(r.out, " before\n after\n");
  EXPECT_EQ(r.err,
            "Check the table\n(pause: not a terminal, continuing)\n"
            "(pause: not a terminal, continuing)\n");
}

TEST(Ending, PauseOnATerminalWaitsForALine) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  // The answer is waiting in the terminal before the pause reads it.
  ASSERT_EQ(write(master, "\n7\n", 3), 3);
  const auto r = child::run([&] {
    const int fd = open(slave.c_str(), O_RDONLY | O_NOCTTY);
    if (fd < 0 || dup2(fd, 0) < 0) _exit(121);
    rt::pause("Look");
    int v = 0;
    rt::list_read_or_fail(rt::in(), {v});
    rt::list_write({v});
  });
  close(master);
  EXPECT_EQ(r.status, child::returned);
  EXPECT_EQ(r.err, "Look\nPress Return to continue.\n");
  EXPECT_EQ(r.out, "            7\n");
}

// The end after the I/O diagnostic: standard output flushed first, the
// diagnostic, every file closed and status 1; a write that fails while
// ending is not reported again.
TEST(Ending, FailWritesTheDiagnosticAndClosesEveryFile) {
  const std::string dir = rt_test::temp_dir();
  const std::string p = dir + "/results.dat";
  const auto r = child::run([&] {
    rt::fmt_write(rt::open_out(p), "(a)", {"# HEADER "}, false);
    rt::open_out("/dev/full");
    rt::fmt_write(rt::open_out("/dev/full"), "(a)", {"lost"});
    rt::list_write({"question"});
    rt::fail("vardolin: I/O failure 2 in a READ statement\n");
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " question\n");
  EXPECT_EQ(r.err, "vardolin: I/O failure 2 in a READ statement\n");
  EXPECT_EQ(slurp(p), "# HEADER \n");
  std::remove(p.c_str());
  rmdir(dir.c_str());
}

// A write that fails while the program ends normally or by a stop cannot be
// thrown any more: its diagnostic is printed at once, with status 1.
TEST(Ending, FailureWhileEndingIsReportedAtOnce) {
  for (const bool by_stop : {false, true}) {
    SCOPED_TRACE(by_stop ? "stop" : "finish");
    const auto r = child::run([&] {
      rt::fmt_write(rt::open_out("/dev/full"), "(a)", {"lost"});
      if (by_stop) rt::stop();
      rt::finish(0);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(in_process::begins_with_write_failure(r.err, "/dev/full", "No space left on device")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4) << r.err;
  }
}

// ------------------------------------------------------------ I/O failures
// A failing statement throws the error that holds the one I/O diagnostic.

TEST(IoFailure, EndOfInputIsOneDiagnosticAndStatusOne) {
  const int line = __LINE__ + 4;
  const auto e = [] {
    const rt::StdinText input("");
    int answer = 0;
    return in_process::fatal_error_of([&] { rt::list_read_or_fail(rt::in(), {answer}); });
  }();
  const std::string at = "tests/runtime/units_test.cpp:" + std::to_string(line) + " (";
  EXPECT_TRUE(in_process::is_io_failure(e, 2, "READ", "standard input", "End of file\n", at));
}

TEST(IoFailure, BadValueIsOneDiagnosticAndStatusOne) {
  const std::string dir = rt_test::temp_dir();
  const std::string p = dir + "/results.dat";
  rt::fmt_write(rt::open_out(p), "(a)", {"# HEADER "});
  double x = 0;
  const auto r = in_process::call([&] {
    rt::list_write({"question"});
    rt::list_read_or_fail(rt::in(), {x});
  }, "abc\n");
  EXPECT_EQ(r.out, " question\n");
  EXPECT_TRUE(in_process::is_io_failure(r.error, 1, "READ", "standard input",
                                        "Bad value during floating point read (item 1 of the list)\n"));
  rt::close_out(p);
  EXPECT_EQ(slurp(p), "# HEADER \n");
  std::remove(p.c_str());
  rmdir(dir.c_str());
}

TEST(IoFailure, AFileThatCannotBeOpenedIsOneDiagnostic) {
  const auto e = in_process::fatal_error_of([] { rt::open_out("/nonexistent-directory/x.dat"); });
  EXPECT_TRUE(in_process::is_io_failure(e, 3, "OPEN", "/nonexistent-directory/x.dat",
                                        "No such file or directory\n", "runtime/src/units.cpp:"));
  EXPECT_FALSE(rt::is_connected("/nonexistent-directory/x.dat"));
}

// Opening a file for reading that is missing or is a directory: the
// diagnostic of a file that cannot be opened, at the caller's line, with the
// position inside the source tree.
TEST(IoFailure, AFileThatCannotBeReadIsOneDiagnostic) {
  const std::string dir = rt_test::temp_dir();
  const struct {
    std::string path, message;
  } cases[] = {{dir + "/missing.nk", "No such file or directory"}, {dir, "Is a directory"}};
  for (const auto& c : cases) {
    const int line = __LINE__ + 1;
    const auto e = in_process::fatal_error_of([&] { rt::InFile f(c.path + "  "); });
    const std::string expected = "vardolin: I/O failure 3 in an OPEN statement\n"
                                 "  unit or file : " + c.path + "\n"
                                 "  message      : " + c.message + "\n"
                                 "  at           : tests/runtime/units_test.cpp:" +
                                 std::to_string(line) + " (";
    ASSERT_TRUE(e);
    const std::string& d = e->diagnostic_text();
    EXPECT_EQ(d.substr(0, expected.size()), expected);
    EXPECT_EQ(d.back(), '\n');
    EXPECT_EQ(std::count(d.begin(), d.end(), '\n'), 4);
    EXPECT_TRUE(in_process::is_io_failure(e, 3, "OPEN", c.path, c.message));
  }
  rmdir(dir.c_str());
}

TEST(IoFailure, ABadFormatIsOneDiagnostic) {
  EXPECT_TRUE(in_process::is_io_failure(in_process::fatal_error_of([] { rt::fmt_format("(a,q5)", {"x", 1}); }), 5,
                                        "WRITE", "format (a,q5)", "Bad format"));
  EXPECT_TRUE(in_process::is_io_failure(in_process::fatal_error_of([] { rt::fmt_format("(i5)", {1.5}); }), 5,
                                        "WRITE", "format (i5)", "Bad format"));
  const auto e = in_process::fatal_error_of([] { rt::fmt_format("(i5)", {1.5}); });
  ASSERT_TRUE(e);
  EXPECT_NE(e->diagnostic_text().find("not an integer"), std::string::npos) << e->what();
}

// ------------------------------------------------------------ the input hook
// Standard input read from a text: its lines, then the end of input; the
// innermost text holds; a pause does not wait.
TEST(StdinText, LinesThenEndOfInputInnermostFirst) {
  const rt::StdinText outer("1 2\nlast");
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(rt::list_read(rt::in(), {a, b}), rt::ReadStatus::Ok);
  {
    const rt::StdinText inner("7\n");
    EXPECT_EQ(rt::list_read(rt::in(), {c}), rt::ReadStatus::Ok);
    EXPECT_EQ(rt::list_read(rt::in(), {c}), rt::ReadStatus::End);
  }
  std::string line;
  EXPECT_TRUE(rt::in().next_line(line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(rt::in().next_line(line));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 7);
  const auto r = in_process::call([] { rt::pause("Look"); });
  EXPECT_EQ(r.err, "Look\n(pause: not a terminal, continuing)\n");
}

}  // namespace

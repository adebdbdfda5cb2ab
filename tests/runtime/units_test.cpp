// Output connections, and how the program ends: stop, pause, finish and the
// I/O failure diagnostic (each in a child process).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "child.h"
#include "rt/io.h"

namespace {

using rt_test::run_child;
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

TEST(Ending, PlainStopWritesTheNoticeAndFlushesEverything) {
  const std::string dir = rt_test::temp_dir();
  const std::string p = dir + "/error_int.dat";
  const auto r = run_child([&] {
    unsetenv("NO_STOP_MESSAGE");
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
    const auto r = run_child([&] {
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
  const auto r = run_child([] {
    setenv("NO_STOP_MESSAGE", "1", 1);
    rt::stop("Program ended by the user");
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Program ended by the user\n");
}

TEST(Ending, FinishAndAPlainReturnCloseEveryFile) {
  const std::string dir = rt_test::temp_dir();
  const std::string p = dir + "/a.dat", q = dir + "/b.dat";
  auto r = run_child([&] {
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
  r = run_child([&] {
    rt::fmt_write(rt::open_out(q), "(a)", {"also kept"}, false);
    rt::fmt_write("(a)", {"open line"}, false);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "open line\n");
  EXPECT_EQ(slurp(q), "also kept\n");
  std::remove(p.c_str());
  std::remove(q.c_str());
  rmdir(dir.c_str());
}

TEST(Ending, PauseOffATerminalGoesOn) {
  const auto r = run_child([] {
    rt::list_write({"before"});
    rt::pause("Check the table");
    rt::pause();
    rt::list_write({"after"});
  });
  EXPECT_EQ(r.status, 0);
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
  const auto r = run_child([&] {
    const int fd = open(slave.c_str(), O_RDONLY | O_NOCTTY);
    if (fd < 0 || dup2(fd, 0) < 0) _exit(121);
    rt::pause("Look");
    int v = 0;
    rt::list_read_or_fail(rt::in(), {v});
    rt::list_write({v});
  });
  close(master);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Look\nPress Return to continue.\n");
  EXPECT_EQ(r.out, "            7\n");
}

TEST(Ending, EndOfInputIsOneDiagnosticAndStatusOne) {
  const int line = __LINE__ + 4;
  const auto r = run_child(
      [] {
        int answer = 0;
        rt::list_read_or_fail(rt::in(), {answer});
      },
      "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("I/O failure 2 in a READ statement"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("standard input"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("End of file"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("units_test.cpp:" + std::to_string(line)), std::string::npos) << r.err;
}

TEST(Ending, BadValueIsOneDiagnosticAndStatusOne) {
  const std::string dir = rt_test::temp_dir();
  const std::string p = dir + "/results.dat";
  const auto r = run_child(
      [&] {
        rt::fmt_write(rt::open_out(p), "(a)", {"# HEADER "});
        rt::list_write({"question"});
        double x = 0;
        rt::list_read_or_fail(rt::in(), {x});
      },
      "abc\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " question\n");
  EXPECT_NE(r.err.find("I/O failure 1 in a READ statement"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Bad value during floating point read"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(p), "# HEADER \n");
  std::remove(p.c_str());
  rmdir(dir.c_str());
}

TEST(Ending, AFileThatCannotBeOpenedIsOneDiagnostic) {
  const auto r = run_child([] { rt::open_out("/nonexistent-directory/x.dat"); });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("I/O failure 3 in an OPEN statement"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/nonexistent-directory/x.dat"), std::string::npos) << r.err;
}

// Opening a file for reading that is missing or is a directory: the
// diagnostic of a file that cannot be opened, at the caller's line, with the
// position inside the source tree.
TEST(Ending, AFileThatCannotBeReadIsOneDiagnostic) {
  const std::string dir = rt_test::temp_dir();
  const struct {
    std::string path, message;
  } cases[] = {{dir + "/missing.nk", "No such file or directory"}, {dir, "Is a directory"}};
  for (const auto& c : cases) {
    const int line = __LINE__ + 1;
    const auto r = run_child([&] { rt::InFile f(c.path + "  "); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::string expected = "vardolin: I/O failure 3 in an OPEN statement\n"
                                 "  unit or file : " + c.path + "\n"
                                 "  message      : " + c.message + "\n"
                                 "  at           : tests/runtime/units_test.cpp:" +
                                 std::to_string(line) + " (";
    EXPECT_EQ(r.err.substr(0, expected.size()), expected);
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4);
  }
  rmdir(dir.c_str());
}

TEST(Ending, ABadFormatIsOneDiagnostic) {
  const auto r = run_child([] { rt::fmt_write("(a,q5)", {"x", 1}); });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("I/O failure 5 in a WRITE statement"), std::string::npos) << r.err;
  const auto r2 = run_child([] { rt::fmt_write("(i5)", {1.5}); });
  EXPECT_EQ(r2.status, 1);
  EXPECT_NE(r2.err.find("not an integer"), std::string::npos) << r2.err;
}

}  // namespace

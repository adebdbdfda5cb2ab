// The installed program: `cmake --install` into a fresh prefix, then the
// shipped example run from a directory of its own, far from the source tree.
// The example's slash on the line of the data directory keeps the built-in
// directory, which for an installed program is the installed tables.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "e2e.h"

namespace {

namespace fs = std::filesystem;

const fs::path source_dir = VARDOLIN_SOURCE_DIR;
const fs::path example_dir = source_dir / "examples" / "default";

// Lines of a results file below its header.
int data_rows(const fs::path& file) {
  int n = 0;
  for (const auto& line : e2e::read_lines(file))
    if (!line.empty() && line[0] != '#') ++n;
  return n;
}

// A working directory holding nothing but the example's parameter file.
void prepare_run(const fs::path& dir) { fs::copy_file(example_dir / "Vardolin.inc", dir / "Vardolin.inc"); }

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = root_ / "prefix";
    const fs::path log = root_ / "install.log";
    const std::string command = std::string("'") + VARDOLIN_CMAKE + "' --install '" + VARDOLIN_BUILD_DIR +
                                "' --prefix '" + prefix_.string() + "' > '" + log.string() + "' 2>&1";
    const int ws = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << e2e::read_file(log);
    program_ = prefix_ / "bin" / "vardolin";
    tables_ = prefix_ / "share" / "vardolin";
  }

  e2e::TempDir root_;
  fs::path prefix_, program_, tables_;
};

// The program and every shipped table land under the prefix, unchanged.
TEST_F(Install, PutsTheProgramAndTheShippedTablesUnderThePrefix) {
  const auto perms = fs::status(program_).permissions();
  EXPECT_TRUE(fs::is_regular_file(program_));
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);

  int tables = 0;
  for (const char* sub : {".", "Finite_Size"}) {
    for (const auto& entry : fs::directory_iterator(source_dir / "data" / sub)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".nk" && ext != ".dat")) continue;
      const fs::path installed = tables_ / sub / entry.path().filename();
      SCOPED_TRACE(installed.string());
      ASSERT_TRUE(fs::is_regular_file(installed));
      EXPECT_EQ(e2e::read_file(installed), e2e::read_file(entry.path()));
      ++tables;
    }
  }
  EXPECT_GE(tables, 10);  // seven dielectric tables, three finite-size files
  EXPECT_TRUE(fs::is_regular_file(tables_ / "README.md"));
}

// The example run by the installed program in an empty directory elsewhere
// gives the results file of the program in the build tree, and the tables it
// reads are the installed ones: without the installed silver table the run
// names that file.
TEST_F(Install, InstalledProgramRunsTheExampleFromAnyDirectory) {
  const std::string answers = e2e::read_file(example_dir / "answers");

  e2e::TempDir built_run, installed_run;
  prepare_run(built_run.path());
  prepare_run(installed_run.path());
  const auto built = e2e::run(built_run.path(), answers);
  const auto installed = e2e::run(installed_run.path(), answers, {}, program_.string());

  ASSERT_EQ(built.status, 0) << built.out << built.err;
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  const std::string results = "results.dat";
  ASSERT_EQ(data_rows(built_run / results), 30) << built.out;
  EXPECT_EQ(e2e::read_file(installed_run / results), e2e::read_file(built_run / results))
      << installed.out;

  fs::remove(installed_run / results);
  fs::remove(tables_ / "ag.nk");
  const auto missing = e2e::run(installed_run.path(), answers, {}, program_.string());
  EXPECT_NE(missing.out.find((fs::canonical(tables_) / "ag.nk").string()), std::string::npos)
      << missing.out;
  EXPECT_NE(missing.out.find("ERROR (get_epsilon) : File = "), std::string::npos) << missing.out;
  EXPECT_FALSE(fs::exists(installed_run / results));
}

}  // namespace

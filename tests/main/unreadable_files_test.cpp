// A directory where the program expects a file (the parameter file, a
// dielectric table, a finite-size file, the measured spectrum, the results
// file): the one I/O diagnostic of a file that cannot be opened, with the
// source position named inside the source tree, and status 1.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e.h"

namespace {

TEST(UnreadableFiles, ADirectoryWhereAFileIsExpectedIsTheOpenDiagnostic) {
  struct Case {
    const char* directory;  // made a directory, relative to the working directory
    std::map<int, std::string> params;
    const char* source;  // the source file of the statement that fails
  };
  const Case cases[] = {
      {"Vardolin.inc", {}, "main/setup/src/param_mod.cpp"},
      {"tables/mgo.nk", {{1, "tables"}}, "main/setup/src/materials_mod.cpp"},
      {"tables/Finite_Size/ag.dat", {{1, "tables"}, {10, "finite_size"}}, "main/setup/src/corrections_mod.cpp"},
      {"measured.dat", {{30, "T"}, {31, "measured"}}, "optics/src/compare.cpp"},
      {"results.dat", {}, "runtime/src/units.cpp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    e2e::TempDir dir;
    auto params = c.params;
    params[6] = "Yamaguchi";  // the quick model
    params[24] = "5";
    params[25] = "1";
    e2e::write_params(dir.path(), params);
    if (params.count(1)) {
      e2e::fs::create_directories(dir / "tables");
      for (const char* table : {"ag.nk", "mgo.nk"})
        e2e::fs::copy_file(e2e::fs::path(VARDOLIN_DATA_DIR) / table, dir / "tables" / table);
    }
    e2e::fs::remove(dir / c.directory);
    e2e::fs::create_directories(dir / c.directory);

    const auto r = e2e::run(dir.path(), "n\n");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.out.find("non existing"), std::string::npos) << r.out;
    const std::string head = "vardolin: I/O failure 3 in an OPEN statement\n"
                             "  unit or file : " + std::string(c.directory) + "\n"
                             "  message      : Is a directory\n"
                             "  at           : " + std::string(c.source) + ":";
    ASSERT_EQ(r.err.substr(0, head.size()), head) << r.err;
    // Then the line number and the function, and nothing more.
    EXPECT_TRUE(std::regex_match(r.err.substr(head.size()), std::regex("[1-9][0-9]* \\([^\n]+\\)\n")))
        << r.err;
    EXPECT_EQ(r.err.find(VARDOLIN_SOURCE_DIR), std::string::npos) << r.err;
  }
}

}  // namespace

// The reference of the parameter file, docs/parameters.md, against the
// program: its table of the 31 lines names the fields in the order the reader
// fills them, gives the defaults the program stores, and lists exactly the
// keywords that a run accepts; any other word is refused, except where the
// reference says that it only skips an output.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "in_process.h"
#include "e2e.h"
#include "record/param.h"
#include "setup/setup.h"

using vardolin::record::keyword_field;
using vardolin::record::keyword_fields;
using vardolin::record::param_file_fields;
using vardolin::record::param_type;
using vardolin::setup::Read_Param;
using vardolin::setup::set_defaults;

namespace {

namespace fs = std::filesystem;

// One row of the table of the 31 lines.
struct DocRow {
  int line = 0;
  std::string name;                   // field name, without backticks
  std::string kind;                   // keyword, text, real, integer or logical
  std::string default_value;          // as written on a line of the file
  std::string accepted;               // the cell "accepted values" as written
  std::vector<std::string> keywords;  // accepted keywords (kind keyword)
};

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::size_t start = 1;  // after the leading '|'
  for (std::size_t bar = row.find('|', start); bar != std::string::npos; bar = row.find('|', start)) {
    out.push_back(trim(row.substr(start, bar - start)));
    start = bar + 1;
  }
  return out;
}

std::vector<std::string> code_spans(const std::string& cell) {
  std::vector<std::string> out;
  static const std::regex span("`([^`]*)`");
  for (std::sregex_iterator it(cell.begin(), cell.end(), span), end; it != end; ++it)
    out.push_back((*it)[1]);
  return out;
}

// The table under the heading "## The 31 lines", its columns found by their
// header names.
std::vector<DocRow> read_doc_table() {
  const auto lines = e2e::read_lines(fs::path(VARDOLIN_SOURCE_DIR) / "docs" / "parameters.md");
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != "## The 31 lines") ++i;
  while (i < lines.size() && lines[i].rfind("|", 0) != 0) ++i;
  if (i + 1 >= lines.size()) return {};
  const auto header = cells(lines[i]);
  std::map<std::string, std::size_t> col;
  for (std::size_t c = 0; c < header.size(); ++c) col[header[c]] = c;
  for (const char* needed : {"line", "name", "kind", "default", "accepted values"})
    if (!col.count(needed)) return {};
  std::vector<DocRow> rows;
  for (i += 2; i < lines.size() && lines[i].rfind("|", 0) == 0; ++i) {
    const auto c = cells(lines[i]);
    if (c.size() != header.size()) return {};
    DocRow r;
    r.line = std::atoi(c[col["line"]].c_str());
    const auto name = code_spans(c[col["name"]]);
    r.name = name.empty() ? c[col["name"]] : name[0];
    r.kind = c[col["kind"]].substr(0, c[col["kind"]].find(' '));
    const auto def = code_spans(c[col["default"]]);
    r.default_value = def.empty() ? "" : def[0];
    r.accepted = c[col["accepted values"]];
    if (r.kind == "keyword") r.keywords = code_spans(r.accepted);
    rows.push_back(r);
  }
  return rows;
}

const std::vector<DocRow>& doc() {
  static const std::vector<DocRow> rows = read_doc_table();
  return rows;
}

// The fields of the parameter record that a line of the file may set, by the
// name the reference gives them: the kind of value and the value as text.
struct Field {
  std::string kind;  // text, real, integer or logical
  std::function<std::string(const param_type&)> value;
};

template <std::size_t N>
Field field(rt::Text<N> param_type::*m) {
  return {"text", [m](const param_type& p) { return std::string((p.*m).view()); }};
}
Field field(double param_type::*m) {
  return {"real", [m](const param_type& p) {
            char b[40];
            std::snprintf(b, sizeof b, "%.17g", p.*m);
            return std::string(b);
          }};
}
Field field(int param_type::*m) {
  return {"integer", [m](const param_type& p) { return std::to_string(p.*m); }};
}
Field field(bool param_type::*m) {
  return {"logical", [m](const param_type& p) { return std::string(p.*m ? "T" : "F"); }};
}

const std::map<std::string, Field>& fields() {
  static const std::map<std::string, Field> f = {
      {"dielectric_dir", field(&param_type::dielectric_dir)},
      {"polarization", field(&param_type::polarization)},
      {"energy_min", field(&param_type::energy_min)},
      {"energy_max", field(&param_type::energy_max)},
      {"angle", field(&param_type::angle)},
      {"geometry", field(&param_type::geometry)},
      {"island_material", field(&param_type::island_material)},
      {"substrate_material", field(&param_type::substrate_material)},
      {"coating_material", field(&param_type::coating_material)},
      {"mean_free_path", field(&param_type::mean_free_path)},
      {"surface_effects", field(&param_type::surface_effects)},
      {"radius_par", field(&param_type::radius_par)},
      {"radius_perp", field(&param_type::radius_perp)},
      {"coating_thickness", field(&param_type::coating_thickness)},
      {"truncation", field(&param_type::truncation)},
      {"network", field(&param_type::network)},
      {"coverage", field(&param_type::coverage)},
      {"lattice_constant", field(&param_type::lattice_constant)},
      {"interaction", field(&param_type::interaction)},
      {"fresnel", field(&param_type::fresnel)},
      {"out", field(&param_type::out)},
      {"write_multipoles", field(&param_type::write_multipoles)},
      {"write_polarizability", field(&param_type::write_polarizability)},
      {"n_energy", field(&param_type::n_energy)},
      {"Mpole_order", field(&param_type::Mpole_order)},
      {"bound", field(&param_type::bound)},
      {"energy_pot", field(&param_type::energy_pot)},
      {"result_file", field(&param_type::result_file)},
      {"integration", field(&param_type::integration)},
      {"compare_exp", field(&param_type::compare_exp)},
      {"exp_file", field(&param_type::exp_file)},
  };
  return f;
}

// A parameter file from 31 lines (index k holds line k + 1).
void write_inc(const fs::path& dir, const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  e2e::write_file(dir / "Vardolin.inc", s);
}

std::vector<std::string> documented_defaults() {
  std::vector<std::string> lines;
  for (const auto& r : doc()) lines.push_back(r.default_value);
  return lines;
}

TEST(ParametersDoc, TableNamesEveryLineOnceInOrderWithItsKind) {
  ASSERT_EQ(doc().size(), 31u) << "table of the 31 lines not found in docs/parameters.md";
  std::set<std::string> seen;
  for (std::size_t k = 0; k < doc().size(); ++k) {
    const DocRow& r = doc()[k];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.line, static_cast<int>(k) + 1);
    EXPECT_TRUE(seen.insert(r.name).second);
    ASSERT_EQ(fields().count(r.name), 1u) << "no field of that name";
    const std::string kind = r.kind == "keyword" ? "text" : r.kind;
    EXPECT_EQ(kind, fields().at(r.name).kind);
    EXPECT_FALSE(r.default_value.empty());
    if (r.kind == "keyword") {
      EXPECT_GE(r.keywords.size(), 2u);
    }
  }
}

// Line k alone set to a value of its kind, every other line a slash: the
// field the table names for line k, and only that one, takes the value.
TEST(ParametersDoc, EachLineSetsTheFieldTheTableNames) {
  ASSERT_EQ(doc().size(), 31u);
  e2e::TempDir dir;
  const in_process::WorkingDir cwd(dir.path());
  std::vector<double> v;
  const auto r = in_process::call([&] {
    const std::map<std::string, std::string> probe = {
        {"keyword", "zq"}, {"text", "zq"}, {"real", "12.5"}, {"integer", "7"}, {"logical", "T"}};
    for (std::size_t k = 0; k < 31; ++k) {
      std::vector<std::string> lines(31, "/");
      lines[k] = probe.at(doc()[k].kind);
      write_inc(dir.path(), lines);
      const param_type before{};
      param_type p{};
      Read_Param(p);
      double changed = -1;  // row of the one field that changed; -2 for more than one
      for (std::size_t j = 0; j < 31; ++j) {
        const Field& f = fields().at(doc()[j].name);
        if (f.value(p) == f.value(before)) continue;
        changed = changed == -1 ? static_cast<double>(j) : -2;
      }
      v.push_back(changed);
    }
  });
  ASSERT_FALSE(r.error) << r.error->what();
  ASSERT_EQ(v.size(), 31u) << r.out;
  for (std::size_t k = 0; k < 31; ++k)
    EXPECT_EQ(v[k], static_cast<double>(k)) << "line " << k + 1 << " (" << doc()[k].name << ")";
}

// The documented defaults written out give the run the record that slashes
// give it. The island geometry rewrites the coverage or the lattice constant
// from the other, so both are checked: without interaction (coverage used)
// and with the dipole interaction on the square lattice (lattice constant
// used).
TEST(ParametersDoc, DocumentedDefaultsAreTheProgramDefaults) {
  ASSERT_EQ(doc().size(), 31u);
  e2e::TempDir dir;
  const in_process::WorkingDir cwd(dir.path());
  std::vector<double> v;
  const auto r = in_process::call([&] {
    for (const std::string interaction : {"/", "dipole"}) {
      std::vector<std::string> written = documented_defaults(), slashes(31, "/");
      if (interaction != "/") written[18] = slashes[18] = interaction;
      write_inc(dir.path(), written);
      param_type from_doc{};
      set_defaults(from_doc);
      write_inc(dir.path(), slashes);
      param_type builtin{};
      set_defaults(builtin);
      for (std::size_t j = 0; j < 31; ++j) {
        const Field& f = fields().at(doc()[j].name);
        if (f.value(from_doc) != f.value(builtin)) v.push_back(static_cast<double>(j));
      }
    }
  });
  ASSERT_FALSE(r.error) << r.error->what();
  std::string differing;
  for (double j : v) differing += " " + doc()[static_cast<std::size_t>(j)].name;
  EXPECT_EQ(differing, "") << r.out;
}

// --- Keywords: every documented value runs to a complete results file.

// Answers that a keyword makes the run ask for (finite-size corrections, the
// potential map with no display device).
std::string answers_for(const std::string& keyword) {
  static const std::map<std::string, std::string> answers = {
      {"A-parameter", "0.8\n"}, {"manual", "1\n"}, {"s-only", "0.05\n"}, {"tau", "0.05\n"},
      {"Pot", "z\n0\nT\n/null\n"}};
  const auto it = answers.find(keyword);
  return it == answers.end() ? "" : it->second;
}

// A run of the program on the documented defaults with `value` on `line`:
// three photon energies and multipole order 1, which every model accepts.
struct KeywordRun {
  e2e::RunResult result;
  bool results_written = false;
  std::vector<std::string> results_file;
};

KeywordRun run_with(int line, const std::string& value) {
  e2e::TempDir dir;
  std::vector<std::string> lines = documented_defaults();
  lines[23] = "3";
  lines[24] = "1";
  lines[static_cast<std::size_t>(line - 1)] = value;
  write_inc(dir.path(), lines);
  KeywordRun k;
  k.result = e2e::run(dir.path(), answers_for(value) + "n\n", {{"NO_STOP_MESSAGE", "1"}});
  k.results_written = fs::exists(dir / "results.dat");
  k.results_file = e2e::read_lines(dir / "results.dat");
  return k;
}

int data_rows(const std::vector<std::string>& file) {
  int n = 0;
  for (const auto& l : file)
    if (!l.empty() && l[0] != '#') ++n;
  return n;
}

TEST(ParametersDoc, EveryDocumentedKeywordRuns) {
  ASSERT_EQ(doc().size(), 31u);
  int checked = 0;
  for (const DocRow& row : doc()) {
    for (const std::string& keyword : row.keywords) {
      SCOPED_TRACE("line " + std::to_string(row.line) + " " + row.name + " = " + keyword);
      const KeywordRun k = run_with(row.line, keyword);
      EXPECT_EQ(k.result.status, 0) << k.result.err;
      EXPECT_EQ(k.result.out.find("rror"), std::string::npos) << k.result.out;
      EXPECT_EQ(data_rows(k.results_file), 3) << k.result.out;
      ++checked;
    }
  }
  EXPECT_GE(checked, 30);
}

// The keyword rows of the table are the program's keyword fields, line for
// line, with the same words in the same order, and a field whose other words
// are not refused says so ("only skips" an output); the names of the 31 lines
// are the program's own list.
TEST(ParametersDoc, KeywordListsAreTheProgramsOwn) {
  ASSERT_EQ(doc().size(), 31u);
  const auto names = param_file_fields();
  ASSERT_EQ(names.size(), 31u);
  for (std::size_t k = 0; k < 31; ++k) EXPECT_EQ(doc()[k].name, names[k]) << "line " << k + 1;

  std::map<int, std::vector<std::string>> documented, program;
  for (const DocRow& row : doc())
    if (row.kind == "keyword") documented[row.line] = row.keywords;
  for (const keyword_field& f : keyword_fields()) {
    const DocRow& row = doc()[static_cast<std::size_t>(f.line - 1)];
    EXPECT_EQ(row.name, f.name);
    EXPECT_EQ(row.accepted.find("only skips") == std::string::npos, f.refused) << row.name << ": " << row.accepted;
    program[f.line] = std::vector<std::string>(f.accepted.begin(), f.accepted.end());
  }
  EXPECT_EQ(documented, program);
}

// A word that the reference does not list, on each keyword line in turn:
// refused lines stop the program at once, with status 1, a message that
// names the field, its line and the documented words, and no results file;
// the others run to a complete results file.
TEST(ParametersDoc, AnUndocumentedKeywordIsRefusedOrOnlySkipsAnOutput) {
  ASSERT_EQ(doc().size(), 31u);
  ASSERT_FALSE(keyword_fields().empty());
  for (const keyword_field& f : keyword_fields()) {
    const DocRow& row = doc()[static_cast<std::size_t>(f.line - 1)];
    SCOPED_TRACE("line " + std::to_string(row.line) + " " + row.name + " = zq");
    const KeywordRun k = run_with(row.line, "zq");
    if (!f.refused) {
      EXPECT_EQ(k.result.status, 0) << k.result.out << k.result.err;
      EXPECT_EQ(data_rows(k.results_file), 3) << k.result.out;
      continue;
    }
    EXPECT_EQ(k.result.status, 1) << k.result.out << k.result.err;
    EXPECT_FALSE(k.results_written);
    std::string words;
    for (const std::string& w : row.keywords) words += (words.empty() ? "" : ", ") + w;
    const std::string where = " (line " + std::to_string(row.line) + " of Vardolin.inc) : accepted values are ";
    const auto at = k.result.out.find(where);
    ASSERT_NE(at, std::string::npos) << k.result.out;
    const std::size_t start = k.result.out.rfind('\n', at) + 1;
    const std::string head = k.result.out.substr(start, at - start);
    EXPECT_TRUE(std::regex_search(head, std::regex("(^|[^A-Za-z_])" + row.name + "([^A-Za-z_]|$)"))) << head;
    EXPECT_EQ(k.result.out.substr(at + where.size()), words + "\n");
  }
}

}  // namespace

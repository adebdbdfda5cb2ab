// Free-format input: separators, slash, empty values, repeat counts, texts,
// logicals, exponents, errors and end of input.
#include <gtest/gtest.h>

#include <complex>
#include <string>

#include "support.h"
#include "rt/io.h"

namespace {

using rt::ReadStatus;
using rt_test::StringIn;
using cplx = std::complex<double>;

// The one line mixes an integer, a real with a D exponent, a quoted text with a doubled quote, a
// dotted logical and a complex in parentheses, separated by blanks or commas, and each value goes
// to the next variable in list order.
TEST(ListRead, MixedValuesOnOneLine) {
  StringIn in(" 3, 2.5d1  'ab''cd' .true. (1.5 , -2)\n");
  int i = 0;
  double x = 0;
  rt::Text<6> t;
  bool l = false;
  cplx z;
  EXPECT_EQ(rt::list_read(in, {i, x, t, l, z}), ReadStatus::Ok);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(x, 25.0);
  // Inside the quotes a doubled apostrophe stands for one, so 'ab''cd' yields five characters, and
  // one blank pads them to the length of six.
  EXPECT_EQ(t.str(), "ab'cd ");
  EXPECT_TRUE(l);
  EXPECT_EQ(z, cplx(1.5, -2.0));
}

TEST(ListRead, SeparatorsSlashEmptyValuesAndRepeats) {
  struct Case {
    const char* text;
    ReadStatus status;
    int a, b, c;  // starting from 1, 2, 3
  } cases[] = {
      {"7 8 9", ReadStatus::Ok, 7, 8, 9},
      {"7,8,9", ReadStatus::Ok, 7, 8, 9},
      {"7\t8 ,  9", ReadStatus::Ok, 7, 8, 9},
      {"  7 8 9 10 11", ReadStatus::Ok, 7, 8, 9},
      {"7 8\r", ReadStatus::End, 7, 8, 3},
      // values spread over lines, blank lines skipped
      {"7\n\n 8\n9 junk", ReadStatus::Ok, 7, 8, 9},
      {"7,\n8\n9", ReadStatus::Ok, 7, 8, 9},
      // slash ends the read and leaves the rest unchanged
      {"7 8 /", ReadStatus::Ok, 7, 8, 3},
      {"7 / 8 9", ReadStatus::Ok, 7, 2, 3},
      {"/", ReadStatus::Ok, 1, 2, 3},
      {"7,/", ReadStatus::Ok, 7, 2, 3},
      // empty values
      {"7,,9", ReadStatus::Ok, 7, 2, 9},
      {"7, ,9", ReadStatus::Ok, 7, 2, 9},
      {",8,9", ReadStatus::Ok, 1, 8, 9},
      {",,", ReadStatus::End, 1, 2, 3},
      {",,,", ReadStatus::Ok, 1, 2, 3},
      {"7,\n,9", ReadStatus::Ok, 7, 2, 9},
      // repeat counts
      {"3*5", ReadStatus::Ok, 5, 5, 5},
      {"2*5 6", ReadStatus::Ok, 5, 5, 6},
      {"2*, 6", ReadStatus::Ok, 1, 2, 6},
      {"2* 6", ReadStatus::Ok, 1, 2, 6},
      {"7 2*", ReadStatus::Ok, 7, 2, 3},
      {"5*4", ReadStatus::Ok, 4, 4, 4},
      {"0*4", ReadStatus::Error, 1, 2, 3},
      // errors and end of input
      {"7 x 9", ReadStatus::Error, 7, 2, 3},
      {"7 1.5 9", ReadStatus::Error, 7, 2, 3},
      {"7 1e3 9", ReadStatus::Error, 7, 2, 3},
      {"99999999999", ReadStatus::Error, 1, 2, 3},
      {"7 '8' 9", ReadStatus::Error, 7, 2, 3},
      {"7 8", ReadStatus::End, 7, 8, 3},
      {"", ReadStatus::End, 1, 2, 3},
      {"\n\n", ReadStatus::End, 1, 2, 3},
      {"-7 +8 -0", ReadStatus::Ok, -7, 8, 0},
  };
  // Each case gets a fresh input and variables set to 1, 2 and 3, so any value that a slash, an
  // empty value, an error or the end of input leaves unset still shows its starting number.
  for (const Case& c : cases) {
    StringIn in(c.text);
    int a = 1, b = 2, cc = 3;
    // The case text follows every failed expectation, so the report names the input that broke.
    EXPECT_EQ(rt::list_read(in, {a, b, cc}), c.status) << c.text;
    EXPECT_EQ(a, c.a) << c.text;
    EXPECT_EQ(b, c.b) << c.text;
    EXPECT_EQ(cc, c.c) << c.text;
  }
}

// A read keeps only what its list needs and drops the rest of the line, so the second read finds 5
// rather than 2.
TEST(ListRead, EachReadStartsOnANewLine) {
  StringIn in("1 2 3 4\n5 6\n\n7\n");
  int a = 0, b = 0;
  EXPECT_EQ(rt::list_read(in, {a}), ReadStatus::Ok);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(rt::list_read(in, {b}), ReadStatus::Ok);
  EXPECT_EQ(b, 5);
  // a read without values takes one line (here the empty one)
  EXPECT_EQ(rt::list_read(in, {}), ReadStatus::Ok);
  EXPECT_EQ(rt::list_read(in, {a}), ReadStatus::Ok);
  EXPECT_EQ(a, 7);
  // Once the last line is used, even a read with an empty list reports End.
  EXPECT_EQ(rt::list_read(in, {}), ReadStatus::End);
  EXPECT_EQ(rt::list_read(in, {a}), ReadStatus::End);
}

// Reading one value must stop at the line that held it, with no look-ahead line fetched and wasted
// for the next read.
TEST(ListRead, ReadsNoLineBeyondTheLastValue) {
  StringIn in("1\n2\n");
  int a = 0;
  EXPECT_EQ(rt::list_read(in, {a}), ReadStatus::Ok);
  EXPECT_EQ(in.lines_used(), 1u);
}

TEST(ListRead, Reals) {
  struct Case {
    const char* text;
    ReadStatus status;
    double want;  // the variable starts at -1
  } cases[] = {
      {"1.5", ReadStatus::Ok, 1.5},
      {"7", ReadStatus::Ok, 7.0},
      {"-.5", ReadStatus::Ok, -0.5},
      {"+5.", ReadStatus::Ok, 5.0},
      {"1.5D-3", ReadStatus::Ok, 1.5e-3},
      {"1.5d-3", ReadStatus::Ok, 1.5e-3},
      {"2E+1", ReadStatus::Ok, 20.0},
      {"2e1", ReadStatus::Ok, 20.0},
      {"1d2", ReadStatus::Ok, 100.0},
      {"1.5-3", ReadStatus::Ok, 1.5e-3},
      {"0.1", ReadStatus::Ok, 0.1},
      {"1.7976931348623157e308", ReadStatus::Ok, 1.7976931348623157e308},
      {"abc", ReadStatus::Error, -1},
      {"1.5e", ReadStatus::Error, -1},
      {"e5", ReadStatus::Error, -1},
      {"1.2.3", ReadStatus::Error, -1},
      {".", ReadStatus::Error, -1},
      {"1,5", ReadStatus::Ok, 1.0},
      {"'1.5'", ReadStatus::Error, -1},
      {"1e999", ReadStatus::Error, -1},
      {"T", ReadStatus::Error, -1},
  };
  // On every error case the expected value is still -1, so a failed conversion leaves the variable
  // as it was. "1,5" reads as 1.0 because the comma ends the value and the list has only one item.
  for (const Case& c : cases) {
    StringIn in(c.text);
    double x = -1;
    EXPECT_EQ(rt::list_read(in, {x}), c.status) << c.text;
    EXPECT_EQ(x, c.want) << c.text;
  }
  // Both single-precision results must equal the float literals exactly.
  StringIn in("0.1 1e-3\n");
  float f = 0, g = 0;
  EXPECT_EQ(rt::list_read(in, {f, g}), ReadStatus::Ok);
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(g, 1e-3f);
}

TEST(ListRead, Logicals) {
  struct Case {
    const char* text;
    ReadStatus status;
    int want;  // -1: unchanged
  } cases[] = {
      {"T", ReadStatus::Ok, 1},         {"t", ReadStatus::Ok, 1},      {"F", ReadStatus::Ok, 0},
      {"f", ReadStatus::Ok, 0},         {".TRUE.", ReadStatus::Ok, 1}, {".false.", ReadStatus::Ok, 0},
      {"true", ReadStatus::Ok, 1},      {"Fx", ReadStatus::Ok, 0},     {".f", ReadStatus::Ok, 0},
      {"x", ReadStatus::Error, -1},     {"1", ReadStatus::Error, -1},  {".", ReadStatus::Error, -1},
      {"'T'", ReadStatus::Error, -1},   {",", ReadStatus::Ok, -1},
  };
  // The cases accept the letter T or F, with or without a leading dot, and ignore what follows it,
  // as in "Fx" and "true". Digits, a quoted letter and a bare dot are errors, and a lone comma is
  // an empty value.
  for (const Case& c : cases) {
    StringIn in(c.text);
    bool l = true;  // a value left unchanged stays true
    EXPECT_EQ(rt::list_read(in, {l}), c.status) << c.text;
    // A want of -1 is nonzero, so a value left unchanged is also expected to read as true.
    EXPECT_EQ(l, c.want != 0) << c.text;
  }
}

TEST(ListRead, Texts) {
  struct Case {
    const char* text;
    const char* want;  // in a field of 5; starts as "-----"
  } cases[] = {
      {"abc", "abc  "},
      {"abcdefgh", "abcde"},
      {"'a b'", "a b  "},
      {"\"a b\"", "a b  "},
      {"'it''s'", "it's "},
      {"\"say \"\"x\"\"\"", "say \""},
      {"'a,b/c'", "a,b/c"},
      {"ab/cd", "ab   "},
      {"ab,cd", "ab   "},
      {"ab'c", "ab'c "},
      {"  y  ", "y    "},
      {"''", "     "},
      {"'/data/gold'", "/data"},
      {"123", "123  "},
      {"/", "-----"},
      {",", "-----"},
  };
  // An unquoted text ends at a blank, a comma or a slash and is cut to five characters. A quote
  // inside it is kept. A leading slash or comma leaves the dashes in place.
  for (const Case& c : cases) {
    StringIn in(c.text);
    rt::Text<5> t("-----");
    EXPECT_EQ(rt::list_read(in, {t}), ReadStatus::Ok) << c.text;
    EXPECT_EQ(t.str(), c.want) << c.text;
  }
  // An answer of one character takes the first character of the value.
  StringIn answers("yes\n 'n' rest\n");
  // Each read starts on a new line, so the second one takes the quoted n from the second line and
  // drops " rest".
  rt::Text<1> a;
  EXPECT_EQ(rt::list_read(answers, {a}), ReadStatus::Ok);
  EXPECT_EQ(a.str(), "y");
  EXPECT_EQ(rt::list_read(answers, {a}), ReadStatus::Ok);
  EXPECT_EQ(a.str(), "n");
  // Two bare texts, and a quoted text running on to the next line.
  StringIn two("abc,def\n'gh\nij'\n");
  rt::Text<3> p, q;
  // The comma splits the two bare texts, and each fills its three columns.
  EXPECT_EQ(rt::list_read(two, {p, q}), ReadStatus::Ok);
  EXPECT_EQ(p.str(), "abc");
  EXPECT_EQ(q.str(), "def");
  rt::Text<8> r;
  // The quoted text spans two lines, and its parts join with no character between them: gh and ij
  // give ghij, padded to eight.
  EXPECT_EQ(rt::list_read(two, {r}), ReadStatus::Ok);
  EXPECT_EQ(r.str(), "ghij    ");
  StringIn open_quote("'never closed\n");
  // A quote that never closes runs into the end of input, so the read reports End rather than
  // Error.
  EXPECT_EQ(rt::list_read(open_quote, {r}), ReadStatus::End);
}

TEST(ListRead, ComplexValues) {
  struct Case {
    const char* text;
    ReadStatus status;
    cplx want;  // starts as (9, 9)
  } cases[] = {
      {"(1.5,-2)", ReadStatus::Ok, cplx(1.5, -2)},
      {"( 1.5 , 2d1 )", ReadStatus::Ok, cplx(1.5, 20)},
      {"(1.5,\n -2)", ReadStatus::Ok, cplx(1.5, -2)},
      {"2*(1,1)", ReadStatus::Ok, cplx(1, 1)},
      {"1.5", ReadStatus::Error, cplx(9, 9)},
      {"(1.5)", ReadStatus::Error, cplx(9, 9)},
      {"(a,b)", ReadStatus::Error, cplx(9, 9)},
      {"(1,2", ReadStatus::End, cplx(9, 9)},
  };
  // Each value starts at (9, 9) and keeps it when the read fails. A missing closing parenthesis at
  // the end of input gives End, and any other bad shape gives Error. A repeat count covers a whole
  // complex value, and a line break may follow the comma.
  for (const Case& c : cases) {
    StringIn in(c.text);
    cplx z(9, 9);
    EXPECT_EQ(rt::list_read(in, {z}), c.status) << c.text;
    EXPECT_EQ(z, c.want) << c.text;
  }
}

// Each read takes its value from the start of its own line, so the trailing words, the "!" and the
// comma with "order" are never parsed.
TEST(ListRead, ParameterFileLines) {
  // One value per line, the rest of each line a comment.
  StringIn in("'island'      ! geometry\n 2.5  energy min\n .true. surface\n 10 , order\n");
  rt::Text<10> geometry;
  double e = 0;
  bool surface = false;
  int order = 0;
  EXPECT_EQ(rt::list_read(in, {geometry}), ReadStatus::Ok);
  EXPECT_EQ(rt::list_read(in, {e}), ReadStatus::Ok);
  EXPECT_EQ(rt::list_read(in, {surface}), ReadStatus::Ok);
  EXPECT_EQ(rt::list_read(in, {order}), ReadStatus::Ok);
  // The ten-column text equals the shorter literal because the comparison pads with blanks.
  EXPECT_EQ(geometry, "island");
  EXPECT_EQ(e, 2.5);
  EXPECT_TRUE(surface);
  EXPECT_EQ(order, 10);
  // All four lines have been used, so a fifth read finds no input.
  EXPECT_EQ(rt::list_read(in, {order}), ReadStatus::End);
}

TEST(ListRead, FileInput) {
  const std::string dir = rt_test::temp_dir();
  const std::string path = dir + "/table.nk";
  rt_test::spit(path, "header line\n1.0 2.0\n3.0\n4.0 junk\n");
  EXPECT_TRUE(rt::file_exists(path));
  // A name with trailing blanks, as in a blank-padded name field, still finds the file.
  EXPECT_TRUE(rt::file_exists(path + "   "));
  EXPECT_FALSE(rt::file_exists(dir + "/missing.nk"));
  EXPECT_TRUE(rt::file_exists(dir));  // it exists; reading it is the diagnostic
  rt::InFile f(path + "  ");
  ASSERT_TRUE(f.ok());
  double a = 0, b = 0;
  // A read with an empty list uses up the header line.
  EXPECT_EQ(rt::list_read(f, {}), ReadStatus::Ok);
  EXPECT_EQ(rt::list_read(f, {a, b}), ReadStatus::Ok);
  // This read takes 3.0, continues on the next line for b's 4.0 and drops "junk".
  EXPECT_EQ(rt::list_read(f, {a, b}), ReadStatus::Ok);
  EXPECT_EQ(a, 3.0);
  EXPECT_EQ(b, 4.0);
  EXPECT_EQ(rt::list_read(f, {a}), ReadStatus::End);
  f.close();
  // Once closed, the unit reports not ok, and a read from it gives End instead of failing.
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(rt::list_read(f, {a}), ReadStatus::End);
  std::remove(path.c_str());
  // The file is removed first, since rmdir removes only an empty directory.
  rmdir(dir.c_str());
}

}  // namespace

// Free-format output: the number fields and the line layout, every expected
// text written out by hand from the layout rules.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>

#include "rt/io.h"

namespace {

using cplx = std::complex<double>;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

struct Real8Case {
  double x;
  const char* field;  // 25 columns
};

TEST(ListReal8, FixedAndExponentFormsAndTheirEdges) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Real8Case cases[] = {
      // fixed: 16 significant digits in 20 columns, then 5 blanks
      {1.5, "   1.500000000000000     "},
      {-1.5, "  -1.500000000000000     "},
      {0.5, "  0.5000000000000000     "},
      {-0.5, " -0.5000000000000000     "},
      {0.0, "   0.000000000000000     "},
      {-0.0, "   0.000000000000000     "},
      {123.456, "   123.4560000000000     "},
      {1.0 / 3.0, "  0.3333333333333333     "},
      {2.0 / 3.0, "  0.6666666666666666     "},
      {0.9999999999999999, "  0.9999999999999999     "},
      {10.0, "   10.00000000000000     "},
      // lower edge: 0.1 is fixed, the double just below it is not
      {0.1, "  0.1000000000000000     "},
      {-0.1, " -0.1000000000000000     "},
      {std::nextafter(0.1, 0.0), "  9.9999999999999992E-002"},
      // upper edge: the largest doubles below 1e16 are fixed, 1e16 is not
      {1e15, "   1000000000000000.     "},
      {9999999999999998.0, "   9999999999999998.     "},
      {-9999999999999998.0, "  -9999999999999998.     "},
      {1e16, "  1.0000000000000000E+016"},
      {-1e16, " -1.0000000000000000E+016"},
      // exponent form: 17 significant digits, 3 exponent digits
      {0.01, "  1.0000000000000000E-002"},
      {-2.5e-300, " -2.5000000000000000E-300"},
      {1e300, "  1.0000000000000001E+300"},
      {5e-324, "  4.9406564584124654E-324"},
      {2.0 / 3.0 * 1e-5, "  6.6666666666666666E-006"},
      // inf and nan, right-justified in 25 columns
      {inf, "                      inf"},
      {-inf, "                     -inf"},
      {nan, "                      nan"},
      {-nan, "                     -nan"},
  };
  for (const Real8Case& c : cases) {
    EXPECT_EQ(rt::list_real8(c.x), c.field) << "x = " << c.x;
    EXPECT_EQ(rt::list_real8(c.x).size(), 25u);
  }
}

struct Real4Case {
  float x;
  const char* field;  // 15 columns
};

TEST(ListReal4, FixedAndExponentFormsAndTheirEdges) {
  const float inf = std::numeric_limits<float>::infinity();
  const Real4Case cases[] = {
      {1.5f, "   1.500000    "},
      {-1.5f, "  -1.500000    "},
      {0.5f, "  0.5000000    "},
      {0.0f, "   0.000000    "},
      {-0.0f, "   0.000000    "},
      {1.0f / 3.0f, "  0.3333333    "},
      {0.1f, "  0.1000000    "},
      {std::nextafter(0.1f, 0.0f), "  9.9999994E-02"},
      // 0.01 has no exact single: its value 0.0099999998 is below 0.1
      {0.01f, "  9.9999998E-03"},
      {9999999.0f, "   9999999.    "},
      {-9999999.0f, "  -9999999.    "},
      {1e7f, "  1.0000000E+07"},
      {-3.0e-20f, " -2.9999999E-20"},
      {inf, "            inf"},
      {-inf, "           -inf"},
  };
  for (const Real4Case& c : cases) {
    EXPECT_EQ(rt::list_real4(c.x), c.field) << "x = " << c.x;
  }
}

TEST(ListInteger, TwelveColumnsRightJustified) {
  EXPECT_EQ(rt::list_integer(3), "           3");
  EXPECT_EQ(rt::list_integer(-42), "         -42");
  EXPECT_EQ(rt::list_integer(0), "           0");
  EXPECT_EQ(rt::list_integer(-2147483647L - 1), " -2147483648");
}

// One free-format line: leading blank, then the pieces.
TEST(ListFormat, SeparatorsTextsLogicalsAndComplexValues) {
  const std::string d15 = "   1.500000000000000     ";
  const std::string i3 = "           3";
  struct Case {
    std::string got, want;
  } cases[] = {
      {rt::list_format({}), "\n"},
      {rt::list_format({1.5}), " " + d15 + "\n"},
      // two texts in a row are joined; a text and a number are not
      {rt::list_format({"ab", "cd"}), " abcd\n"},
      {rt::list_format({"ab", 3}), " ab " + i3 + "\n"},
      {rt::list_format({3, "ab"}), " " + i3 + " ab\n"},
      {rt::list_format({"ab", 3, "cd", "ef"}), " ab " + i3 + " cdef\n"},
      // texts keep their declared length, trailing blanks included
      {rt::list_format({rt::Text<6>("ab"), "|"}), " ab    |\n"},
      {rt::list_format({" Matrix maximun :", 1.5f}), "  Matrix maximun :    1.500000    \n"},
      // logicals: a blank and the letter, after the separator
      {rt::list_format({true}), "  T\n"},
      {rt::list_format({false, true}), "  F  T\n"},
      {rt::list_format({"# Surface effects : ", false}), " # Surface effects :   F\n"},
      // complex: parts without blanks; one blank more when not first on the line
      {rt::list_format({cplx(1.0, -2.0)}), " (1.000000000000000,-2.000000000000000)\n"},
      {rt::list_format({3, cplx(0.5, 0.0)}), " " + i3 + "  (0.5000000000000000,0.000000000000000)\n"},
      {rt::list_format({"z=", cplx(1.5, 0.01)}), " z=  (1.500000000000000,1.0000000000000000E-002)\n"},
      {rt::list_format({cplx(-0.0, std::numeric_limits<double>::infinity())}),
       " (0.000000000000000,inf)\n"},
      // the results-file extremes: blank, 25, blank, 11-character text, blank, 25
      {rt::list_format({1.5, "   value = ", -0.5}),
       " " + d15 + " " + "   value = " + " " + " -0.5000000000000000     " + "\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(ListFormat, ColumnEightyBreak) {
  const std::string d = "   1.500000000000000     ";
  const std::string i = "           7";
  // Three doubles take columns 1-78; the fourth one's separator fits in
  // column 79, the value would reach column 80 and moves to a new line.
  EXPECT_EQ(rt::list_format({1.5, 1.5, 1.5}), " " + d + " " + d + " " + d + "\n");
  EXPECT_EQ(rt::list_format({1.5, 1.5, 1.5, 1.5}), " " + d + " " + d + " " + d + " \n" + " " + d + "\n");
  // Six integers take 78 columns, the seventh moves on.
  std::string six = "";
  for (int k = 0; k < 6; ++k) six += " " + i;
  EXPECT_EQ(rt::list_format({7, 7, 7, 7, 7, 7}), six + "\n");
  EXPECT_EQ(rt::list_format({7, 7, 7, 7, 7, 7, 7}), six + " \n " + i + "\n");
  // A text ending in column 79 is kept; one more character would reach 80.
  const std::string t77(77, 'a'), t78(78, 'b');
  EXPECT_EQ(rt::list_format({t77, "x"}), " " + t77 + "x\n");
  EXPECT_EQ(rt::list_format({t78, "x"}), " " + t78 + "\n x\n");
  // A separator that would itself reach column 80 becomes the new line's blank.
  EXPECT_EQ(rt::list_format({t78, 7}), " " + t78 + "\n " + i + "\n");
  // A complex value moved to a new line begins it: no extra blank there.
  const std::string c = "(1.000000000000000,1.000000000000000)";
  EXPECT_EQ(rt::list_format({1.5, 1.5, 1.5, cplx(1, 1)}), " " + d + " " + d + " " + d + " \n " + c + "\n");
  EXPECT_EQ(rt::list_format({cplx(1, 1), cplx(1, 1), cplx(1, 1)}),
            " " + c + "  " + c + "  \n " + c + "\n");
  // A value longer than a line is placed whole on its own line.
  const std::string t200(200, 'n');
  EXPECT_EQ(rt::list_format({"File = ", t200, " non existing"}),
            " File = \n " + t200 + "\n  non existing\n");
  EXPECT_EQ(rt::list_format({t200}), " " + t200 + "\n");
}

TEST(ListFormatText, BlankedVariableWithoutLineEnd) {
  rt::Text<60> buf("previous content");
  rt::list_write_text(buf, {cplx(1.5, 0.01)});
  EXPECT_EQ(buf.str(), " (1.500000000000000,1.0000000000000000E-002)" + blanks(16));
  rt::list_write_text(buf, {cplx(-2.0, 0.25)});
  EXPECT_EQ(buf.str(), " (-2.000000000000000,0.2500000000000000)" + blanks(20));
  // The variable's length is the line limit: what would reach it is left out.
  EXPECT_EQ(rt::list_format_text({"abc", 1}, 10), " abc      ");
  EXPECT_EQ(rt::list_format_text({"abc", "de"}, 10), " abcde    ");
  EXPECT_EQ(rt::list_format_text({}, 4), "    ");
}

TEST(ListWrite, ContinuesALineLeftOpenAndCountsFromItsOwnStart) {
  // A label written with "(a)" that leaves the line open, then a free-format
  // write whose 80-column limit counts from its own leading blank.
  const std::string label = "# Max  at :   E = ";
  const std::string got = rt::fmt_format("(a)", {label}, false) +
                          rt::list_format({2.5, "   value = ", 12.25});
  const std::string want = label + " " + "   2.500000000000000     " + " " + "   value = " + " " +
                           "   12.25000000000000     " + "\n";
  EXPECT_EQ(got, want);
  EXPECT_EQ(want.size(), 18u + 64u + 1u);
}

}  // namespace

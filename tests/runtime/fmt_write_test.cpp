// Formatted output: every format text the program uses, with representative
// values, rounding that carries, overflow asterisks and reversion. Expected
// lines are written out column by column.
#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "rt/io.h"

namespace {

using cplx = std::complex<double>;

// Returns n blanks, so an expected line can be spelled out column by column; for example, b(23) +
// "x1" is an A25 field that holds two characters.
std::string b(std::size_t n) { return std::string(n, ' '); }

TEST(FmtFixed, HalfUpFromSixteenDigitsSignsAndAsterisks) {
  // Each want is exactly w characters long; the loop below adds the newline that ends the record.
  struct Case {
    double x;
    const char* format;
    const char* want;
  } cases[] = {
      {1.5, "(f8.3)", "   1.500"},
      {-1.5, "(f8.3)", "  -1.500"},
      {0.5, "(f8.3)", "   0.500"},
      {0.0, "(f8.3)", "   0.000"},
      {-0.0, "(f8.3)", "   0.000"},
      // the binary values lie just below the halves; their 16-digit forms are
      // the halves themselves, which round up
      {2.675, "(f8.2)", "    2.68"},
      {1.0005, "(f8.3)", "   1.001"},
      {0.105, "(f6.2)", "  0.11"},
      {0.0005, "(f8.3)", "   0.001"},
      {-0.0005, "(f8.3)", "  -0.001"},
      // rounds to zero: no minus sign
      {-0.0004, "(f8.3)", "   0.000"},
      {-0.000001, "(f10.5)", "   0.00000"},
      // carries into a new leading digit
      {9.9996, "(f8.3)", "  10.000"},
      {999.999995, "(f10.5)", "1000.00000"},
      {0.99999, "(f6.3)", " 1.000"},
      // overflow: the 0 of "0." goes first, then asterisks
      {-0.123, "(f5.3)", "-.123"},
      {0.5, "(f4.3)", ".500"},
      {0.5, "(f3.3)", "***"},
      {12.5, "(f5.3)", "*****"},
      {12345.6789, "(f8.3)", "********"},
      {99999.999995, "(f10.5)", "**********"},
      {1234567.0, "(f10.5)", "**********"},
      {-12345.0, "(f10.5)", "**********"},
      {1e300, "(f10.5)", "**********"},
      // no decimals
      {2.5, "(f4.0)", "  3."},
      {0.4, "(f4.0)", "  0."},
      // large and small magnitudes beyond 16 digits
      {123456789012345678.0, "(f25.5)", " 123456789012345700.00000"},
      {1e-20, "(f8.3)", "   0.000"},
      // infinities and not-a-numbers
      {std::numeric_limits<double>::infinity(), "(f8.3)", "     inf"},
      {-std::numeric_limits<double>::infinity(), "(f8.3)", "    -inf"},
      {std::numeric_limits<double>::quiet_NaN(), "(f8.3)", "     nan"},
      {std::numeric_limits<double>::infinity(), "(f2.0)", "**"},
  };
  // Each call formats a single value, so the result is one complete record followed by "\n"; the
  // value and the format label any failure.
  for (const Case& c : cases) {
    EXPECT_EQ(rt::fmt_format(c.format, {c.x}), std::string(c.want) + "\n") << c.x << " " << c.format;
  }
}

// The Ew.d mantissa is "0." and d digits. The exponent is "E" and two digits up to 99, and a sign
// and three digits from 100 on; for example, 1e-120 is 0.1 times 10^-119, written "0.10000-119".
TEST(FmtExponent, HalfUpFromSeventeenDigits) {
  struct Case {
    double x;
    const char* format;
    const char* want;
  } cases[] = {
      {1.0, "(E15.5)", "    0.10000E+01"},
      {-12.3, "(E15.5)", "   -0.12300E+02"},
      {0.0, "(E15.5)", "    0.00000E+00"},
      {-0.0, "(E15.5)", "    0.00000E+00"},
      {5e-4, "(E15.5)", "    0.50000E-03"},
      // 0.123455 lies just below the half; its 17-digit form is the half
      {0.123455, "(E15.5)", "    0.12346E+00"},
      // a rounding that carries gives 0.10000 with the exponent one higher
      {9.999996, "(E15.5)", "    0.10000E+02"},
      {0.999999999, "(E20.8)", "      0.10000000E+01"},
      // exponents from 100 to 999: sign and three digits, no E
      {1e-120, "(E15.5)", "    0.10000-119"},
      {-1e-120, "(E15.5)", "   -0.10000-119"},
      {1e100, "(E20.8)", "      0.10000000+101"},
      {1.5e98, "(E20.8)", "      0.15000000E+99"},
      // the double nearest 1e99 is 9.9999999999999997e98 in 17 digits: it carries
      {1e99, "(E20.8)", "      0.10000000+100"},
      {1e-100, "(E20.8)", "      0.10000000E-99"},
      {1e-101, "(E20.8)", "      0.10000000-100"},
      {9.9999999999e98, "(E20.8)", "      0.10000000+100"},
      {5e-324, "(E20.8)", "      0.49406565-323"},
      {std::numeric_limits<double>::max(), "(E20.8)", "      0.17976931+309"},
      // the 0 of "0." is dropped before asterisks are written
      {-0.5, "(E10.4)", "-.5000E+00"},
      {-0.5, "(E9.4)", "*********"},
      {std::numeric_limits<double>::infinity(), "(E15.5)", "            inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rt::fmt_format(c.format, {c.x}), std::string(c.want) + "\n") << c.x << " " << c.format;
  }
}

// I5 holds 99999, and it holds -9999 because the sign takes a column; 123456 and -10000 need six
// characters, so the whole field becomes asterisks.
TEST(FmtInteger, RightJustifiedWithAsterisksOnOverflow) {
  EXPECT_EQ(rt::fmt_format("(i5)", {42}), "   42\n");
  EXPECT_EQ(rt::fmt_format("(i5)", {-42}), "  -42\n");
  EXPECT_EQ(rt::fmt_format("(i5)", {99999}), "99999\n");
  EXPECT_EQ(rt::fmt_format("(i5)", {123456}), "*****\n");
  EXPECT_EQ(rt::fmt_format("(i5)", {-9999}), "-9999\n");
  EXPECT_EQ(rt::fmt_format("(i5)", {-10000}), "*****\n");
  EXPECT_EQ(rt::fmt_format("(i2)", {0}), " 0\n");
}

// A with no width writes the whole text, including the blanks Text<6> adds after "ab"; A5 pads on
// the left, and A3 keeps the first three characters.
TEST(FmtText, FullLengthOrRightJustifiedOrCut) {
  EXPECT_EQ(rt::fmt_format("(a)", {"  Other simulation (y-n) ?  "}), "  Other simulation (y-n) ?  \n");
  EXPECT_EQ(rt::fmt_format("(a)", {rt::Text<6>("ab")}), "ab    \n");
  EXPECT_EQ(rt::fmt_format("(a5)", {"ab"}), "   ab\n");
  EXPECT_EQ(rt::fmt_format("(a3)", {"abcdef"}), "abc\n");
  // With no values, an empty record is still written; a false last argument leaves the record
  // open, so no newline follows.
  EXPECT_EQ(rt::fmt_format("(a)", {}), "\n");
  EXPECT_EQ(rt::fmt_format("(a)", {"# HEADER "}, false), "# HEADER ");
}

// The format texts of the program, one by one.
TEST(FmtProgramFormats, ProgressPromptsAndSummaryLines) {
  EXPECT_EQ(rt::fmt_format("(a,f8.3)", {"   Energy (eV) : ", 1.5}), "   Energy (eV) :    1.500\n");
  // 12345.6789 needs nine characters in F8.3, so all eight columns become asterisks.
  EXPECT_EQ(rt::fmt_format("(a,f8.3)", {"   Energy (eV) : ", 12345.6789}), "   Energy (eV) : ********\n");
  EXPECT_EQ(rt::fmt_format("(a,f5.3,a)", {"  Potential at : ", 2.5, " eV"}), "  Potential at : 2.500 eV\n");
  EXPECT_EQ(rt::fmt_format("(a,f5.3,a)", {"  Potential at : ", 12.5, " eV"}), "  Potential at : ***** eV\n");
  EXPECT_EQ(rt::fmt_format("(a,f6.2,a)", {" Enter the inverse of relaxation time (eV-1) (bulk= ", 1.234, ")  : "}),
            " Enter the inverse of relaxation time (eV-1) (bulk=   1.23)  : \n");
  // -0.00123 rounds to -0.0012, which is not zero, so its minus sign stays; -0.0004 in F8.3 keeps
  // no sign.
  EXPECT_EQ(rt::fmt_format("(a,f8.4,a,f10.4)", {" Max  at :   E = ", 2.5, "   value = ", -0.00123}),
            " Max  at :   E =   2.5000   value =    -0.0012\n");
  EXPECT_EQ(rt::fmt_format("(a,f8.4,a,f10.4)", {" Min  at :   E = ", 0.12345, "   value = ", 123456.0}),
            " Min  at :   E =   0.1235   value = **********\n");
  EXPECT_EQ(rt::fmt_format("(a,f8.4)", {" Shape ratio               : ", 0.5}),
            " Shape ratio               :   0.5000\n");
  EXPECT_EQ(rt::fmt_format("(a,f8.4)", {"  Reliance factor chi2 :", 0.01234}),
            "  Reliance factor chi2 :  0.0123\n");
}

TEST(FmtProgramFormats, QuadratureRecord) {
  // "(i2,3(E15.5),2i5)": 2 + 3 x 15 + 2 x 5 = 57 characters
  const std::string line = rt::fmt_format("(i2,3(E15.5),2i5)", {3, 1.0, 0.5e-3, -12.3, 120, 7});
  EXPECT_EQ(line, " 3    0.10000E+01    0.50000E-03   -0.12300E+02  120    7\n");
  // 57 columns plus the newline gives 58 characters.
  EXPECT_EQ(line.size(), 58u);
  // 1e-200 is 0.1 times 10^-199 and takes the three-digit exponent form. 123456 overflows I5, and
  // because the E15.5 field before it ends flush, "+201*****" runs together.
  EXPECT_EQ(rt::fmt_format("(i2,3(E15.5),2i5)", {6, 0.0, 1e-200, 1e200, 123456, 21}),
            " 6    0.00000E+00    0.10000-199    0.10000+201*****   21\n");
}

TEST(FmtProgramFormats, ResultRowsAndMapFiles) {
  EXPECT_EQ(rt::fmt_format("(3E20.8)", {1.5, -2.0, 826.56}),
            "      0.15000000E+01     -0.20000000E+01      0.82656000E+03\n");
  EXPECT_EQ(rt::fmt_format("(3E20.8)", {0.0, -0.0, 1e-100}),
            "      0.00000000E+00      0.00000000E+00      0.10000000E-99\n");
  EXPECT_EQ(rt::fmt_format("(3a25)", {"x1", "x2", "potential"}),
            b(23) + "x1" + b(23) + "x2" + b(16) + "potential\n");
  // The float 0.1f widens to a double slightly above 0.1, but F25.5 still rounds it to 0.10000.
  EXPECT_EQ(rt::fmt_format("(3f25.5)", {1.0, -2.5, 0.1f}),
            b(18) + "1.00000" + b(17) + "-2.50000" + b(18) + "0.10000\n");
  EXPECT_EQ(rt::fmt_format("(2a12)", {"xc", "yc"}), b(10) + "xc" + b(10) + "yc\n");
  EXPECT_EQ(rt::fmt_format("(2f12.5)", {0.5, -0.5}), "     0.50000    -0.50000\n");
  // The 60-character text is longer than A10, so only its first ten characters, " 1.2345678", are
  // written.
  EXPECT_EQ(rt::fmt_format("(i5,5x,a10)", {64, rt::Text<60>(" 1.2345678901234567")}),
            "   64      1.2345678\n");
}

// Each complex value fills two F13.5 items, real part then imaginary part; the second group's 8X
// is dropped because no item follows it.
TEST(FmtProgramFormats, PolarizabilityRecord) {
  // "(f10.5,5x,2(2f13.5,8x))": the last group's 8 blanks are not written
  EXPECT_EQ(rt::fmt_format("(f10.5,5x,2(2f13.5,8x))", {1.25, cplx(1, -2), cplx(0.003, 40000)}),
            "   1.25000" + b(5) + "      1.00000     -2.00000" + b(8) + "      0.00300  40000.00000\n");
}

TEST(FmtProgramFormats, MultipoleTableAndItsReversion) {
  const char* f = "(f10.5,8x,71(2f10.5,5x))";
  const std::string e = "   2.50000";
  const std::string g = "   0.50000  -0.25000";  // one group without its blanks
  // Two groups: the 5 blanks of the last one are not written.
  EXPECT_EQ(rt::fmt_format(f, {2.5, cplx(0.5, -0.25), cplx(0.5, -0.25)}), e + b(8) + g + b(5) + g + "\n");
  // 1234567.0 overflows F10.5 and becomes asterisks, while the zero imaginary part prints
  // normally. The values end inside the first group, so its 5X is not written.
  EXPECT_EQ(rt::fmt_format(f, {2.5, cplx(1234567.0, 0.0)}), e + b(8) + "**********   0.00000\n");


  // 71 groups fill one line; the 72nd starts a new line directly with a group.
  std::string line71 = e + b(8);
  // Only the last of the 71 groups has no trailing blanks, because the record ends after it.
  for (int k = 0; k < 71; ++k) line71 += g + (k < 70 ? b(5) : "");
  std::string want71 = line71 + "\n";
  std::string want72 = line71 + "\n" + g + "\n";
  // After 71 groups, reversion goes back to the 71(...) group, so later lines lack the leading
  // F10.5 and 8X. substr(18) drops those 10 + 8 columns, and the last line holds the two remaining
  // groups (71 + 71 + 2 = 144).
  std::string want144 = line71 + "\n" + line71.substr(18) + "\n" + g + b(5) + g + "\n";
  const cplx z(0.5, -0.25);
// The macros spell out the long argument lists; Z70 followed by z gives exactly 71 complex values.
#define Z10 z, z, z, z, z, z, z, z, z, z
#define Z70 Z10, Z10, Z10, Z10, Z10, Z10, Z10
  EXPECT_EQ(rt::fmt_format(f, {2.5, Z70, z}), want71);
  // The 72nd value starts a new record with a group directly, with no blanks in front.
  EXPECT_EQ(rt::fmt_format(f, {2.5, Z70, z, z}), want72);
  EXPECT_EQ(rt::fmt_format(f, {2.5, Z70, z, Z70, z, z, z}), want144);
#undef Z70
#undef Z10
}

// When a format has no inner group, running out of items ends the record and the whole format
// starts again on a new line. With a group, as in the third call, writing goes back to that group,
// so the leading I2 is not reused.
TEST(FmtReversion, WithoutGroupsTheWholeFormatStartsAgain) {
  EXPECT_EQ(rt::fmt_format("(3E20.8)", {1.0, 1.0, 1.0, 2.0}),
            "      0.10000000E+01      0.10000000E+01      0.10000000E+01\n      0.20000000E+01\n");
  EXPECT_EQ(rt::fmt_format("(2f12.5)", {1.0, 2.0, 3.0, 4.0, 5.0}),
            "     1.00000     2.00000\n     3.00000     4.00000\n     5.00000\n");
  // Reversion to the last group with its repeat count, then the rest of the format.
  EXPECT_EQ(rt::fmt_format("(i2,3(E15.5),2i5)", {1, 1.0, 1.0, 1.0, 2, 3, 4.0, 4.0, 4.0, 5, 6}),
            " 1    0.10000E+01    0.10000E+01    0.10000E+01    2    3\n"
            "    0.40000E+01    0.40000E+01    0.40000E+01    5    6\n");
}

TEST(FmtLayout, BlankColumnsOnlyBeforeALaterItem) {
  // X writes blanks only when an item follows. With one value, "(a,5x,a)" stops before the 5X,
  // while leading blanks before the first item, as in "(3x,i2)", are written.
  EXPECT_EQ(rt::fmt_format("(a,5x)", {"x"}), "x\n");
  EXPECT_EQ(rt::fmt_format("(a,5x,a)", {"x"}), "x\n");
  EXPECT_EQ(rt::fmt_format("(a,5x,a)", {"x", "y"}), "x     y\n");
  EXPECT_EQ(rt::fmt_format("(3x,i2)", {7}), "    7\n");
  // After the second group, the 1X and the A have no value left, so the line ends at "1 2".
  EXPECT_EQ(rt::fmt_format("(2(i1,1x),a)", {1, 2}), "1 2\n");
  EXPECT_EQ(rt::fmt_format("(I3, 2X, F6.2)", {5, 1.0}), "  5    1.00\n");
  // A slash ends the record, so the next item starts a new line.
  EXPECT_EQ(rt::fmt_format("(a,/,a)", {"a", "b"}), "a\nb\n");
}

// A false last argument leaves the record open, and the list-directed write that follows continues
// the same line: a blank, then "island" padded to the ten characters of Text<10>.
TEST(FmtWrite, ALineLeftOpenIsContinuedByTheNextWrite) {
  const std::string label = "# Type of model             : ";
  // The 30-character label fixes the column at which the continued text begins.
  EXPECT_EQ(label.size(), 30u);
  const std::string got = rt::fmt_format("(a)", {label}, false) + rt::list_format({rt::Text<10>("island")});
  EXPECT_EQ(got, label + " island    \n");
  EXPECT_EQ(rt::fmt_format("(a,f6.2,a)", {" x (", 0.5, ")  : "}, false), " x (  0.50)  : ");
}

}  // namespace

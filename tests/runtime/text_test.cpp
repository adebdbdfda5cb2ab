// Fixed-length texts: assignment cuts or pads, comparisons are blank-padded
// and case-sensitive.
#include <gtest/gtest.h>

#include "rt/text.h"

namespace {

// Assignment keeps the leading characters of a longer text and pads a shorter one with blanks. A
// default text is all blanks.
TEST(Text, AssignmentCutsOrPads) {
  rt::Text<4> t("ab");
  EXPECT_EQ(t.str(), "ab  ");
  t = "abcdef";
  EXPECT_EQ(t.str(), "abcd");
  rt::Text<6> u(t);
  EXPECT_EQ(u.str(), "abcd  ");
  rt::Text<2> v;
  v = u;
  EXPECT_EQ(v.str(), "ab");
  EXPECT_EQ(rt::Text<3>().str(), "   ");
}

// The shorter side is padded with blanks, so trailing blanks never matter, while leading blanks
// and letter case do. An empty text equals any run of blanks.
TEST(Text, BlankPaddedCaseSensitiveComparison) {
  const rt::Text<10> g("island");
  EXPECT_TRUE(g == "island");
  EXPECT_TRUE(g == "island    ");
  EXPECT_TRUE(g == "island          ");
  EXPECT_FALSE(g == "Island");
  EXPECT_FALSE(g == "islan");
  EXPECT_FALSE(g == " island");
  EXPECT_TRUE(g == rt::Text<6>("island"));
  EXPECT_TRUE(rt::Text<1>("") == " ");
  EXPECT_TRUE(rt::text_equal("", "   "));
  EXPECT_FALSE(rt::text_equal("a", ""));
}

// trimmed strips both ends, and trimmed_right keeps the leading blank.
TEST(Text, Trimming) {
  EXPECT_EQ(rt::trim("  a b  "), "a b");
  EXPECT_EQ(rt::trim_right("  a b  "), "  a b");
  EXPECT_EQ(rt::trim_left("  a b  "), "a b  ");
  EXPECT_EQ(rt::trim("    "), "");
  EXPECT_EQ(rt::pad("abc", 5), "abc  ");
  EXPECT_EQ(rt::pad("abcdef", 2), "ab");
  EXPECT_EQ(rt::Text<8>(" gold").trimmed(), "gold");
  EXPECT_EQ(rt::Text<8>(" gold").trimmed_right(), " gold");
}

}  // namespace

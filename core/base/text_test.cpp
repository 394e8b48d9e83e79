#include "base/text.h"

#include <gmock/gmock.h>

#include "base/path.h"
#include "base/tex_comment.h"

namespace orvu {
namespace {

using testing::ElementsAre;

TEST(Text, WhiteSpaceIsUnicodes) {
  EXPECT_EQ(trim("\u00a0\t voilà\u3000\n"), "voilà");
  EXPECT_EQ(trim(" \u2003 "), "");
  EXPECT_EQ(collapse_whitespace(" a\u2003\n b  c "), "a b c");
}

TEST(Text, LinesLoseTheirEndings) {
  EXPECT_THAT(split_lines("a\r\n\nb\n"), ElementsAre("a", "", "b"));
  EXPECT_THAT(split_lines("a\r"), ElementsAre("a\r"));
  EXPECT_THAT(split_lines(""), ElementsAre());
}

TEST(Text, InvalidUtf8BecomesOneMarkPerSequence) {
  EXPECT_EQ(lossy_utf8("a\xFF\xE2\x82z\xF0\x9F\x98\x80"), "a\uFFFD\uFFFDz😀");
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));
  EXPECT_EQ(first_code_points("äöü", 2), "äö");
}

TEST(Text, OnlyAnUnescapedPercentStartsAComment) {
  EXPECT_EQ(cut_tex_comment(R"(50\% more % note)"), R"(50\% more )");
  EXPECT_EQ(cut_tex_comment(R"(row \\% note)"), R"(row \\)");
}

TEST(Paths, InsideComparesWholeNames) {
  EXPECT_TRUE(is_inside("/a/b/c", "/a/b"));
  EXPECT_TRUE(is_inside("/a/b", "/a/b/"));
  EXPECT_FALSE(is_inside("/a/bc", "/a/b"));
  EXPECT_FALSE(is_inside("/a", "/a/b"));
}

}  // namespace
}  // namespace orvu

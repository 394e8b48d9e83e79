/*
 * Pins down, with tables of small inputs, how comments are stripped, groups are cut and a
 * command's argument is found.
 */
#include "templates/tex_source.h"

#include <gtest/gtest.h>

namespace orvu {
namespace {

TEST(TexSource, StripsCommentsLineByLine) {
  // Each line comes out ended by a line break, even a last one that had none, but empty text stays
  // empty. A carriage return goes only when a line feed follows it.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a % b", "a \n"},     {"50\\% off", "50\\% off\n"}, {"a\\\\% b", "a\\\\\n"},
      {"% all\nx", "\nx\n"}, {"x\r\ny", "x\ny\n"},         {"", ""},
      {"x\r", "x\r\n"},      {"a\n\nb\n", "a\n\nb\n"},
  };
  for (const auto& [text, stripped] : cases) EXPECT_EQ(strip_tex_comments(text), stripped) << text;
}

TEST(TexSource, ReadsGroupsWithoutNesting) {
  const auto group = read_delimited_group("  {x} rest", '{', '}');
  ASSERT_TRUE(group);
  EXPECT_EQ(group->inside, "x");
  EXPECT_EQ(group->rest, " rest");
  EXPECT_FALSE(read_delimited_group("x{y}", '{', '}'));
  EXPECT_FALSE(read_delimited_group("{x", '{', '}'));
  // The group ends at the first "}", so the inner "{" is ordinary text.
  const auto nested = read_delimited_group("{a{b}c}", '{', '}');
  EXPECT_EQ(nested->inside, "a{b");
  EXPECT_EQ(nested->rest, "c}");
}

TEST(TexSource, FindsTheFirstUsableArgument) {
  // The search itself doesn't know comments, so the commented "x" is found here; `document_class`
  // strips them first and finds "my class" below.
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"\\documentclass[11pt,a4paper]{ article }", "article"},
      {"\\documentclassx{a} \\documentclass{b}", "b"},
      {"\\documentclass {a", std::nullopt},
      {"\\documentclass{a \\documentclass{b}", "a \\documentclass{b"},
      {"\\documentclass{}", ""},
      {"% \\documentclass{x}", "x"},
      {"\\documentclass\n[twocolumn]\n{revtex}", "revtex"},
  };
  for (const auto& [text, argument] : cases) {
    EXPECT_EQ(find_command_argument(text, "\\documentclass"), argument) << text;
  }
  EXPECT_EQ(document_class("% \\documentclass{x}\n\\documentclass[a]{ my class }"), "my class");
  EXPECT_EQ(document_class("\\begin{document}"), std::nullopt);
}

}  // namespace
}  // namespace orvu

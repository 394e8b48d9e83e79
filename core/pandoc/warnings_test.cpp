/*
 * Feeds made-up logs to `classify_pandoc_warnings` and compares the sentences that come out, which
 * covers the splitting of the log as well.
 */
#include "pandoc/warnings.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace orvu {
namespace {

using testing::ElementsAre;

TEST(PandocWarnings, KnownKindsAreGatheredInAFixedOrder) {
  // The log has the kinds in exactly the reverse order of the notes, so the order can't come from
  // the log. The repeated a.png is named once, while the two equal formulas count as 2.
  const auto notes = classify_pandoc_warnings(
      R"([WARNING] This document format requires a nonempty <title> element.
  Defaulting to 'main' as the title.
[WARNING] Duplicate identifier 'sec:a' at line 3 column 1
[WARNING] Could not convert TeX math \foo, rendering as TeX:
  \foo
[WARNING] Could not convert TeX math \foo, rendering as TeX:
[WARNING] Citeproc: citation knuth84 not found
[WARNING] Could not fetch resource a.png: replacing image with description
[WARNING] Could not fetch resource a.png: replacing image with description
[WARNING] Could not fetch resource https://example.org/b.png: HttpExceptionRequest Request {
    host = "example.org"
)");
  EXPECT_THAT(
      notes,
      ElementsAre(
          R"(Pandoc couldn't find "a.png" and "https://example.org/b.png", so it left them out.)",
          "The .bib files have no entry for the citation knuth84. It shows as a key in the text.",
          "2 formulas couldn't be converted and appear as LaTeX code.",
          "Two parts of the document share the label sec:a. Links to it go to the first one.",
          "The document has no title, so the file name stands in for it."));
}

TEST(PandocWarnings, LongListsAreCutShort) {
  const auto note_for = [](std::string_view keys) {
    std::string log;
    for (const char key : keys)
      log += fmt::format("[WARNING] Citeproc: citation {} not found\n", key);
    // All warnings are of one kind and so share a single note; `at` throws if there is none.
    return classify_pandoc_warnings(log).at(0);
  };
  EXPECT_THAT(note_for("abcd"), testing::HasSubstr("citations a, b, c and d. They show"));
  // Four names are still written out, but of five only three are, with the others as a number.
  EXPECT_THAT(note_for("abcde"), testing::HasSubstr("citations a, b, c and 2 more. They show"));
}

TEST(PandocWarnings, OthersAreDroppedOrCutToTheirFirstSentence) {
  // Only two notes remain. The two "über" warnings agree in their first sentence once the
  // continuation line is joined by a single blank, and so become one. The label without a closing
  // quote fits no known kind and is passed on as it is, with a full stop. The bare tag has no text
  // and adds nothing.
  const auto notes = classify_pandoc_warnings(
      "  a stray continuation\n"
      "[INFO] Skipped '\\foo' at main.tex line 2\n"
      "[WARNING] Deprecated: --no-highlight.\n"
      "[WARNING] Could not determine image size for a.pdf\n"
      "[WARNING] über\r\n\ttwo lines. And more.\n"
      "[WARNING] über two lines. And else.\n"
      "[WARNING]\n"
      "[WARNING] Duplicate identifier 'unclosed");
  EXPECT_THAT(notes, ElementsAre("Über two lines.", "Duplicate identifier 'unclosed."));
}

}  // namespace
}  // namespace orvu

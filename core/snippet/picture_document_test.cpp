/*
 * Compares rewritten preambles with the exact text expected, for the class line and for the
 * removal of layout commands.
 */
#include "snippet/picture_document.h"

#include <gtest/gtest.h>

namespace orvu {
namespace {

// Cuts off the macros that `picture_preamble` appends, so the cases needn't repeat them.
std::string rewritten(std::string_view preamble, RenderAttempt attempt) {
  const std::string text = picture_preamble(preamble, attempt);
  return text.substr(0, text.find("\n\\makeatletter"));
}

TEST(PicturePreamble, WrapsTheFirstClassAndKeepsItsSize) {
  // The first flag asks for the article class and the second for the PDF route, which needs no
  // driver line.
  EXPECT_EQ(
      rewritten("\\documentclass[a4paper, % why\n11pt]{memoir}\\documentclass{x}", {false, true}),
      "\\documentclass[class=memoir,11pt,border=4pt]{standalone}\\documentclass{x}");
  EXPECT_EQ(rewritten("\\documentclass{beamer}", {true, true}),
            "\\documentclass[class=article,border=4pt]{standalone}");
  EXPECT_EQ(rewritten("\\pdfoutput = 1x", {}),
            "\\def\\pgfsysdriver{pgfsys-dvisvgm.def}\n\\documentclass[border=4pt]{standalone}\nx");
}

TEST(PicturePreamble, DropsPageLayoutAndNothingElse) {
  // A `standalone` class isn't wrapped, so each case shows only what happens to the text after it.
  const std::string declaration = "\\documentclass[border=1pt]{standalone}";
  // The later cases must come through unchanged: a line break before a word, a comment, and
  // arguments that never close.
  const std::pair<std::string, std::string> cases[] = {
      {"\\usepackage[a4paper]{geometry}x", "x"},
      {"\\usepackage[o]{amsmath, % math\n geometry,tikz}", "\\usepackage[o]{amsmath,tikz}"},
      {"\\geometry {margin={1in}}\\linenumbers[5]", "[5]"},
      {"\\usepackage{ a , b }\\usepackage\\pdfoutput=1",
       "\\usepackage{ a , b }\\usepackage\\pdfoutput=1"},
      {"\\\\geometry{a} % \\geometry{b}", "\\\\geometry{a} % \\geometry{b}"},
      {"\\usepackage[open{geometry}\\", "\\usepackage[open{geometry}\\"},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(rewritten(declaration + given, {false, true}), declaration + expected);
  }
}

}  // namespace
}  // namespace orvu

/*
 * Checks `tidy_imported_latex` on short pieces of LaTeX, first on those it must change and then on
 * those it must return as they came.
 */
#include "convert/import/latex_tidy.h"

#include <gmock/gmock.h>

namespace orvu {
namespace {

// Newer releases of Pandoc write these; the one at hand may not.
TEST(TidyImportedLatex, TakesPandocsOwnWrappersOff) {
  // The first case has an escaped brace in an option and a wrapper around plain text. The second
  // never closes its group.
  const std::pair<const char*, const char*> cases[] = {
      {R"(\pandocbounded {\includegraphics[keepaspectratio,alt={a \{ b}]{x}} \pandocbounded{y}.)",
       R"(\includegraphics[width=\linewidth,keepaspectratio,alt={a \{ b}]{x} y.)"},
      {R"(\pandocbounded{open \pandocbounded)", R"(\pandocbounded{open \pandocbounded)"},
      {"a\n{\\def\\LTcaptype{none} % do not increment counter\n"
       "\\begin{longtable}\n\\end{longtable}\n}\nb",
       "a\n\\begin{longtable}\n\\end{longtable}\nb"},
      {"\\tightlist\n\\item\n  one\n  \\item[Term]\n    two\n", "\\item one\n  \\item[Term] two\n"},
  };
  for (const auto& [latex, tidy] : cases) EXPECT_EQ(tidy_imported_latex(latex), tidy);
}

// The joining stops at an environment, a comment, an unindented line, a blank line, a bracketed
// label and the end of the text.
TEST(TidyImportedLatex, LeavesAnItemAloneUnlessPlainTextFollows) {
  for (const char* latex : {"\\item\n  \\begin{quote}", "\\item\n  % note", "\\item\nflush",
                            "\\item\n  \n", "\\item[a[1]]\n  text", "\\item"}) {
    EXPECT_EQ(tidy_imported_latex(latex), latex);
  }
}

}  // namespace
}  // namespace orvu

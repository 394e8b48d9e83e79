/*
 * Pins down comment stripping from both sides: the first test expects exact results where comments
 * go, the second expects text without comments to come back unchanged.
 */
#include "submission/source_lines.h"

#include <gtest/gtest.h>

namespace orvu {
namespace {

// The cases cover comment-only lines, a "%" after `\\`, an environment named only in a comment, a
// comment after a verbatim environment on one line, and a command that is merely being defined.
// The last shows that an ordinary `\newenvironment` doesn't protect its contents.
TEST(StripComments, RemovesEveryComment) {
  const std::pair<std::string, std::string> cases[] = {
      {"  % private\ntext % private\r\nlast%", "text %\nlast%\n"},
      {"row \\\\% private\n", "row \\\\%\n"},
      {"% \\begin{verbatim}\na % private\n", "a %\n"},
      {"\\begin{verbatim}%\\end{verbatim} % private\n% private\n",
       "\\begin{verbatim}%\\end{verbatim} %\n"},
      {"\\url{a%20b} \\verb|%| % private\n", "\\url{a%20b} \\verb|%| %\n"},
      {"\\newcommand{\\url}{} % {private}\n", "\\newcommand{\\url}{} %\n"},
      {"caf\xE9 % priv\xE9\n", "caf\xE9 %\n"},
      {"\\newenvironment{note}{\\itshape}{}\n\\begin{note}\n% private\n\\end{note}\n",
       "\\newenvironment{note}{\\itshape}{}\n\\begin{note}\n\\end{note}\n"},
  };
  for (const auto& [text, stripped] : cases) EXPECT_EQ(strip_package_comments(text), stripped);
}

// The `lstlisting` case holds the wrong `\end` and finishes without a line end; neither may change
// the text.
TEST(StripComments, KeepsEveryPercentThatIsText) {
  for (const std::string text : {
           "50\\% of\n",
           "\\href[page=2]{a%20b}{x} \\verb*+5%+ \\lstinline[style=a]{a % b} \\lstinline!%!\n",
           "\\begin{verbatim*}\n% shown\n\\end{verbatim*}\n",
           "\\begin{lstlisting}\n\\end{verbatim} % shown\n\\end{lstlisting}\\",
           // Environments that the source itself makes verbatim.
           "\\newenvironment{example}\n  {\\VerbatimEnvironment\\begin{VerbatimOut}{x.out}}\n"
           "  {\\end{VerbatimOut}\\input{x.out}}\n"
           "\\DefineVerbatimEnvironment{code}{Verbatim}{}\n\\lstnewenvironment{shell}{}{}\n"
           "\\begin{example}\n% shown\n\\end{example}\n\\begin{code}\n% shown\n\\end{code}\n"
           "\\begin{shell}\n% shown\n\\end{shell}\n",
       }) {
    EXPECT_EQ(strip_package_comments(text), text);
  }
}

}  // namespace
}  // namespace orvu

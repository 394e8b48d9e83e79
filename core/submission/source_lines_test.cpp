#include "submission/source_lines.h"

#include <gtest/gtest.h>

namespace orvu {
namespace {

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
  };
  for (const auto& [text, stripped] : cases) EXPECT_EQ(strip_package_comments(text), stripped);
}

TEST(StripComments, KeepsEveryPercentThatIsText) {
  for (const std::string text : {
           "50\\% of\n",
           "\\href[page=2]{a%20b}{x} \\verb*+5%+ \\lstinline[style=a]{a % b} \\lstinline!%!\n",
           "\\begin{verbatim*}\n% shown\n\\end{verbatim*}\n",
           "\\begin{lstlisting}\n\\end{verbatim} % shown\n\\end{lstlisting}\\",
       }) {
    EXPECT_EQ(strip_package_comments(text), text);
  }
}

}  // namespace
}  // namespace orvu

/*
 * Checks the rules for project paths, first on names alone and then against real folders and links
 * in a temporary folder. Refusals are compared by their exact text.
 */
#include "project/paths.h"

#include <gtest/gtest.h>

#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using namespace std::string_literals;

TEST(ProjectPaths, NormalisesByTheNamesAlone) {
  EXPECT_EQ(normalize_relative_path("a//b/./x/../c/"), "a/b/c");
  // A backslash is an ordinary character here, so this is a single name and not an absolute path.
  EXPECT_EQ(normalize_relative_path("C:\\a"), "C:\\a");
  EXPECT_EQ(join_project_path("/p", ".orvu/build/x.pdf"), "/p/.orvu/build/x.pdf");
}

TEST(ProjectPaths, RefusesWhatLeavesTheProjectOrIsHidden) {
  // The project is "paper", so "secret" beside it lies outside and can be reached only through the
  // link "out".
  const TempFolder home{{"secret", ""}, {"paper/main.tex", ""}};
  home.link("paper/out", home.path());
  home.link("paper/dangling", home / "nothing");
  home.link("paper/alias.tex", "main.tex");
  const std::string through_link = "the path leads outside the project through a link";
  // The `s` suffix keeps what follows the NUL in the literal. "no failure" is the text expected
  // when nothing is thrown.
  const std::pair<std::string, std::string> cases[] = {
      {"/etc/passwd", "expected a path relative to the project"},
      {"a/../../b", "the path points outside the project"},
      {".x/..", "the path is empty"},
      {"a/.git/config", "names that start with a dot are hidden from the project"},
      {"main.tex\0.png"s, "a path can't contain a NUL character"},
      {"out/secret", through_link},
      {"out/new/file.tex", through_link},
      {"dangling", through_link},
      {"dangling/file.tex", through_link},
      {"alias.tex", "no failure"},
      {"new/deeper/file.tex", "no failure"},
  };
  for (const auto& [path, refusal] : cases) {
    EXPECT_EQ(failure_of([&] { resolve_project_path(home / "paper", path); }), refusal) << path;
  }
}

TEST(ProjectPaths, TheRootIsACanonicalFolder) {
  const TempFolder home{{"paper/main.tex", ""}};
  EXPECT_EQ(resolve_project_root(home.link("alias", "paper") / "."), home / "paper");
  // The message names the folder's canonical path, not the alias it was reached by.
  EXPECT_EQ(failure_of([&] { resolve_project_root(home / "alias/main.tex"); }),
            fmt::format("{} isn't a folder.", home / "paper/main.tex"));
  EXPECT_EQ(failure_of([] { resolve_project_root("/no/such"); }),
            "/no/such: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace orvu

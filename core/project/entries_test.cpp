/*
 * Runs the project's file operations on real temporary folders and compares returned paths, exact
 * failure texts and what is left on disk. The tables of refusals also pin down the order of the
 * checks, since several rows break more than one rule and expect the message of the first.
 */
#include "project/entries.h"

#include <gmock/gmock.h>

#include "testing/checks.h"
#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

TEST(ProjectEntries, AreCreatedWithTheFoldersAboveThem) {
  const TempFolder project{{"kept.tex", "text"}};
  // The outer blanks, the "." and the doubled slash disappear, while "*" is allowed in a name.
  EXPECT_EQ(create_project_file(project.path(), " ./chapters//a*b.tex "), "chapters/a*b.tex");
  EXPECT_EQ(create_project_folder(project.path(), "figures/raw"), "figures/raw");
  EXPECT_TRUE(project.has("figures/raw"));

  // Both functions must refuse these in the same words. The blank path is trimmed to nothing
  // before it is put in front of the reason, so its message starts with the colon. "x/ /." loses
  // its last "." and then ends in a blank name.
  const std::pair<const char*, const char*> refusals[] = {
      {"kept.tex", "kept.tex already exists."},
      {"  ", ": the path is empty"},
      {"x/ /.", "The name is empty."},
      {"x/a:b.tex", "\"a:b.tex\" contains a character that isn't allowed in file names."},
      {".git/x", ".git/x: names that start with a dot are hidden from the project"},
  };
  for (const auto& [path, message] : refusals) {
    EXPECT_EQ(failure_of([&] { create_project_file(project.path(), path); }), message);
    EXPECT_EQ(failure_of([&] { create_project_folder(project.path(), path); }), message);
  }
  // Stands apart from the table because the two functions differ here: the file's failure comes
  // from making the folder above it and names no path, while `create_project_folder` would put the
  // path in front.
  EXPECT_EQ(failure_of([&] { create_project_file(project.path(), "kept.tex/x"); }),
            "Not a directory (os error 20)");
  // Folders don't appear in this list, or "figures/raw" would be here.
  EXPECT_THAT(project.files(), ElementsAre("chapters/a*b.tex", "kept.tex"));
  EXPECT_EQ(project.read("kept.tex"), "text");
}

TEST(ProjectEntries, MoveUnderTheirExactName) {
  const TempFolder project{{"Intro.tex", "intro"}, {"a.tex", "plain"}, {"a.tex ", "blank"}};
  EXPECT_EQ(rename_project_entry(project.path(), "Intro.tex", "intro.tex"), "intro.tex");
  // The source exists with its blank at the end, so it is taken exactly; the target is new, so it
  // is trimmed. The text "blank" read at the end shows that "a.tex" wasn't moved in its place.
  EXPECT_EQ(rename_project_entry(project.path(), "a.tex ", "x/y/b.tex "), "x/y/b.tex");
  // No entry is called " x", so the trimmed name is used, and the folder moves with all it holds.
  EXPECT_EQ(rename_project_entry(project.path(), " x", "z"), "z");
  EXPECT_EQ(rename_project_entry(project.path(), "a.tex", "./a.tex"), "a.tex");
  EXPECT_THAT(project.files(), ElementsAre("a.tex", "intro.tex", "z/y/b.tex"));
  EXPECT_EQ(project.read("z/y/b.tex"), "blank");
}

// Needs a file system that heeds case, as "Intro.tex" and "intro.tex" have to be two files.
TEST(ProjectEntries, NeverMoveOntoAnother) {
  const TempFolder project{{"Intro.tex", "upper"}, {"intro.tex", "lower"}, {"part/a.tex", ""}};
  project.folder("empty");
  // A second name of the same file, which the system's rename would leave as it is.
  std::filesystem::create_hard_link(project / "Intro.tex", project / "INTRO.tex");
  // An empty folder counts as taken too, although the system's plain rename would replace it.
  // "gone.tex" onto itself shows that existence is checked before equality, and "a\b" that the new
  // name is checked before the source is looked for.
  const std::array<const char*, 3> refusals[] = {
      {"Intro.tex", "intro.tex", "intro.tex already exists."},
      {"Intro.tex", "INTRO.tex", "INTRO.tex already exists."},
      {"part", "empty", "empty already exists."},
      {"part", "part/old", "A folder can't be moved into itself."},
      {"part/a.tex", "part/a.tex/b.tex", "A folder can't be moved into itself."},
      {"gone.tex", "gone.tex", "gone.tex doesn't exist anymore."},
      {"gone.tex", "a\\b", "\"a\\b\" contains a character that isn't allowed in file names."},
      {"part", "../part", "../part: the path points outside the project"},
  };
  for (const auto& [from, to, message] : refusals) {
    EXPECT_EQ(failure_of([&] { rename_project_entry(project.path(), from, to); }), message);
  }
  EXPECT_EQ(project.read("Intro.tex"), "upper");
  EXPECT_EQ(project.read("intro.tex"), "lower");
}

// One test for all, since GLib looks for the Trash only once in a process.
TEST(ProjectEntries, GoToTheTrashOrStay) {
  const TempFolder home{{"outside/secret.tex", "secret"}};
  // Both variables must be set before the first call that reaches the Trash, or the files would
  // land in the real one.
  const ScopedVariable home_variable("HOME", home.path());
  const ScopedVariable data_variable("XDG_DATA_HOME", home / "data");
  const TempFolder project{{"main.tex", ""},
                           {"main.tex ", ""},
                           {"part/one/a.tex", "text"},
                           {".latexmkrc", ""},
                           {".git/HEAD", ""}};
  project.link("alias.tex", "main.tex");
  project.link("away", home / "outside");
  const auto trash = [&](const char* path, NamedBy named_by) {
    return failure_of([&] { trash_project_paths(project.path(), path, named_by); });
  };

  // With a plain file where the Trash folder belongs, the move has to fail; the file is removed
  // again so that the later moves can succeed.
  home.write("data/Trash", "a file in the Trash's place");
  EXPECT_THAT(trash("main.tex", NamedBy::User),
              StartsWith("Couldn't move main.tex to the Trash: "));
  std::filesystem::remove(home / "data/Trash");

  EXPECT_EQ(trash("a/./b.tex", NamedBy::User), "a/b.tex doesn't exist anymore.");
  EXPECT_THAT(trash(".latexmkrc", NamedBy::User), HasSubstr("hidden"));
  EXPECT_THAT(trash(".git/HEAD", NamedBy::Program), HasSubstr("hidden"));
  // Only the folders above the entry are checked for links: what lies behind "away" is refused,
  // while "away" itself goes to the Trash below and leaves its target alone.
  EXPECT_THAT(trash("away/secret.tex", NamedBy::Program), HasSubstr("through a link"));
  // "main.tex" exists, but a program's path isn't trimmed to find it.
  EXPECT_EQ(trash(" main.tex", NamedBy::Program), " main.tex doesn't exist anymore.");

  for (const char* path : {"main.tex ", " part ", "alias.tex"}) {
    trash_project_paths(project.path(), path, NamedBy::User);
  }
  for (const char* path : {".latexmkrc", "away"}) {
    trash_project_paths(project.path(), path, NamedBy::Program);
  }
  EXPECT_THAT(project.files(), ElementsAre(".git/HEAD", "main.tex"));
  EXPECT_EQ(home.read("outside/secret.tex"), "secret");
  EXPECT_EQ(home.read("data/Trash/files/part/one/a.tex"), "text");
  // The Trash keeps each entry's original place in a ".trashinfo" file, from which it can be
  // restored.
  EXPECT_THAT(home.read("data/Trash/info/part.trashinfo"), HasSubstr((project / "part").native()));
}

}  // namespace
}  // namespace orvu

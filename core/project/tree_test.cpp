/*
 * Checks the project listing, the by-product names it leaves out, and the reading of previews. The
 * tests build real files, links, pipes and permissions in a temporary folder and compare the full
 * list or the exact error text. Expected lists therefore also fix the order of entries, and
 * expected messages fix which path the user is shown.
 */
#include "project/tree.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include "project/byproducts.h"
#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;

std::vector<std::string> tree_of(const TempFolder& project) {
  std::vector<std::string> paths;
  for (const auto& [path, folder] : list_project_tree(project.path())) {
    paths.push_back(folder ? path + "/" : path);
  }
  return paths;
}

TEST(Byproducts, NeedANameBeforeTheirEnding) {
  for (const char* name :
       {"a.aux", "main.AUX", "main.synctex(busy)", "x.run.xml", "x.synctex.gz"}) {
    EXPECT_TRUE(is_tex_byproduct(name)) << name;
  }
  for (const char* name : {".aux", "aux", "synctex.gz", "main.aux.bak", "main.pdf", "catalog"}) {
    EXPECT_FALSE(is_tex_byproduct(name)) << name;
  }
}

TEST(ProjectTree, ShowsOnlyWhatTheAuthorWorksOn) {
  const TempFolder project;
  // "sub/target" is a plain file here and is still left out, while "Target" differs in case and
  // stays. The byte E9 alone isn't valid UTF-8, so that name comes back with U+FFFD.
  for (const char* file :
       {"main.tex", "main.aux", "main.pdf", ".git/HEAD", "research/card.json", "sub/research/a.tex",
        "sub/node_modules/x.js", "sub/target", "Target/b.tex", "runs.log/c.txt", "caf\xE9.tex"}) {
    project.write(file);
  }
  project.link("to-file.tex", "main.tex");
  project.link("to-folder", "sub");
  project.link("to-nothing.tex", "gone");
  EXPECT_THAT(tree_of(project), ElementsAre("Target/", "Target/b.tex", "caf\uFFFD.tex", "main.pdf",
                                            "main.tex", "runs.log/", "runs.log/c.txt", "sub/",
                                            "sub/research/", "sub/research/a.tex", "to-file.tex"));
}

TEST(ProjectTree, IsBoundedInDepthAndNumber) {
  const TempFolder project{{"a/b/c/d/e/f/g/h/i/too-deep.tex", ""}};
  // The ninth nested folder is shown, but the file in it is not.
  EXPECT_EQ(tree_of(project).back(), "a/b/c/d/e/f/g/h/i/");
  // With the nine folders there are more than 20,000 entries, so the size below is the limit and
  // not the number of files.
  for (int number = 0; number < 20'000; ++number) project.write(std::to_string(number));
  EXPECT_EQ(tree_of(project).size(), 20'000u);
}

TEST(ProjectTreeDeathTest, FailsWithoutAPathWhenAFolderCantBeRead) {
  const TempFolder project{{"main.tex", ""}, {"part/locked/a.tex", ""}};
  // Lets the other user enter the project, so that the locked folder is what fails.
  chmod(project.path().c_str(), 0777);
  chmod((project / "part/locked").c_str(), 0);
  const auto list_as_nobody = [&] {
    // Root could read the folder despite its mode. Without root this call fails, but then mode 0
    // already keeps the owner out.
    std::ignore = setuid(65534);
    const auto failure = failure_of([&] { list_project_tree(project.path()); });
    _exit(failure == "Permission denied (os error 13)" ? 0 : 1);
  };
  // The statement runs in a child process, so giving up the user id there doesn't affect the other
  // tests.
  EXPECT_EXIT(list_as_nobody(), testing::ExitedWithCode(0), "");
  chmod((project / "part/locked").c_str(), 0755);
}

TEST(PreviewFile, IsReadByItsExactNameOrElseTrimmed) {
  const TempFolder project{{"a.PNG", "plain"}, {" a.PNG", "blank"}, {"b.svg", "other"}};
  EXPECT_EQ(read_preview_file(project.path(), " a.PNG"), "blank");
  EXPECT_EQ(read_preview_file(project.path(), " b.svg "), "other");
}

TEST(PreviewFile, SaysWhyItIsRefused) {
  const TempFolder project{{"notes.txt", ""}, {"folder.pdf/x", ""}};
  std::filesystem::resize_file(project.write("largest.pdf"), 64 * 1024 * 1024);
  EXPECT_EQ(read_preview_file(project.path(), "largest.pdf").size(), 64 * 1024 * 1024u);
  // One byte over the limit, next to the file above that exactly meets it.
  std::filesystem::resize_file(project.write("huge.png"), 64 * 1024 * 1024 + 1);
  // Opening a pipe that has no writer would normally block, so this case also shows that the
  // refusal comes without waiting.
  ASSERT_EQ(mkfifo((project / "pipe.png").c_str(), 0600), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"notes.txt", "notes.txt can't be previewed."},
      {"huge.png", "huge.png is too large to preview."},
      {" ../x.png", "../x.png: the path points outside the project"},
      {" gone.png", " gone.png: No such file or directory (os error 2)"},
      {"folder.pdf", "folder.pdf: Is a directory (os error 21)"},
      {"pipe.png", "pipe.png: not a regular file"},
  };
  for (const auto& [path, message] : cases) {
    EXPECT_EQ(failure_of([&] { read_preview_file(project.path(), path); }), message);
  }
}

}  // namespace
}  // namespace orvu

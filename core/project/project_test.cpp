/*
 * Runs the project functions against real temporary folders, from listing and choosing the main
 * file to saves, figures, build outputs and the folder for new projects. Failures are compared by
 * their whole message, because the wording and the path in it are part of what callers rely on.
 * Several tests also list the folder afterwards, to show that a save left no stray file behind.
 * Tests that depend on the home folder point `HOME` at a temporary one while they run.
 */
#include "project/project.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/checks.h"
#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

std::optional<std::string> main_file_of(const TempFolder& project) {
  return open_project(project.path()).root;
}

TEST(OpenProject, ListsWhatMattersInWalkOrder) {
  const TempFolder project;
  // "deep.bib" lies below eight folders, the deepest level that is walked, and "deeper.bib" below
  // nine. "Target" is listed because skipped names are compared with their case.
  for (const char* path :
       {"a.tex", "B.TEX", "ch/10.tex", "ch/2.ltx", "fig.PNG", "data.csv", ".git/x.tex",
        "target/x.tex", "Target/x.tex", "node_modules/x.tex", "d/2/3/4/5/6/7/8/deep.bib",
        "d/2/3/4/5/6/7/8/9/deeper.bib", "z\xFF.sty"}) {
    project.write(path);
  }
  project.link("alias.tex", "a.tex");
  // Leads back to the project itself, so a walk that entered it would list the same files again.
  project.link("loop", ".");
  project.link("gone.bib", "nothing.bib");
  std::vector<std::string> listed;
  for (const auto& [path, kind] : open_project(project.path()).files) {
    listed.push_back(fmt::format("{} {}", path, name_of(kind)));
  }
  // Names sort by their bytes: capitals come before small letters, and "10" before "2". The byte
  // that isn't UTF-8 shows as U+FFFD.
  EXPECT_THAT(listed,
              testing::ElementsAre("B.TEX tex", "Target/x.tex tex", "a.tex tex", "alias.tex tex",
                                   "ch/10.tex tex", "ch/2.ltx tex", "d/2/3/4/5/6/7/8/deep.bib bib",
                                   "fig.PNG image", "z\uFFFD.sty style"));
}

TEST(OpenProject, ListsTheFirst5000FilesAndStops) {
  const TempFolder project{{"b/c.tex", ""}, {"b/d.tex", ""}, {"e.tex", ""}};
  // With 4,999 files in "a", "b/c.tex" is the 5,000th. "b/d.tex" then shows that the loop within
  // "b" stops, and "e.tex" that the loop above it does too.
  for (int number = 0; number < 4999; ++number) project.write(fmt::format("a/{:04}.tex", number));
  const auto files = open_project(project.path()).files;
  ASSERT_EQ(files.size(), 5000);
  EXPECT_EQ(files[4998].path, "a/4998.tex");
  EXPECT_EQ(files.back().path, "b/c.tex");
}

TEST(OpenProjectDeathTest, FailsWithoutAPathWhenAFolderCantBeRead) {
  const TempFolder project{{"main.tex", ""}, {"part/locked/a.tex", ""}};
  // Lets the other user that the child process becomes walk the project as far as the locked
  // folder.
  chmod(project.path().c_str(), 0777);
  chmod((project / "part/locked").c_str(), 0);
  const auto list_as_nobody = [&] {
    // Root reads folders whatever their mode, so the child gives up its rights first. For an
    // ordinary user the call fails, which does no harm because the mode already holds for them.
    std::ignore = setuid(65534);
    const auto failure = failure_of([&] { list_project_files(project.path()); });
    // The child can report only through its exit status, so the comparison is made here and
    // becomes 0 or 1.
    _exit(failure == "Permission denied (os error 13)" ? 0 : 1);
  };
  EXPECT_EXIT(list_as_nobody(), testing::ExitedWithCode(0), "");
  // Makes the folder readable again once the child is done.
  chmod((project / "part/locked").c_str(), 0755);
}

TEST(OpenProject, PicksTheLikeliestMainFile) {
  const char* document = "  \\documentclass{article}\n";
  // The name "main" outweighs depth, depth outweighs length, and the shorter path wins among files
  // at the same depth. Each of these three lines puts one rule against the next.
  EXPECT_EQ(main_file_of({{"paper.tex", document}, {"ch/main.tex", document}}), "ch/main.tex");
  EXPECT_EQ(main_file_of({{"a/b.tex", document}, {"longer.tex", document}}), "longer.tex");
  EXPECT_EQ(main_file_of({{"abc.tex", document}, {"b.tex", document}}), "b.tex");
  // The byte-order mark must be dropped first, or the line wouldn't start with the class command.
  EXPECT_EQ(main_file_of({{"a.tex", "\uFEFF\\documentclass{book}"}}), "a.tex");
  EXPECT_EQ(main_file_of({{"a.tex", "% \\documentclass{book}"}}), std::nullopt);
  EXPECT_EQ(main_file_of({{"a.tex", std::string(200, '\n') + document}}), std::nullopt);
}

TEST(OpenProject, FollowsARootDirectiveToAListedFile) {
  const char* document = "\\documentclass{article}\n";
  // The directive wins over "main.tex", though "thesis.tex" declares no class itself. Its target
  // is read from within "ch", and the blank and carriage return at the end are trimmed.
  EXPECT_EQ(main_file_of({{"ch/one.tex", "\uFEFF% !TEX root = ../thesis.tex \r\n"},
                          {"main.tex", document},
                          {"thesis.tex", ""}}),
            "thesis.tex");
  // The directive comes first and names no listed file, so "main.tex" is passed over despite its
  // class line.
  EXPECT_EQ(main_file_of({{"main.tex", "%!TEX root=gone.tex\n\\documentclass{article}"},
                          {"other.tex", document}}),
            "other.tex");
  // Only the exact spelling is a directive; anything else leaves the file to its class line.
  for (const char* line : {"%!TEX root=main.tex", "  %  !TEX  root  =  main.tex  "}) {
    EXPECT_EQ(main_file_of({{"a.tex", line}, {"main.tex", ""}}), "main.tex") << line;
  }
  // "main.tex" is empty here, so "a.tex" can win only by its own class line, after the line above
  // it was not taken for a directive.
  for (const char* line : {"% !TeX root = main.tex", "%% !TEX root = main.tex"}) {
    EXPECT_EQ(main_file_of({{"a.tex", fmt::format("{}\n{}", line, document)}, {"main.tex", ""}}),
              "a.tex")
        << line;
  }
}

TEST(ProjectText, IsSavedAndReadByteForByte) {
  const TempFolder project;
  // Holds what a careless round trip would change: a byte-order mark, CRLF line endings and a
  // character of four bytes.
  const std::string text = "\uFEFFone\r\ntwo 😀\r\n";
  write_project_text(project.path(), "a.tex", text);
  EXPECT_EQ(project.read("a.tex"), text);
  EXPECT_EQ(read_project_text(project.path(), "a.tex"), text);
}

TEST(ProjectText, FailuresNameTheFileAsItWasGiven) {
  // The byte E9 is "é" in Latin-1, but on its own it isn't valid UTF-8.
  const TempFolder project{{"latin.tex", "caf\xE9"}, {"main.tex", ""}};
  project.folder("chapter.tex");
  const std::pair<std::string, std::string> reads[] = {
      {"./latin.tex", "./latin.tex: stream did not contain valid UTF-8"},
      {"gone.tex", "gone.tex: No such file or directory (os error 2)"},
      {"main.tex/a.tex", "main.tex/a.tex: Not a directory (os error 20)"},
      {"chapter.tex", "chapter.tex: Is a directory (os error 21)"},
  };
  for (const auto& [path, message] : reads) {
    EXPECT_EQ(failure_of([&] { read_project_text(project.path(), path); }), message);
  }
  EXPECT_EQ(failure_of([&] { write_project_text(project.path(), "gone/a.tex", ""); }),
            "gone/a.tex: No such file or directory (os error 2)");
  EXPECT_EQ(failure_of([&] { write_project_text(project.path(), "chapter.tex", ""); }),
            "chapter.tex: Is a directory (os error 21)");
  // The refused writes have left neither a new file nor a temporary one.
  EXPECT_THAT(project.files(), testing::ElementsAre("latin.tex", "main.tex"));
}

TEST(ProjectText, ASaveThroughALinkReachesItsTargetAndKeepsTheLink) {
  const TempFolder shared{{"refs.bib", "@book{old}"}, {"styles/thesis.sty", "old"}};
  const TempFolder project{{"chapters/one.tex", "one"}};
  project.link("refs.bib", shared / "refs.bib");
  // A chain of links, relative ones among them, ends at one file all the same.
  project.link("styles/thesis.sty", shared / "styles/thesis.sty");
  // Leads to a link that leads on to the shared folder, so the save must follow both steps and
  // leave both links in place.
  project.link("thesis.sty", "styles/thesis.sty");
  project.link("intro.tex", "chapters/one.tex");
  const std::pair<std::string, Path> saves[] = {
      {"refs.bib", shared / "refs.bib"},
      {"thesis.sty", shared / "styles/thesis.sty"},
      {"intro.tex", project / "chapters/one.tex"},
  };
  for (const auto& [path, target] : saves) {
    EXPECT_EQ(project_save_target(project.path(), path), target) << path;
    write_project_text(project.path(), path, "new " + path);
    EXPECT_TRUE(is_link(project / path)) << path;
    EXPECT_EQ(read_file(target), "new " + path);
  }
  // The save goes through a temporary name, and none of those may remain in either folder.
  EXPECT_THAT(shared.files(), testing::ElementsAre("refs.bib", "styles/thesis.sty"));
  EXPECT_THAT(project.files(), testing::ElementsAre("chapters/one.tex", "intro.tex", "refs.bib",
                                                    "styles/thesis.sty", "thesis.sty"));
}

TEST(ProjectText, ALinkToNothingIsRefusedAndNothingIsCreated) {
  const TempFolder home;
  // Makes the shared file lie in the home folder, so the message shortens its path to "~/".
  const ScopedVariable home_variable("HOME", home.path());
  const TempFolder project;
  project.link("refs.bib", home / "shared/refs.bib");
  EXPECT_EQ(failure_of([&] { write_project_text(project.path(), "refs.bib", "x"); }),
            "refs.bib: it is a link to ~/shared/refs.bib, which doesn't exist");
  // A write that went through the dangling link would have created the file here.
  EXPECT_TRUE(home.files().empty());
  EXPECT_THAT(project.files(), testing::ElementsAre("refs.bib"));
  // The ".." is applied before the path is compared with the home folder.
  EXPECT_EQ(shown_save_target(home / "a/../b.bib"), "~/b.bib");
  EXPECT_EQ(shown_save_target("/srv/refs.bib"), "/srv/refs.bib");
}

TEST(ProjectBytes, FiguresAreCheckedByNameAndSizeAlone) {
  // The content is no image on purpose, since only the name is judged. ".png" is a name that
  // starts with a dot and has no extension, and the extension of "a." is empty.
  const TempFolder project{
      {"figures/Plot.PNG", "not an image"}, {"b.Jpeg", ""}, {".png", "x"}, {"a.", "x"}};
  // Growing an empty file to the limit gives the largest size that is still accepted.
  std::filesystem::resize_file(project.write("exact.pdf"), 32 * 1024 * 1024);
  EXPECT_EQ(read_figure(project.path(), "figures/Plot.PNG"), "not an image");
  EXPECT_EQ(read_figure(project.path(), "./b.Jpeg"), "");
  EXPECT_EQ(read_figure(project.path(), "exact.pdf").size(), 32 * 1024 * 1024);
  const std::pair<std::string, std::string> refusals[] = {
      {".png", ".png: not a PNG, JPEG or PDF file"},
      {"a.", "a.: not a PNG, JPEG or PDF file"},
      {"gone.png", "gone.png: No such file or directory (os error 2)"},
      {"figures", "figures: not a PNG, JPEG or PDF file"},
      {"/etc/x.png", "expected a path relative to the project"},
  };
  for (const auto& [path, refusal] : refusals) {
    EXPECT_EQ(failure_of([&] { read_figure(project.path(), path); }), refusal) << path;
  }
}

TEST(ProjectBytes, BuildOutputsComeFromTheBuildFolderOnly) {
  const TempFolder project{{"main.tex", ""}};
  // There is a "main.tex" but no build folder yet, so the lookup fails as for any missing file.
  EXPECT_EQ(failure_of([&] { read_build_output(project.path(), "main.pdf"); }),
            "main.pdf: No such file or directory (os error 2)");
  project.write(".orvu/build/sub/main.synctex.gz", "sync");
  EXPECT_EQ(read_build_output(project.path(), "sub//main.synctex.gz"), "sync");
  // From ".orvu/build" this would reach the project's own "main.tex", but the build folder is the
  // limit for "..".
  EXPECT_EQ(failure_of([&] { read_build_output(project.path(), "../../main.tex"); }),
            "the path points outside the project");
}

TEST(ProjectBytes, OnlyFiguresAndBuildOutputsAreHandedOut) {
  const TempFolder project{{"a.JPG", "jpeg"}, {"a.svg", ""}, {".orvu/build/a.pdf", "%PDF"}};
  // One byte over the limit, the counterpart of the exact size accepted in the test above.
  std::filesystem::resize_file(project.write("big.pdf"), 32 * 1024 * 1024 + 1);
  EXPECT_EQ(read_figure(project.path(), "a.JPG"), "jpeg");
  // An SVG file is listed as an image of the project, yet it isn't among the types that can be
  // read as a figure.
  EXPECT_EQ(failure_of([&] { read_figure(project.path(), "a.svg"); }),
            "a.svg: not a PNG, JPEG or PDF file");
  EXPECT_EQ(failure_of([&] { read_figure(project.path(), "big.pdf"); }),
            "big.pdf: the file is too large to preview");
  EXPECT_EQ(read_build_output(project.path(), "a.pdf"), "%PDF");
  EXPECT_EQ(failure_of([&] { read_build_output(project.path(), "../../a.svg"); }),
            "the path points outside the project");
}

TEST(ProjectsFolder, FallsBackFromTheOverrideToDocumentsToHome) {
  const TempFolder home{{".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"}};
  const ScopedVariable home_variable("HOME", home.path());
  // Unset, so that the settings are looked up in ".config" below the temporary home folder.
  const ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
  const ScopedVariable chosen("ORVU_DOCUMENTS_DIR", home / "chosen");
  // Neither the override's folder nor "Dokumente" exists yet. Creating them one by one, the least
  // preferred first, moves the answer up a step each time.
  EXPECT_EQ(default_projects_folder(), home.path());
  home.folder("Dokumente");
  EXPECT_EQ(default_projects_folder(), home / "Dokumente");
  home.folder("chosen");
  EXPECT_EQ(default_projects_folder(), home / "chosen");
}

}  // namespace
}  // namespace orvu

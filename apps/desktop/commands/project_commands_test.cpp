/*
 * Calls the project commands by name, as the interface does, on temporary folders. The tests cover
 * opening a project, reading and saving text, saving through links and choosing the documents
 * folder. One of them starts a real watch, to see that a save isn't reported back as an outside
 * change.
 */
#include "commands/project_commands.h"

#include "commands/testing/command_test.h"
#include "testing/checks.h"
#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"
#include "watch/testing/change_lines.h"

namespace orvu {
namespace {

class ProjectCommands : public CommandTest {
 protected:
  ProjectCommands() { add_project_commands(commands, watch); }

  Json open(const Path& path) { return call("open_project", {{"path", path.native()}}); }

  ProjectWatch watch;
};

TEST_F(ProjectCommands, OpeningAnswersTheFolderItsFilesAndItsMainFile) {
  // The files are created out of order, and the answer is expected to list them sorted by path.
  const TempFolder project{
      {"ch/one.tex", "\\section{One}"}, {"paper.tex", "\\documentclass{article}"}, {"fig.png", ""}};
  const std::string dir = project.path().native();
  const Json info = open(project.path());
  EXPECT_EQ(dump_json(info),
            dump_json(Json{{"dir", dir},
                           {"name", project.path().filename().native()},
                           {"files", Json::array({{{"path", "ch/one.tex"}, {"kind", "tex"}},
                                                  {{"path", "fig.png"}, {"kind", "image"}},
                                                  {{"path", "paper.tex"}, {"kind", "tex"}}})},
                           {"root", "paper.tex"}}));
  // A trailing slash, a detour through `ch` and a doubled slash all name the same folder, and
  // `dir` must come back in the one plain spelling.
  for (const std::string& spelling : {dir + "/", dir + "/./ch/..", dir + "//."}) {
    EXPECT_EQ(open(spelling), info) << spelling;
  }
}

TEST_F(ProjectCommands, AFolderWithoutAMainFileHasANullRoot) {
  const TempFolder empty;
  EXPECT_EQ(dump_json(open(empty.path())),
            dump_json(Json{{"dir", empty.path().native()},
                           {"name", empty.path().filename().native()},
                           {"files", Json::array()},
                           {"root", nullptr}}));
  // The only \documentclass stands behind a "%", where LaTeX ignores it, so the file can't be the
  // main one.
  const TempFolder notes{{"notes.tex", "% a \\documentclass{book} in a comment\n"}};
  EXPECT_EQ(open(notes.path())["root"], nullptr);
}

TEST_F(ProjectCommands, OnlyAFolderOpens) {
  const TempFolder project{{"main.tex", ""}};
  EXPECT_EQ(failure("open_project", {{"path", (project / "main.tex").native()}}),
            fmt::format("{} isn't a folder.", project / "main.tex"));
  EXPECT_EQ(failure("open_project", {{"path", (project / "gone").native()}}),
            fmt::format("{}: No such file or directory (os error 2)", project / "gone"));
}

TEST_F(ProjectCommands, TextIsSavedInPlaceWithoutATemporaryFileLeft) {
  const TempFolder project{{".orvu/shadow/main.tex", "old"}};
  // What an interrupted save would leave behind. The next save of intro.tex has to cope with it
  // and leave only intro.tex in the folder.
  project.write("ch/.intro.tex.saving", "stale");
  const auto write = [&](const std::string& path, const std::string& contents) {
    return call("write_text",
                {{"project", project.path().native()}, {"path", path}, {"contents", contents}});
  };
  const auto read = [&](const std::string& path) {
    return call("read_text", {{"project", project.path().native()}, {"path", path}});
  };
  EXPECT_EQ(write("ch/intro.tex", "new"), nullptr);
  // An empty text is a valid save that empties the file, and not a missing argument.
  EXPECT_EQ(write(".orvu/shadow/main.tex", ""), nullptr);
  // These dots stay inside the project and are allowed, while "../x.tex" below leads out of it and
  // is refused.
  EXPECT_EQ(read("ch/../ch/intro.tex"), "new");
  EXPECT_EQ(read(".orvu/shadow/main.tex"), "");
  EXPECT_THAT(project.files("ch"), testing::ElementsAre("intro.tex"));
  EXPECT_EQ(failure("read_text", {{"project", project.path().native()}, {"path", "../x.tex"}}),
            "the path points outside the project");
  EXPECT_EQ(
      failure("write_text",
              {{"project", project.path().native()}, {"path", "/etc/x.tex"}, {"contents", ""}}),
      "expected a path relative to the project");
}

TEST_F(ProjectCommands, ASaveThroughALinkOutOfTheProjectSaysWhereItWent) {
  const TempFolder home{{"shared/refs.bib", "old"}};
  // The answer shortens the home folder to "~", so HOME has to be the folder that holds the link's
  // target.
  const ScopedVariable home_variable("HOME", home.path());
  const TempFolder project{{"ch/one.tex", ""}};
  project.link("refs.bib", home / "shared/refs.bib");
  // This link stays inside the project, so a save through it answers null, just like a save to the
  // file itself.
  project.link("one.tex", "ch/one.tex");
  const auto write = [&](const std::string& path) {
    return call("write_text",
                {{"project", project.path().native()}, {"path", path}, {"contents", "new"}});
  };
  EXPECT_EQ(write("refs.bib"), "~/shared/refs.bib");
  EXPECT_EQ(home.read("shared/refs.bib"), "new");
  EXPECT_EQ(write("one.tex"), nullptr);
  EXPECT_EQ(write("ch/one.tex"), nullptr);
}

TEST_F(ProjectCommands, ASaveThroughALinkIsNoOutsideChangeOfTheLinkOrItsTarget) {
  const TempFolder project{{"ch/one.tex", "one"}, {"main.tex", "main"}};
  project.link("one.tex", "ch/one.tex");
  // The watch's callback can run while the polling below looks at `lines`, so both take the mutex.
  std::mutex mutex;
  std::vector<std::string> lines;
  watch.start(project.path(), [&](const ProjectChanged& changed) {
    const std::lock_guard lock(mutex);
    std::ranges::copy(change_lines(changed.changes), std::back_inserter(lines));
  });
  const auto write = [&](const std::string& path, const std::string& contents) {
    call("write_text",
         {{"project", project.path().native()}, {"path", path}, {"contents", contents}});
  };
  write("one.tex", "through the link");
  // A report that should not come can't be waited for. This second write makes a new file, which
  // is reported even though Orvu wrote it; once its line is there, a line for the first write
  // would have been expected too.
  write("marker.tex", "");
  ASSERT_TRUE(eventually([&] {
    const std::lock_guard lock(mutex);
    return std::ranges::find(lines, "created marker.tex") != lines.end();
  }));
  // Neither one.tex nor ch/one.tex may appear, since `write_text` told the watch about both paths.
  EXPECT_THAT(lines, testing::ElementsAre("created marker.tex"));
  EXPECT_EQ(project.read("ch/one.tex"), "through the link");
  // The callback refers to `lines` and `mutex`, so the watch has to stop before they go out of
  // scope.
  watch.stop(project.path());
}

TEST_F(ProjectCommands, TheDocumentsFolderIsTheOverrideAsWritten) {
  const TempFolder home;
  const ScopedVariable home_variable("HOME", home.path());
  // Nothing is ever written to this folder, so the settings of the user who runs the test can't
  // decide where the documents are.
  const ScopedVariable config("XDG_CONFIG_HOME", home / "config");
  // The odd ending shows that the override is answered as written and isn't tidied up.
  const std::string chosen = home.folder("chosen").native() + "/./";
  const ScopedVariable override_variable("ORVU_DOCUMENTS_DIR", chosen);
  EXPECT_EQ(call("documents_dir"), chosen);
  // An empty value, a folder that doesn't exist and a plain file are all passed over, and the home
  // folder is answered instead.
  const std::string unusable_values[] = {"", (home / "gone").native(),
                                         home.write("a.txt").native()};
  for (const std::string& unusable : unusable_values) {
    const ScopedVariable override_variable("ORVU_DOCUMENTS_DIR", unusable);
    EXPECT_EQ(call("documents_dir"), home.path().native()) << unusable;
  }
  // The byte E9 is "é" in Latin-1 but not valid UTF-8 here. The folder exists and can be chosen,
  // yet its path can't be put into JSON.
  const ScopedVariable latin("ORVU_DOCUMENTS_DIR", home.folder("caf\xE9").native());
  EXPECT_EQ(failure("documents_dir"), "JSON error: path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace orvu

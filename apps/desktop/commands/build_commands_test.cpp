/*
 * Drives the compile and clean commands through real LaTeX builds of a small paper in a temporary
 * folder. The fixture writes the paper and registers the commands; the tests then look at the
 * answers, the emitted events and the folders left on disk. A working TeX installation is needed
 * for the builds to succeed.
 */
#include "commands/build_commands.h"

#include "commands/testing/command_test.h"
#include "platform/files.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;

// Two entries, so that a test can cite a second one later and thereby change the bibliography.
constexpr const char* books =
    "@book{a, author={Ada Lovelace}, title={Notes}, publisher={P}, year=1843}\n"
    "@book{b, author={Mary Somerville}, title={Heavens}, publisher={P}, year=1831}\n";

// Doubled braces stand for single ones in the format string, so the keys "a,b" give `\cite{a,b}`.
std::string citing(std::string_view keys) {
  return fmt::format(
      "\\documentclass{{article}}\\begin{{document}}\\cite{{{}}}\\bibliographystyle{{plain}}"
      "\\bibliography{{refs}}\\end{{document}}\n",
      keys);
}

class BuildCommands : public CommandTest {
 protected:
  BuildCommands() {
    add_build_commands(commands, slot, tex, events);
    home.write("paper/refs.bib", books);
    home.write("paper/main.tex", citing("a"));
  }

  // The defaults describe a plain build of the saved main file, without overlays.
  static Json request(const std::string& project, std::string root = "main.tex",
                      Json overlays = Json::array()) {
    return {{"project", project}, {"root", root}, {"engine", "pdflatex"}, {"overlays", overlays}};
  }

  // Declared first and so destroyed last, after the compiler slot that worked inside it.
  TempFolder home;
  TexLocator tex;
  CompilerSlot slot;
};

TEST_F(BuildCommands, TheOutcomeCountsBuildsAndPhasesNameTheProjectAsSent) {
  // The page matches phases against the path it sent, which need not be canonical.
  const std::string sent = (home / "paper").native() + "/./";
  // A null `refresh` is accepted and counts as false, just like leaving the key out in the second
  // call below.
  const Json first = call("compile", {{"request", request(sent)}, {"refresh", nullptr}});
  std::vector<std::string> keys;
  for (const auto& [key, value] : first.items()) keys.push_back(key);
  // The order counts as well as the names, because `ElementsAre` compares position by position.
  EXPECT_THAT(keys, ElementsAre("status", "build", "durationMs", "log", "console", "job",
                                "shadowDir", "buildDir", "pdf", "synctex", "preambleCached",
                                "backend", "aliases", "warm"));
  EXPECT_EQ(first["status"], "success");
  EXPECT_EQ(first["build"], 1);
  EXPECT_EQ(first["pdf"], "main.preview.pdf");
  EXPECT_EQ(first["buildDir"], (home / "paper/.orvu/build").native());
  EXPECT_EQ(first["backend"], "latexmk");
  // The first build announces no phase, so the single event checked at the end belongs to the
  // second one.
  EXPECT_TRUE(events.named("compile://phase").empty());

  // A list of one overlay, whose `main.tex` cites b as well, unlike the file that the fixture
  // wrote.
  const Json overlay = {{{"path", "main.tex"}, {"contents", citing("a,b")}}};
  const Json second = call("compile", {{"request", request(sent, "main.tex", overlay)}});
  EXPECT_EQ(second["status"], "success");
  EXPECT_EQ(second["build"], 2);
  // The event carries the path with its trailing `/./`, not the resolved one used for the build.
  EXPECT_THAT(events.named("compile://phase"),
              ElementsAre(Json{{"project", sent}, {"phase", "references"}}));
}

TEST_F(BuildCommands, BadRequestsAreRefusedWithoutTouchingTheProject) {
  const Path file = home.write("notes.txt", "x");
  const std::string lost = home / "lost";
  const struct {
    Json request;
    std::string message;
  } cases[] = {
      {request(file), fmt::format("{} isn't a folder.", file)},
      {request(lost), lost + ": No such file or directory (os error 2)"},
      {request(home / "paper", "../notes.tex"), "the path points outside the project"},
  };
  for (const auto& [arguments, message] : cases) {
    EXPECT_EQ(failure("compile", {{"request", arguments}}), message);
  }
  // Only the last case names the real paper, so it is the one that could have left a folder here.
  EXPECT_FALSE(home.has("paper/.orvu"));
}

TEST_F(BuildCommands, CleaningAnswersTheBytesFreed) {
  const std::string project = home / "paper";
  // Nothing has been built yet, so there is nothing to free, and that isn't an error.
  EXPECT_EQ(call("clean_build", {{"project", project}}), 0);
  call("compile", {{"request", request(project)}});
  EXPECT_GT(call("clean_build", {{"project", project}}), 0);
  EXPECT_FALSE(home.has("paper/.orvu/build") || home.has("paper/.orvu/shadow"));
  // The build and shadow folders go, but the folder around them stays.
  EXPECT_TRUE(is_folder(home / "paper/.orvu"));
  EXPECT_EQ(failure("clean_build", {{"project", home / "notes"}}),
            (home / "notes").native() + ": No such file or directory (os error 2)");
}

}  // namespace
}  // namespace orvu

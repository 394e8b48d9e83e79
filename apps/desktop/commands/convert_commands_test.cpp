/*
 * Runs the conversion commands against temporary cache, data and project folders. Some tests do
 * real conversions, while others put a script in Pandoc's place that never finishes by itself, to
 * see what an interruption leaves behind. Throughout, they check that work folders disappear when
 * they should and that files outside them stay untouched.
 */
#include "commands/convert_commands.h"

#include <future>

#include "commands/testing/command_test.h"
#include "pandoc/lookup.h"
#include "testing/checks.h"
#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class ConvertCommands : public CommandTest {
 protected:
  ConvertCommands() { add_convert_commands(commands, converter); }

  // Sends the bytes raw with the name percent-encoded in a header, as the command expects, and
  // returns the path of the staged copy.
  Path stage(std::string_view name, std::string bytes = "") {
    const Call request{
        "convert_stage", std::move(bytes), true, {{"x-orvu-name", percent_encode(name)}}};
    return decode_json<Path>(parse_json(answer(request).body));
  }

  Json creation(const Json& staging, const std::string& name) {
    return {{"staging", staging}, {"parent", projects.path()}, {"name", name}, {"main", "Text"}};
  }

  // `home` must stay above the two variables, whose values are built from it.
  TempFolder home;
  TempFolder projects;
  const ScopedVariable cache{"XDG_CACHE_HOME", home / "cache"};
  const ScopedVariable data{"XDG_DATA_HOME", home / "data"};
  Converter converter;
};

TEST_F(ConvertCommands, StagesEachFileInAFolderOfItsOwnUnderAHarmlessName) {
  // Only the part after the last slash or backslash counts, and characters such as ":" and "?"
  // become "-". Dots and spaces at the ends are dropped, so ".. notes. ." gives "notes"; when
  // nothing is left, the name is "document".
  const std::pair<const char*, const char*> names[] = {
      {"résumé final.md", "résumé final.md"},
      {"C:\\Users\\me\\Paper:one?.docx", "Paper-one-.docx"},
      {"../.. notes. .", "notes"},
      {"..", "document"},
      {"", "document"},
      {"?", "-"},
  };
  for (const auto& [given, cleaned] : names) {
    const Path file = stage(given, "bytes");
    EXPECT_EQ(file.filename(), cleaned);
    EXPECT_EQ(file.parent_path().parent_path(), convert_dir());
    EXPECT_EQ(read_file(file), "bytes");
  }
  // Two of the names end up as "document", so equal counts show that neither file shares a folder
  // with the other.
  EXPECT_EQ(list_folder(convert_dir()).size(), std::size(names));
}

TEST_F(ConvertCommands, AnImportBecomesAProjectOnceItsNameIsFree) {
  home.write("plot.png", "picture");
  home.write("mine.bib", "@book{a}");
  const Path input = home.write("a.md", "---\nbibliography: mine.bib\n---\n![](plot.png)");
  const Json result = call("convert_import", {{"input", input}});
  EXPECT_EQ(result["source"], "markdown");

  // The refusal must leave the staging folder intact, because the same folder is used again for
  // "Free".
  projects.folder("Taken");
  EXPECT_THAT(json_text(failure("convert_import_create", creation(result["staging"], "Taken"))),
              HasSubstr("already exists"));
  EXPECT_EQ(call("convert_import_create", creation(result["staging"], "Free")),
            (projects / "Free").string());
  EXPECT_THAT(projects.files(),
              ElementsAre("Free/figures/plot.png", "Free/main.tex", "Free/refs.bib"));
  EXPECT_EQ(projects.read("Free/main.tex"), "Text");
  // The successful creation used up the staging folder, so a second project can't be made from it.
  EXPECT_EQ(failure("convert_import_create", creation(result["staging"], "Again")),
            "Orvu's working copy of the import is gone. Start the import again.");
}

TEST_F(ConvertCommands, TouchesNothingButItsOwnWorkFolders) {
  const Path staged = stage("a.md");
  // This folder's path begins with the whole text of `convert_dir()` and has "ed" added, so
  // comparing the paths as mere text would wrongly accept it.
  const Path precious = home.write(convert_dir().concat("ed") / "precious");
  // The link lies inside the work area but leads out of it.
  const Path link = home.link(convert_dir() / "link", precious.parent_path());
  for (const Path& folder : {convert_dir(), precious.parent_path(), link}) {
    EXPECT_EQ(failure("convert_import_create", creation(folder, "New")),
              "Orvu only works with its own copies here.");
    // Unlike the creation, discarding a foreign folder is no failure; it just does nothing.
    call("convert_discard", {{"staging", folder}});
  }
  // This names the staged file, not its folder, and so removes nothing either.
  call("convert_discard", {{"staging", staged}});
  EXPECT_TRUE(is_file(precious) && is_file(staged));

  call("convert_discard", {{"staging", staged.parent_path()}});
  EXPECT_FALSE(entry_exists(staged.parent_path()));
}

TEST_F(ConvertCommands, CancellingOrStartingAnotherEndsPandocAndLeavesNoFolder) {
  // The rename makes `started` appear only once the process number is written in full. `exec`
  // keeps that number for the `sleep`, so it still names the process that must end.
  home.write_script(pandoc_tools_dir() / "3.12.1/pandoc",
                    "echo $$ > id; mv id started; exec sleep 600");
  const Json input{{"input", home.write("a.md")}};
  // The second way starts a new conversion, which ends the one before it.
  const std::function<void()> interruptions[] = {[&] { call("convert_cancel"); },
                                                 [&] { converter.begin_conversion(); }};
  for (const auto& interrupt : interruptions) {
    auto running = std::async(std::launch::async, [&] { return failure("convert_import", input); });
    EXPECT_TRUE(eventually([&] { return home.has("started"); }));
    interrupt();
    EXPECT_EQ(running.get(), "The conversion was cancelled.");
    EXPECT_FALSE(is_running(std::stoi(home.read("started"))));
    EXPECT_TRUE(list_folder(convert_dir()).empty());
    // Otherwise the next round would find the old file and interrupt before its own process had
    // started.
    remove_file(home / "started");
  }
}

TEST_F(ConvertCommands, ExportsWithOnlyItsOwnPicturesAndLeavesNoWorkFolder) {
  projects.write("paper/main.tex",
                 "\\documentclass{article}\\begin{document}\\title{T}Text\\end{document}");
  const Json project = projects / "paper";
  EXPECT_EQ(call("convert_inspect", {{"project", project}, {"root", "main.tex"}})["figures"], 0);

  const Path output = projects / "out.html";
  const auto exporting = [&](const Json& rasters) {
    return Json{{"project", project},
                {"root", "main.tex"},
                {"output", output},
                {"options", {{"format", "html"}, {"rasters", rasters}}}};
  };
  const Path staged = stage("a.png");
  // The picture exists but lies in the projects folder, not in a staging folder, so the export
  // must fail before it writes anything.
  EXPECT_EQ(failure("convert_export", exporting({{"a.pdf", projects.write("elsewhere.png")}})),
            "Orvu only works with its own copies here.");
  EXPECT_FALSE(entry_exists(output));

  const Json result = call("convert_export", exporting({{"a.pdf", staged}}));
  EXPECT_EQ(result["output"], output.string());
  EXPECT_THAT(read_file(output), HasSubstr("Text"));
  // The staged picture's folder is still here, so the test looks for leftover export folders
  // instead of an empty directory.
  for (const FolderEntry& entry : list_folder(convert_dir())) {
    EXPECT_THAT(entry.name, Not(testing::StartsWith("export-")));
  }
}

TEST_F(ConvertCommands, ACancelledExportLeavesNoPandocAndNoWorkFolder) {
  // The script changes to `home` first, so that `started` appears where the test looks for it,
  // whatever folder the export runs Pandoc in.
  home.write_script(
      pandoc_tools_dir() / "3.12.1/pandoc",
      fmt::format("cd {}; echo $$ > id; mv id started; exec sleep 600", home.path().string()));
  projects.write("paper/main.tex", "Text");
  const Json exporting{{"project", projects / "paper"},
                       {"root", "main.tex"},
                       {"output", projects / "out.docx"},
                       {"options", {{"format", "docx"}}}};
  auto running =
      std::async(std::launch::async, [&] { return failure("convert_export", exporting); });
  EXPECT_TRUE(eventually([&] { return home.has("started"); }));
  call("convert_cancel");
  EXPECT_EQ(running.get(), "The conversion was cancelled.");
  EXPECT_FALSE(is_running(std::stoi(home.read("started"))));
  EXPECT_FALSE(entry_exists(projects / "out.docx"));
  EXPECT_TRUE(!entry_exists(convert_dir()) || list_folder(convert_dir()).empty());
}

TEST_F(ConvertCommands, AsksForPandocWhenThereIsNone) {
  // With `PATH` reduced to a folder without programs and a fresh data folder, there is no Pandoc
  // to find.
  const ScopedVariable path("PATH", home.path());
  EXPECT_EQ(failure("convert_import", {{"input", home.write("a.md")}}),
            "pandoc-missing:Converting documents needs Pandoc, which isn't installed yet.");
  // The lookup fails before any work folder is requested, so not even the directory for them is
  // created.
  EXPECT_FALSE(entry_exists(convert_dir()));
}

}  // namespace
}  // namespace orvu

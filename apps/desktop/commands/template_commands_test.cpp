/*
 * Runs the template commands against a temporary home folder, checking both the JSON answers and
 * the files left on disk. One test follows a template from saving through renaming to removal, and
 * the other checks that refused requests create no project folder.
 */
#include "commands/template_commands.h"

#include "commands/testing/command_test.h"
#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::StartsWith;

// The folder is declared first because both variables are built from its path, and it is destroyed
// last because members go in reverse order.
class TemplateCommands : public CommandTest {
 protected:
  TemplateCommands() { add_template_commands(commands); }

  TempFolder home{{"paper/main.tex", "\\documentclass{article}\n"}};
  const ScopedVariable data{"XDG_DATA_HOME", (home / "data").string()};
  // The search path names just a folder in which the tests put nothing, so a Pandoc on the
  // machine's usual path isn't found and the missing case can be tested anywhere.
  const ScopedVariable path{"PATH", (home / "bin").string()};
};

TEST_F(TemplateCommands, KeepAndListTemplatesAsRecords) {
  EXPECT_EQ(call("templates_list"), Json::array());
  // The spaces around the name test trimming: " Paper " must come back as "Paper". The class name
  // isn't passed in but read from the project's main.tex.
  const Json saved = call("templates_save_project",
                          {{"project", home / "paper"}, {"name", " Paper "}, {"description", ""}});
  EXPECT_EQ(saved["name"], "Paper");
  EXPECT_EQ(saved["className"], "article");
  EXPECT_EQ(saved["files"], Json::array({"main.tex"}));
  EXPECT_TRUE(home.has(fmt::format("data/app.orvu.Orvu/templates/{}/files/main.tex",
                                   saved["id"].get<std::string>())));

  const Json renamed =
      call("templates_rename", {{"id", saved["id"]}, {"name", "Renamed"}, {"description", "Said"}});
  // The list must equal the record that the rename returned, which also shows that renaming added
  // no second template.
  EXPECT_EQ(call("templates_list"), Json::array({renamed}));
  // The handler returns nothing, which reaches the page as null. Removing the same id again must
  // fail, since the template is gone.
  EXPECT_EQ(call("templates_remove", {{"id", saved["id"]}}), nullptr);
  EXPECT_EQ(failure("templates_remove", {{"id", saved["id"]}}),
            "This template no longer exists. Reopen the template list.");
}

TEST_F(TemplateCommands, AskForPandocBeforeMakingAnything) {
  home.write("t.latex", "\\documentclass{article}\n$body$\n");
  const Json imported = call("templates_import_pandoc", {{"path", home / "t.latex"}});
  EXPECT_EQ(imported["kind"], "pandoc");
  const Json request = {{"id", imported["id"]},
                        {"parent", home.path()},
                        {"name", "New"},
                        {"meta", Json::object()},
                        {"files", Json::array()}};
  EXPECT_EQ(failure("templates_create_project", request),
            "pandoc-missing:Pandoc templates need Pandoc, which isn't installed yet. Download "
            "Pandoc and try again.");
  // The request must fail before the project folder is made, or repeating it after the download
  // would meet a leftover "New".
  EXPECT_FALSE(home.has("New"));
  EXPECT_THAT(failure("templates_create_project_from_archive",
                      {{"archive", home / "t.latex"}, {"parent", home.path()}, {"name", "New"}})
                  .get<std::string>(),
              StartsWith("t.latex isn't a .zip"));
  EXPECT_FALSE(home.has("New"));
}

}  // namespace
}  // namespace orvu

/*
 * Checks how read_recorder_inputs turns a TeX recorder file into package paths, by writing
 * handmade .fls text where BuildPaths looks for the job's record and comparing the answer as an
 * unordered set, so no TeX run is needed.
 */
#include "submission/sources.h"

#include <gmock/gmock.h>

#include "project/paths.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::UnorderedElementsAre;

TEST(RecorderInputs, TakesTheProjectFilesThatTeXRead) {
  const TempFolder project;
  const BuildPaths paths(project.path(), "paper/main.tex");
  const std::string top = project.path().native();
  // The copy under .orvu/shadow counts as the source it mirrors, paper/main.tex, while .orvu/build
  // and .orvu-notes.tex drop out. .github stays, so .git is matched as a whole name, and NOTES.AUX
  // stays where the lower-case old.bbl goes.
  const std::string record = fmt::format(
      "PWD {0}/paper\n"
      "INPUT ./figs//plot one.pdf\n"
      "INPUT ../shared/macros.tex\r\n"
      "INPUT chapter.tex\n"
      "INPUT {0}/.orvu/shadow/paper/main.tex\n"
      "INPUT /usr/share/texmf/tex/latex/base/article.cls\n"
      "INPUT ../../outside.tex\n"
      "INPUT {0}/.orvu/build/main.aux\n"
      "INPUT {0}/.orvu-notes.tex\n"
      "INPUT {0}/.git/HEAD\n"
      "INPUT {0}/.github/logo.pdf\n"
      "INPUT {0}/paper/old.bbl\n"
      "INPUT {0}/paper/NOTES.AUX\n"
      "INPUT {0}\n"
      "OUTPUT {0}/paper/written.tex\n",
      top);
  project.write(paths.job_file(".fls").lexically_relative(project.path()), record);

  EXPECT_THAT(
      read_recorder_inputs(paths),
      UnorderedElementsAre("paper/figs/plot one.pdf", "shared/macros.tex", "paper/chapter.tex",
                           "paper/main.tex", ".github/logo.pdf", "paper/NOTES.AUX"));
}

TEST(RecorderInputs, ResolvesRelativeNamesWhereTeXRan) {
  const TempFolder project;
  const BuildPaths paths(project.path(), "main.tex");
  const std::string record =
      fmt::format("PWD {}/elsewhere\nINPUT ./a.tex\n", project.path().native());
  project.write(paths.job_file(".fls").lexically_relative(project.path()), record);
  EXPECT_THAT(read_recorder_inputs(paths), UnorderedElementsAre("elsewhere/a.tex"));

  // With no PWD line, ./b.tex is taken from the main file's folder, here the project's top.
  project.write(paths.job_file(".fls").lexically_relative(project.path()), "INPUT ./b.tex\n");
  EXPECT_THAT(read_recorder_inputs(paths), UnorderedElementsAre("b.tex"));
}

TEST(RecorderInputs, PassesOverTheCommandsThatTeXReadFrom) {
  const TempFolder project{{"my notes.tex", ""}};
  const BuildPaths paths(project.path(), "main.tex");
  // Both names hold blanks, so a blank alone can't tell a command from a file.
  const std::string record = "INPUT kpsewhich -var-value=max_print_line\nINPUT my notes.tex\n";
  project.write(paths.job_file(".fls").lexically_relative(project.path()), record);
  EXPECT_THAT(read_recorder_inputs(paths), UnorderedElementsAre("my notes.tex"));
}

}  // namespace
}  // namespace orvu

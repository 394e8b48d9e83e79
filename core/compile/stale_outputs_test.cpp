#include "compile/stale_outputs.h"

#include <gmock/gmock.h>

#include "compile/build_paths.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

// makeindex leaves a copy of the entries it read beside what it made of them, and a build that sees
// the same entries again makes no index. A halted or cancelled run that got as far as makeindex
// must not leave that copy beside the index of an earlier build, or a new entry never shows.
TEST(StaleOutputs, AHaltedRunPutsBackTheToolsNotesWithWhatTheyWereMadeFrom) {
  const TempFolder project{{"main.tex", "\\documentclass{article}"}};
  const BuildPaths paths(project.path(), "main.tex");
  const struct {
    const char* input;
    const char* output;
  } tools[] = {{"main.idx", "main.ind"}, {"main.nlo", "main.nls"}};
  const auto build_file = [&](const std::string& name) { return ".orvu/build/" + name; };
  for (const auto& [input, output] : tools) {
    project.write(build_file(input), "alpha");
    project.write(build_file(output), "made of alpha");
    project.write(build_file(std::string(input) + ".built"), "alpha");
  }
  project.write(build_file("main.aux"), "\\relax");
  trust_intermediates(paths);

  for (const auto& [input, output] : tools) {
    project.write(build_file(input), "alpha beta");
    project.write(build_file(output), "made of alpha beta");
    project.write(build_file(std::string(input) + ".built"), "alpha beta");
  }
  restore_trusted_intermediates(paths);
  for (const auto& [input, output] : tools) {
    EXPECT_EQ(project.read(build_file(output)), "made of alpha") << output;
    EXPECT_EQ(project.read(build_file(std::string(input) + ".built")), "alpha") << input;
  }
}

TEST(StaleOutputs, AHaltedRunLeavesNoNoteThatTheLastCompletedBuildDidntHave) {
  const TempFolder project{{"main.tex", "\\documentclass{article}"}};
  const BuildPaths paths(project.path(), "main.tex");
  project.write(".orvu/build/main.aux", "\\relax");
  trust_intermediates(paths);

  project.write(".orvu/build/main.idx", "alpha");
  project.write(".orvu/build/main.ind", "made of alpha");
  project.write(".orvu/build/main.idx.built", "alpha");
  restore_trusted_intermediates(paths);
  EXPECT_FALSE(project.has(".orvu/build/main.idx.built"));
  EXPECT_FALSE(project.has(".orvu/build/main.ind"));
}

}  // namespace
}  // namespace orvu

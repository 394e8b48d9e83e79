/*
 * Runs `read_command_line` over a table of argument lists and compares both paths it finds, with
 * an empty string standing for none.
 */
#include "commands/command_line.h"

#include <gmock/gmock.h>

#include "testing/temp_folder.h"

namespace orvu {
namespace {

TEST(CommandLine, FindsTheProjectAndTheBenchmarkPdf) {
  const TempFolder temp{{"paper/main.tex", ""}, {"big.pdf", ""}};
  const std::string paper = temp / "paper", pdf = temp / "big.pdf";
  const std::string link = temp.link("shortcut", paper);
  // A relative "." must come back as this absolute path.
  const std::string here = std::filesystem::current_path();
  // An empty argument is no option, so in {"", paper} it becomes the candidate and hides the
  // folder behind it. The link must come back as the folder it leads to.
  const struct {
    std::vector<std::string> arguments;
    std::string project, benchmark;
  } cases[] = {
      {{}, "", ""},
      {{"-x", link}, paper, ""},
      {{paper + "/main.tex", paper}, "", ""},
      {{"", paper}, "", ""},
      {{"--automation", "."}, here, ""},
      {{"--benchmark", pdf}, "", pdf},
      {{paper, "--benchmark", pdf}, paper, pdf},
      {{paper, "--benchmark"}, paper, ""},
      {{"--benchmark", pdf + ".missing"}, "", ""},
      {{"--Benchmark", pdf}, "", ""},
  };
  for (const auto& [arguments, project, benchmark] : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const CommandLine line = read_command_line(arguments);
    EXPECT_EQ(line.startup_project.value_or(""), project);
    EXPECT_EQ(line.benchmark_pdf.value_or(""), benchmark);
  }
}

}  // namespace
}  // namespace orvu

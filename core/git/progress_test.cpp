/*
 * Checks which lines count as progress, and which reports get through when time is passed in by
 * hand instead of waited for.
 */
#include "git/progress.h"

#include <gmock/gmock.h>

namespace orvu::git {
namespace {

using namespace std::chrono_literals;

TEST(Progress, ReadsALabelAndAPlainPercentage) {
  const std::pair<const char*, std::optional<GitProgress>> cases[] = {
      {"Receiving objects:  45% (9/20)", GitProgress{"Receiving objects", 45}},
      {" remote: remote: Counting objects: 100% (5/5), done.",
       GitProgress{"Counting objects", 100}},
      {"Enumerating objects: 12, done.", GitProgress{"Enumerating objects", {}}},
      {"Writing: 4.5%", GitProgress{"Writing", {}}},
      {"Writing: -4%", GitProgress{"Writing", {}}},
      {"From example.org:thesis", std::nullopt},
      {"Already up to date", std::nullopt},
      {": 5%", std::nullopt},
      {"This label is rather too long to be a phase: 5%", std::nullopt},
  };
  for (const auto& [line, progress] : cases) EXPECT_EQ(parse_git_progress(line), progress) << line;
}

TEST(Progress, ThinsOutReportsButKeepsTheFirstAndEveryEnd) {
  std::vector<uint32_t> percents;
  ProgressReader reader([&](const GitProgress& step) { percents.push_back(*step.percent); });
  const ProgressReader::Clock::time_point start;
  // 1% is the first report, the empty line is nothing, 2% falls into the quiet time, and "Wri"
  // waits for its rest.
  reader.read("Writing: 1%\r\rWriting: 2%\rWri", start);
  // Exactly 100 ms later is late enough for 3%, but 4% comes at the same instant.
  reader.read("ting: 3%\rWriting: 4%\r", start + 100ms);
  reader.read("Writing: 100%\n", start + 150ms);
  reader.read("Resolving: 5%\rResolving: 100%", start + 200ms);
  // Reads the real clock, which doesn't matter here because 100% is exempt from the quiet time.
  reader.finish();
  EXPECT_THAT(percents, testing::ElementsAre(1, 3, 100, 100));
}

}  // namespace
}  // namespace orvu::git

/*
 * Checks what a run gives back and the sentences shown when it fails. One test needs the real
 * Pandoc 3 of this computer. The others run shell scripts that fail in a set way, or a program
 * that doesn't exist.
 */
#include "pandoc/run.h"

#include <gmock/gmock.h>

#include "pandoc/testing/real_pandoc.h"
#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::StartsWith;

std::string failure_of_script(const std::string& script, std::chrono::milliseconds limit = 60s) {
  const TempFolder folder;
  const PandocRun run{folder.write_script("pandoc", script), {}, limit};
  return failure_of([&] { run_pandoc(run, {}, folder.path()); });
}

TEST(RunPandoc, WarningsAreNoFailureButABadDocumentIs) {
  // The accents test UTF-8 in arguments, input and output. The repeated identifier brings a
  // warning without a failure, and the lone brace is JSON that breaks off.
  const TempFolder folder{{"é.md", "# Süß {#a}\n\n# Two {#a}\n"}, {"bad.json", "{"}};
  const PandocOutput result = run_pandoc(real_pandoc(), {"é.md", "--to=plain"}, folder.path());
  EXPECT_THAT(result.output, StartsWith("Süß"));
  EXPECT_THAT(result.log, HasSubstr("[WARNING] Duplicate identifier"));

  EXPECT_THAT(failure_of([&] { run_pandoc(real_pandoc(), {"bad.json"}, folder.path()); }),
              StartsWith("Pandoc couldn't convert the document: JSON parse error"));
}

TEST(RunPandoc, WordsAFailureAsOneSentence) {
  // The last two cases sit on the limit of 400 characters: 400 zeros stay whole and get a full
  // stop, while 399 zeros and two "é" make 401 and are cut after the first "é".
  const std::pair<std::string, std::string> cases[] = {
      {"printf '[INFO] a\\n [WARNING] b\\n' >&2; exit 4", "it stopped with exit code 4."},
      {"kill -9 $$", "it stopped with exit code 137."},
      {"printf 'pandoc: one\\r\\n\\n  pandoc: two' >&2; exit 1", "one pandoc: two."},
      {"echo 'Why?' >&2; exit 1", "Why?"},
      {"printf '%0400d' 0 >&2; exit 1", std::string(400, '0') + "."},
      {"printf '%0399déé' 0 >&2; exit 1", std::string(399, '0') + "é..."},
  };
  for (const auto& [script, reason] : cases) {
    EXPECT_EQ(failure_of_script(script), "Pandoc couldn't convert the document: " + reason);
  }
}

TEST(RunPandoc, TellsAnOverdueRunFromOneThatNeverStarted) {
  // The limit of 1 ms is shown as the smallest number of seconds, 1.
  EXPECT_THAT(failure_of_script("sleep 600", 1ms),
              StartsWith("Pandoc didn't finish within 1 seconds"));
  EXPECT_THAT(failure_of([] {
                run_pandoc({"/no/such/pandoc", {}, 60s}, {}, "/");
              }),
              StartsWith("Orvu couldn't start Pandoc: No such file or directory (os error 2). "));
}

}  // namespace
}  // namespace orvu

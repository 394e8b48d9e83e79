/*
 * Leaves old and young files in a project, opens it and checks which are gone. The cleanup is
 * reached through `open_project`, so the test also covers that opening runs it.
 */
#include "project/left_temporaries.h"

#include <gmock/gmock.h>

#include "platform/files.h"
#include "project/project.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;

TEST(LeftTemporaries, GoWhenTheProjectOpensOnceTheyAreOldAndOursAndInside) {
  const TempFolder elsewhere;
  const TempFolder project{{"main.tex", "main"}};
  const auto left = [&](const TempFolder& folder, const char* path, auto age) {
    set_modified_time(folder.write(path, "cut short"), std::chrono::system_clock::now() - age);
  };
  for (const char* gone : {".main.tex.saving", "research/.item-aaaa1111.md.saving",
                           "ch/deep/.one.tex.restoring", ".paper.docx.orvu-export"}) {
    left(project, gone, 1h);
  }
  // Each of these stays for one reason: younger than ten minutes, a foreign ending, within ".git",
  // or no name between the dot and the ending. The last, in `elsewhere`, lies behind a link, which
  // the walk doesn't enter.
  left(project, "ch/.two.tex.saving", 1min);
  left(project, ".notes.tmp", 1h);
  left(project, ".git/.index.saving", 1h);
  left(project, ".saving", 1h);
  left(elsewhere, "shared/.refs.bib.saving", 1h);
  project.link("shared", elsewhere / "shared");

  open_project(project.path());
  EXPECT_THAT(project.files(), testing::ElementsAre(".git/.index.saving", ".notes.tmp", ".saving",
                                                    "ch/.two.tex.saving", "main.tex", "shared"));
  EXPECT_TRUE(elsewhere.has("shared/.refs.bib.saving"));
}

}  // namespace
}  // namespace orvu

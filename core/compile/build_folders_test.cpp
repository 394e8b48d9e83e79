#include "compile/build_folders.h"

#include <gmock/gmock.h>

#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;

TEST(BuildFolders, TheJobFilesAreWhatTheNextRunReads) {
  const TempFolder project;
  for (const char* output :
       {"main.aux", "main.toc", "main.log", "main.pdf", "main.synctex.gz", "main.fls",
        "main.fdb_latexmk", "main.preview.pdf", "main.preview.synctex.gz", "formats/a.fmt",
        "snippets/b.svg", "chapters/a.aux", "other.log", "main.pdf.old"}) {
    project.write(Path(".orvu/build") / output);
  }
  project.link(".orvu/build/linked.aux", project / ".orvu/build/main.aux");

  const JobFiles found = collect_job_files(BuildPaths(project.path(), "main.tex"));
  EXPECT_THAT(found.folders, ElementsAre("chapters"));
  EXPECT_THAT(found.files,
              ElementsAre("chapters/a.aux", "main.aux", "main.pdf.old", "main.toc", "other.log"));
}

}  // namespace
}  // namespace orvu

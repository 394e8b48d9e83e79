/*
 * Checks, on real temporary folders, what cleaning counts and removes and which files one TeX run
 * hands to the next.
 */
#include "compile/build_folders.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process.h"
#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

/// Keeps `file` from being removed, also by the administrator, until the end of the scope.
class Unremovable {
 public:
  explicit Unremovable(Path file) : file_(std::move(file)) {
    // Only an immutable file stops the administrator; anybody else is stopped by the folder's mode.
    if (geteuid() == 0) {
      run_process({"chattr", {"+i", file_}});
    } else {
      // Removing an entry takes write permission on its folder, which mode 0500 withholds.
      chmod(file_.parent_path().c_str(), 0500);
    }
  }
  // A copy would lift the protection when it is destroyed, while the first object still needs it.
  Unremovable(const Unremovable&) = delete;
  ~Unremovable() {
    if (geteuid() == 0) {
      run_process({"chattr", {"-i", file_}});
    } else {
      chmod(file_.parent_path().c_str(), 0700);
    }
  }

 private:
  Path file_;
};

TEST(BuildFolders, CleaningCountsTheFilesAndLeavesWhatLinksLeadTo) {
  const TempFolder home{{"paper/.orvu/build/main.pdf", "0123456789"},
                        {"paper/.orvu/build/chapters/a.aux", "abc"},
                        {"paper/.orvu/shadow/main.tex", "12345"},
                        {"paper/.orvu/history/kept", "x"},
                        {"outside/big", std::string(1000, 'b')}};
  // One link leads to a folder and one to a file, both outside the project, so that following
  // either would show in the size or in the files that remain.
  home.link("paper/.orvu/build/linked", home / "outside");
  home.link("paper/.orvu/shadow/big.tex", home / "outside/big");

  // The sum is 10 bytes of main.pdf, 3 of a.aux and 5 of main.tex. The 1000 bytes behind the links
  // don't count.
  EXPECT_EQ(remove_build_folders(home / "paper"), 18u);
  EXPECT_THAT(home.files(), testing::ElementsAre("outside/big", "paper/.orvu/history/kept"));
  // Folders that are already gone are no error and free nothing.
  EXPECT_EQ(remove_build_folders(home / "paper"), 0u);
}

TEST(BuildFolders, AFolderThatCannotBeRemovedIsNamedAndTheShadowKept) {
  const TempFolder home{{"paper/.orvu/build/sub/held.log", "x"},
                        {"paper/.orvu/shadow/main.tex", "y"}};
  // Declared after the temporary folder, this is destroyed first, which makes the file removable
  // again before the folder is cleared away.
  const Unremovable held(home / "paper/.orvu/build/sub/held.log");
  EXPECT_THAT(
      failure_of([&] { remove_build_folders(home / "paper"); }),
      testing::StartsWith(fmt::format("Orvu couldn't remove {}: ", home / "paper/.orvu/build")));
  // The build folder comes first in the loop, so the failure leaves the shadow folder as it was.
  EXPECT_TRUE(home.has("paper/.orvu/shadow/main.tex"));
}

using testing::ElementsAre;

TEST(BuildFolders, TheJobFilesAreWhatTheNextRunReads) {
  const TempFolder project;
  for (const char* output :
       {"main.aux", "main.toc", "main.log", "main.pdf", "main.synctex.gz", "main.fls",
        "main.fdb_latexmk", "main.preview.pdf", "main.preview.synctex.gz", "formats/a.fmt",
        "snippets/b.svg", "chapters/a.aux", "other.log", "main.pdf.old"}) {
    project.write(Path(".orvu/build") / output);
  }
  // The name would pass as an intermediate file, but a link is neither a file nor a folder to the
  // walk and must not be listed.
  project.link(".orvu/build/linked.aux", project / ".orvu/build/main.aux");

  const JobFiles found = collect_job_files(BuildPaths(project.path(), "main.tex"));
  EXPECT_THAT(found.folders, ElementsAre("chapters"));
  // "main.pdf.old" and "other.log" stay in because the final outputs are matched by the job's name
  // and the whole ending.
  EXPECT_THAT(found.files,
              ElementsAre("chapters/a.aux", "main.aux", "main.pdf.old", "main.toc", "other.log"));
}

}  // namespace
}  // namespace orvu

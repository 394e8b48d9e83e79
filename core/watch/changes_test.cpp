/*
 * Checks the project scan, the search for differences and the sorting of watched paths into
 * classes, the first two on real temporary folders. The fixture keeps a snapshot that later
 * searches bring up to date, so the expectations depend on the order of the calls. Most file times
 * are set by hand, so that a test decides which files look alike.
 */
#include "watch/changes.h"

#include <gmock/gmock.h>

#include "platform/folders.h"
#include "testing/temp_folder.h"
#include "watch/testing/change_lines.h"
#include "watch/watch_paths.h"

namespace orvu {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Key;

class ProjectChanges : public testing::Test {
 protected:
  // The time defaults to the zero of the clock, so two files of the same length written this way
  // look alike to a scan.
  void write(const char* path, const char* text, std::chrono::nanoseconds time = {}) {
    set_modified_time(project.write(path, text), SystemTime(time));
  }

  void take_snapshot() { snapshot = {project.path(), snapshot_project_tree(project.path())}; }

  std::vector<std::string> changes(const std::set<std::string>& dirty) {
    return change_lines(compute_project_changes(snapshot, dirty));
  }

  TempFolder project;
  TreeSnapshot snapshot;
};

TEST_F(ProjectChanges, ScansFollowLinksAndSkipNoise) {
  for (const char* file : {".git/HEAD", "node_modules/a", "a.tex~", "a.aux", "b.aux/c.tex"}) {
    project.write(file);
  }
  project.link("research", "b.aux");
  EXPECT_THAT(
      snapshot_project_tree(project.path()),
      ElementsAre(Key("b.aux"), Key("b.aux/c.tex"), Key("research"), Key("research/c.tex")));

  const TempFolder circle;
  // The link points at its own folder, so following it without a limit would not end; the scan
  // stops at nine levels.
  circle.link("x", ".");
  EXPECT_EQ(snapshot_project_tree(circle.path()).rbegin()->first, "x/x/x/x/x/x/x/x/x");
}

TEST_F(ProjectChanges, AreFoundOnlyWhereTheyAreSuspected) {
  for (const char* file : {"a/touched.tex", "a-b/unseen.tex", "turns"}) write(file, "old");
  take_snapshot();
  // The text and so the size stay the same: only the time tells.
  write("a/touched.tex", "old", std::chrono::nanoseconds(1));
  // No dirty key covers this change until the whole project is searched; "a" doesn't reach into
  // "a-b".
  write("a-b/unseen.tex", "longer");
  remove_file(project / "turns");
  project.write("turns/deep/new.tex");

  EXPECT_THAT(changes({}), IsEmpty());
  EXPECT_THAT(changes({"a", "a/touched.tex", "turns"}),
              ElementsAre("modified a/touched.tex", "created turns/", "removed turns",
                          "created turns/deep/", "created turns/deep/new.tex"));
  project.write("x/y/z.tex");
  // Only the file is named, yet its new parent folders are reported with it.
  EXPECT_THAT(changes({"x/y/z.tex"}),
              ElementsAre("created x/", "created x/y/", "created x/y/z.tex"));
  EXPECT_THAT(changes({"", "a"}), ElementsAre("modified a-b/unseen.tex"));
  EXPECT_EQ(snapshot.entries, snapshot_project_tree(project.path()));
}

TEST_F(ProjectChanges, PairLookalikesByNameFirst) {
  for (const char* file : {"a/y.txt", "b/x.txt", "b/z.txt", "b/zz.txt"}) write(file, "same");
  take_snapshot();
  for (const char* folder : {"a", "b"}) remove_dir_all_retrying(project / folder);
  // Three look-alikes appear for four files that vanished. x.txt and y.txt go to their namesakes,
  // and other.txt goes to b/z.txt, the first without one. That leaves none for b/zz.txt, as the
  // new zz.txt differs in size.
  for (const char* file : {"c/other.txt", "c/x.txt", "c/y.txt"}) write(file, "same");
  write("c/zz.txt", "different");
  EXPECT_THAT(changes({""}),
              ElementsAre("removed a/", "removed b/", "removed b/zz.txt", "created c/",
                          "renamed c/other.txt from b/z.txt", "renamed c/x.txt from b/x.txt",
                          "renamed c/y.txt from a/y.txt", "created c/zz.txt"));
}

TEST(WatchPaths, AreClassifiedByTheirNames) {
  const auto kind_of = [](const char* path) {
    return classify_watch_path("/paper", Path("/paper") / path).kind;
  };
  // A branch named logs counts as the repository, while the logs folder at the top of .git
  // doesn't.
  for (const char* path : {".git", ".git/index", ".git/refs/heads/logs"}) {
    EXPECT_EQ(kind_of(path), WatchPathClass::Repository) << path;
  }
  for (const char* path :
       {".git/index.lock", ".git/objects/1a", ".git/logs/HEAD", ".gitignore", "a/.git/index",
        "a/node_modules/b.js", "target/x", "main.tex~", "main.aux", "/paper2/main.tex"}) {
    EXPECT_EQ(kind_of(path), WatchPathClass::Ignored) << path;
  }
  EXPECT_EQ(classify_watch_path("/paper", "/paper/Target/x.lock").key, "Target/x.lock");
  EXPECT_EQ(kind_of(""), WatchPathClass::Relative);
}

}  // namespace
}  // namespace orvu

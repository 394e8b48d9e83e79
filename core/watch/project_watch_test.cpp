/*
 * Runs a real watch on a temporary project and compares the reported change lines with what shell
 * commands, own saves and direct writes did. The listener gathers lines under a mutex, and
 * `reported` writes a marker file, waits for its line and takes what was gathered by then. An
 * empty answer thus means that the watcher caught up and had nothing to say, rather than that it
 * was slow.
 */
#include "watch/project_watch.h"

#include <gmock/gmock.h>

#include "platform/folders.h"
#include "platform/process.h"
#include "project/project.h"
#include "testing/checks.h"
#include "testing/temp_folder.h"
#include "watch/testing/change_lines.h"

namespace orvu {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

class Watching : public testing::Test {
 protected:
  void start() {
    watch.start(project.path(), [this](const ProjectChanged& changed) {
      // Set before the lock is asked for, so that a test holding the lock can see that the
      // listener has been reached.
      listening = true;
      const std::lock_guard lock(mutex);
      std::ranges::copy(change_lines(changed.changes), std::back_inserter(lines));
      if (changed.repository) repository = true;
    });
  }

  void shell(const std::string& commands) {
    const RunResult result = run_process({"sh", {"-ec", commands}, project.path()});
    ASSERT_TRUE(result.succeeded()) << result.errors;
  }

  void save(const char* path, const char* text) {
    // The announcement has to precede the write, or the watcher could meet the change first.
    watch.remember_written_contents(project / path, text);
    write_project_text(project.path(), path, text);
  }

  /// All changes since the last call. A marker file shows when the watcher has caught up.
  std::vector<std::string> reported() {
    const std::string marker = fmt::format("marker-{}", ++markers);
    write_project_text(project.path(), marker, marker);
    std::vector<std::string> taken;
    EXPECT_TRUE(eventually([&] {
      const std::lock_guard lock(mutex);
      // The marker's own line is taken out, so tests needn't expect it.
      if (std::erase(lines, "created " + marker) == 0) return false;
      taken = std::exchange(lines, {});
      return true;
    }));
    return taken;
  }

  TempFolder project{{"main.tex", "main"}, {"chapters/one.tex", "one"}};
  std::mutex mutex;
  std::vector<std::string> lines;
  std::atomic<bool> repository = false;
  std::atomic<bool> listening = false;
  int markers = 0;
  // Declared last and so destroyed first, while the mutex and the lines its listener uses still
  // exist.
  ProjectWatch watch;
};

TEST_F(Watching, EveryWayOfSavingIsOneModification) {
  // The byte E9 alone isn't valid UTF-8, so this checks that a file name comes through as raw
  // bytes.
  project.write("caf\xE9.tex");
  start();
  shell("echo x >> chapters/one.tex; sed -i s/main/other/ main.tex; echo x | tee -a caf*");
  EXPECT_THAT(reported(), UnorderedElementsAre("modified chapters/one.tex", "modified main.tex",
                                               "modified caf\xE9.tex"));
  // Only the replaced main.tex is news: the temporary file is gone again, main.aux and .orvu are
  // passed over, and reading changes nothing.
  shell("echo again > .new; mv .new main.tex; echo x > main.aux; mkdir .orvu; cat main.tex");
  EXPECT_THAT(reported(), ElementsAre("modified main.tex"));
}

TEST_F(Watching, FollowsFoldersThatComeMoveAndLeave) {
  const TempFolder elsewhere;
  start();
  project.write("a/b/c/d.tex", "x");
  EXPECT_THAT(reported(),
              ElementsAre("created a/", "created a/b/", "created a/b/c/", "created a/b/c/d.tex"));
  shell("mv a z");
  // The folders' own removals and creations are reported too, so this looks for one line among
  // them.
  EXPECT_THAT(reported(), Contains("renamed z/b/c/d.tex from a/b/c/d.tex"));
  shell("echo y >> z/b/c/d.tex");
  EXPECT_THAT(reported(), ElementsAre("modified z/b/c/d.tex"));

  rename_retrying(project / "z/b", elsewhere / "b");
  EXPECT_THAT(reported(), ElementsAre("removed z/b/", "removed z/b/c/", "removed z/b/c/d.tex"));
  rename_retrying(elsewhere / "b", project / "back");
  EXPECT_THAT(reported(), Contains("created back/c/d.tex"));
  shell("rm back/c/d.tex");
  EXPECT_THAT(reported(), ElementsAre("removed back/c/d.tex"));
}

TEST_F(Watching, OwnSavesAreNoNews) {
  start();
  save("main.tex", "mine");
  save("new.tex", "new");
  start();
  // The save over main.tex is silent, but a file that a plain save creates is still news.
  EXPECT_THAT(reported(), ElementsAre("created new.tex"));

  shell("mv new.tex moved.tex; printf theirs > main.tex");
  EXPECT_THAT(reported(),
              UnorderedElementsAre("modified main.tex", "renamed moved.tex from new.tex"));
  shell("touch moved.tex main.tex");
  EXPECT_THAT(reported(), IsEmpty());
  // These bytes were once an own save, but another program's text has stood there since, so they
  // are news again.
  shell("printf mine > main.tex");
  EXPECT_THAT(reported(), ElementsAre("modified main.tex"));
}

TEST_F(Watching, AFileOutsideThatALinkLeadsToIsWatchedUnderTheLinksName) {
  const TempFolder shared{{"refs.bib", "shared"}};
  project.link("refs.bib", shared / "refs.bib");
  start();
  shell(fmt::format("echo theirs >> {}", shared / "refs.bib"));
  EXPECT_THAT(reported(), ElementsAre("modified refs.bib"));
  // Editors that save by a rename replace the file in its folder.
  shell(fmt::format("echo again > {0}.new; mv {0}.new {0}", shared / "refs.bib"));
  EXPECT_THAT(reported(), ElementsAre("modified refs.bib"));
  // Saving through the link writes the file it leads to and is still recognised as the project's
  // own.
  save("refs.bib", "mine");
  EXPECT_THAT(reported(), IsEmpty());
  EXPECT_EQ(shared.read("refs.bib"), "mine");
  // A link that comes later is followed out too.
  shared.write("thesis.sty", "x");
  project.link("thesis.sty", shared / "thesis.sty");
  EXPECT_THAT(reported(), ElementsAre("created thesis.sty"));
  shell(fmt::format("echo theirs >> {}", shared / "thesis.sty"));
  EXPECT_THAT(reported(), ElementsAre("modified thesis.sty"));
}

TEST_F(Watching, QuietWritesAndAnnouncedRemovalsAreNoNewsOnce) {
  start();
  // The announcement of late.tex names other bytes than the shell writes, and main.tex is changed
  // instead of removed, so both are reported.
  watch.remember_written_contents(project / "new.tex", "new", OwnWrite::Quiet);
  watch.remember_written_contents(project / "late.tex", "mine", OwnWrite::Quiet);
  watch.remember_removal(project / "chapters/one.tex");
  watch.remember_removal(project / "main.tex");
  // Another program, busy in the same moment, overwrites one of the files and keeps another.
  shell(
      "printf new > new.tex; printf theirs > late.tex; rm chapters/one.tex; echo x >> main.tex;"
      "echo x > other.tex");
  EXPECT_THAT(reported(),
              UnorderedElementsAre("created late.tex", "modified main.tex", "created other.tex"));

  shell("rm new.tex main.tex");
  EXPECT_THAT(reported(), UnorderedElementsAre("removed new.tex", "removed main.tex"));
  // These are the bytes of the announced write, but that announcement was used up the first time.
  shell("printf new > new.tex");
  EXPECT_THAT(reported(), ElementsAre("created new.tex"));
}

TEST_F(Watching, GitShowsAsTheRepositoryAndTheFilesThatDiffer) {
  const std::string commit = "git -c user.name=A -c user.email=a@example.org commit -qam text";
  shell("git init -qb first; git add .; " + commit +
        "; git checkout -qb second; echo x >> main.tex");
  start();
  EXPECT_THAT(reported(), IsEmpty());
  EXPECT_FALSE(repository);

  // The commit touches only the repository; main.tex was already changed before the watch began.
  shell(commit + "; git status");
  EXPECT_THAT(reported(), IsEmpty());
  EXPECT_TRUE(repository);
  shell("git checkout -q first");
  // Git removes a file before it writes the other version, and a batch may end in between.
  EXPECT_THAT(reported(), testing::AnyOf(ElementsAre("modified main.tex"),
                                         ElementsAre("removed main.tex", "created main.tex")));
}

TEST_F(Watching, OnlyTheRightRequestsEndIt) {
  start();
  watch.stop(project / "chapters");
  EXPECT_EQ(failure_of([&] { watch.start("/no/such", {}); }),
            "/no/such: No such file or directory (os error 2)");
  EXPECT_THAT(reported(), IsEmpty());

  // This folder doesn't exist, so the stop ends the watch whatever its count. Had the watch gone
  // on, the file written next would be reported as created.
  watch.stop("/no/such");
  project.write("unheard.tex");
  start();
  EXPECT_THAT(reported(), IsEmpty());
  // The file exists, so its path resolves; the failure comes from making the watcher, and `start`
  // puts its own message in front.
  EXPECT_EQ(failure_of([&] { watch.start(project / "main.tex", {}); }),
            fmt::format("Couldn't watch {} for changes: Not a directory (os error 20)",
                        project / "main.tex"));
}

TEST_F(Watching, EachStartIsEndedByItsOwnStop) {
  start();
  start();
  watch.stop(project.path());
  project.write("heard.tex");
  EXPECT_THAT(reported(), ElementsAre("created heard.tex"));

  watch.stop(project.path());
  project.write("unheard.tex");
  start();
  EXPECT_THAT(reported(), IsEmpty());
}

TEST_F(Watching, LostNoticesAreMadeUpFor) {
  start();
  {
    // The listener waits for the lock, so the system's queue fills up behind it.
    std::unique_lock lock(mutex);
    project.write("first.tex");
    ASSERT_TRUE(eventually([&] { return listening.load(); }));
    const int capacity = std::stoi(read_file("/proc/sys/fs/inotify/max_queued_events"));
    // The files alternate because inotify merges identical notices that follow each other, and
    // merged ones wouldn't fill the queue.
    for (int notices = 0; notices <= capacity; ++notices) {
      set_modified_time(project / (notices % 2 ? "main.tex" : "first.tex"), {});
    }
    // The queue is full by now, so the notice of this folder is lost and a fresh scan has to find
    // it.
    project.write("unheard/a.tex");
  }
  EXPECT_THAT(reported(), Contains("created unheard/a.tex"));
  // A folder found that way has to be watched from then on as well.
  shell("echo x >> unheard/a.tex");
  EXPECT_THAT(reported(), ElementsAre("modified unheard/a.tex"));
}

}  // namespace
}  // namespace orvu

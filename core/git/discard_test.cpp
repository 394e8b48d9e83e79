/*
 * Discards and restores files in temporary repositories, then checks both the work tree and a
 * Trash inside a temporary home. The first test is one sequence whose steps build on each other,
 * so their order matters. The other two run the discard in a child process that reports its
 * verdict as exit code 0 or 1, and the parent then checks what is left on disk.
 */
#include "git/discard.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "git/history.h"
#include "git/status.h"
#include "testing/checks.h"
#include "testing/repository.h"

namespace orvu::git {
namespace {

// One test for all, since GLib looks for the Trash only once in a process.
TEST(Discard, PutsBackTheCommitAndSendsWhatOnlyTheWorkTreeHadToTheTrash) {
  const TempFolder home;
  // Both variables have to be set before the first discard, so that files land in data/Trash of
  // the temporary home and not in the Trash of whoever runs the test.
  const ScopedVariable home_variable("HOME", home.path());
  const ScopedVariable data_variable("XDG_DATA_HOME", home / "data");
  // The length of 7 counts the zero byte, which keeps the content from passing as text.
  const std::string_view png("PNG\0old", 7);
  const TestRepository work({{"edited.tex", "old"}, {"figure.png", png}, {"moved.tex", "moved"}});
  const auto discard = [&](const char* path, ChangeKind kind,
                           std::optional<std::string> old_path = std::nullopt) {
    discard_change(work.repo(), {path, std::move(old_path), kind});
  };
  const auto trashed = [&](const char* name) { return home.read(Path("data/Trash/files") / name); };

  // A plain file where the Trash folder belongs makes each move fail until it is removed below.
  home.write("data/Trash", "a file in the Trash's place");
  work.write("new.tex", "only here");
  EXPECT_EQ(failure_kind([&] { discard("new.tex", ChangeKind::Untracked); }), "failed");
  EXPECT_EQ(work.read("new.tex"), "only here");
  work.write("figure.png", std::string_view("PNG\0new", 7));
  // A restore meets the same refusal, and the new image has to stay in place.
  EXPECT_EQ(failure_kind([&] { restore_file(work.repo(), "HEAD", "figure.png", "figure.png"); }),
            "failed");
  EXPECT_EQ(work.read("figure.png"), std::string_view("PNG\0new", 7));
  // From here on the Trash can be created and takes files.
  std::filesystem::remove(home / "data/Trash");

  // Text in a committed file is replaced without a copy in the Trash, which the last check of this
  // test confirms.
  work.write("edited.tex", "new");
  discard("edited.tex", ChangeKind::Modified);
  EXPECT_EQ(work.read("edited.tex"), "old");

  discard("new.tex", ChangeKind::Untracked);
  EXPECT_EQ(trashed("new.tex"), "only here");
  work.write(".latexmkrc", "rc");
  discard(".latexmkrc", ChangeKind::Untracked);
  EXPECT_EQ(trashed(".latexmkrc"), "rc");

  work.write("staged.tex", "staged");
  work.git({"add", "staged.tex"});
  // Staged but in no commit, so the file goes to the Trash and its entry leaves the index.
  discard("staged.tex", ChangeKind::Added);
  EXPECT_EQ(trashed("staged.tex"), "staged");
  EXPECT_EQ(work.git({"ls-files", "staged.tex"}), "");

  work.write("figure.png", std::string_view("PNG\0new", 7));
  // The image is in HEAD with other bytes and isn't text, so the edited one is trashed before the
  // old one returns.
  discard("figure.png", ChangeKind::Modified);
  EXPECT_EQ(work.read("figure.png"), png);
  EXPECT_EQ(trashed("figure.png"), std::string_view("PNG\0new", 7));

  // After the move, there.tex is missing from HEAD and moved.tex from the index. Both files
  // therefore go to the Trash, and the commit's moved.tex comes back.
  work.git({"mv", "moved.tex", "there.tex"});
  work.write("moved.tex", "in the way");
  discard("there.tex", ChangeKind::Renamed, "moved.tex");
  EXPECT_EQ(work.read("moved.tex"), "moved");
  EXPECT_EQ(trashed("there.tex"), "moved");
  EXPECT_EQ(trashed("moved.tex"), "in the way");
  // No step so far may leave anything behind in the index or the work tree.
  EXPECT_TRUE(require_git_status(work.repo()).changes.empty());

  // A restore replaces the file as a discard does; text is kept by the interface's file history.
  work.write("drawing.png", std::string_view("PNG\0drawn", 9));
  // The committed figure.png is written to another path, drawing.png, whose own bytes go to the
  // Trash first.
  restore_file(work.repo(), "HEAD", "figure.png", "drawing.png");
  EXPECT_EQ(work.read("drawing.png"), png);
  EXPECT_EQ(trashed("drawing.png"), std::string_view("PNG\0drawn", 9));
  work.write("edited.tex", "edited again");
  restore_file(work.repo(), "HEAD", "edited.tex", "edited.tex");
  EXPECT_EQ(work.read("edited.tex"), "old");
  // Covers both replacements of edited.tex, by the discard and by the restore.
  EXPECT_FALSE(std::filesystem::exists(home / "data/Trash/files/edited.tex"));
}

TEST(DiscardDeathTest, RefusesToDiscardOverAFileThatCantBeRead) {
  // The kinds take different ways through discard_change: Modified ends in a restore, Conflicted
  // in a checkout. Both have to be refused before that.
  const struct {
    ChangeKind kind;
    std::function<void(const TestRepository&)> change;
  } cases[] = {
      {ChangeKind::Modified,
       [](const auto& work) { work.write("notes.md", "Mine, not committed.\n"); }},
      {ChangeKind::Conflicted,
       [](const auto& work) {
         work.start_merge({{"notes.md", "Ours.\n"}}, {{"notes.md", "Theirs.\n"}});
       }},
  };
  for (const auto& [kind, change] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    const TestRepository work({{"notes.md", "Committed.\n"}});
    change(work);
    // Read before the mode changes, to compare with what is left after the refusal.
    const std::string held = work.read("notes.md");
    // Mode 0200 lets the owner write but not read, so replacing the file would be possible while
    // keeping a copy is not.
    chmod((work.path() / "notes.md").c_str(), 0200);
    const auto discard_unread = [&] {
      // Mode bits don't stop a process that runs as root, so the child gives up that right as
      // well.
      give_up_reading_every_file();
      const auto failure = failure_of([&] {
        discard_change(work.repo(), {"notes.md", std::nullopt, kind});
      });
      // The test framework shows the child's error output when the exit code is wrong, so the
      // message tells why.
      fmt::print(stderr, "{}\n", failure);
      const bool refused = failure.starts_with("Orvu can't read notes.md, so it couldn't keep") &&
                           failure.ends_with("discard again.");
      // _exit skips the exit handlers and static destructors that the child shares with the
      // parent.
      _exit(refused ? 0 : 1);
    };
    EXPECT_EXIT(discard_unread(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(work.read("notes.md"), held);
  }
}

// Git puts the link back and leaves what it pointed to as it is, so what can't be read there
// keeps nothing from the discard.
TEST(DiscardDeathTest, PutsBackALinkToAFileThatCantBeRead) {
  const TestRepository work({{"notes.md", "Committed.\n"}});
  std::filesystem::create_symlink("notes.md", work.path() / "shown.md");
  work.git({"add", "shown.md"});
  work.git({"commit", "--quiet", "-m", "Link"});
  work.write("private.md", "Not Orvu's to read.\n");
  chmod((work.path() / "private.md").c_str(), 0200);
  // The commit's link leads to notes.md, the one in the work tree to a file that can't be read.
  // The change is in the link alone.
  std::filesystem::remove(work.path() / "shown.md");
  std::filesystem::create_symlink("private.md", work.path() / "shown.md");
  const auto discard_link = [&] {
    give_up_reading_every_file();
    const auto failure = failure_of([&] {
      discard_change(work.repo(), {"shown.md", std::nullopt, ChangeKind::Modified});
    });
    fmt::print(stderr, "{}\n", failure);
    // Here the discard has to succeed, so any failure text gives exit code 1.
    _exit(failure == "no failure" ? 0 : 1);
  };
  EXPECT_EXIT(discard_link(), testing::ExitedWithCode(0), "");
  // The link is back, and private.md wasn't written through it.
  EXPECT_EQ(std::filesystem::read_symlink(work.path() / "shown.md"), "notes.md");
  EXPECT_EQ(work.read("private.md"), "Not Orvu's to read.\n");
}

}  // namespace
}  // namespace orvu::git

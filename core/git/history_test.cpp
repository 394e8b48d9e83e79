/*
 * Checks the log parser with hand-built output and the other functions with real Git in test
 * repositories. The refusal tests look at the disk as well as the error, since a refusal that
 * comes after a write would be no use. The last test does its restore in a child process, which
 * reports back through its exit code.
 */
#include "git/history.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "git/diff.h"
#include "testing/checks.h"
#include "testing/repository.h"

namespace orvu::git {
namespace {

using testing::ElementsAre;

// Puts the separator before each record, as the log format does, so the piece that the parser
// passes over is empty here.
std::string log_output(std::initializer_list<std::string_view> records) {
  std::string output;
  for (const auto record : records) output += "\x1e" + std::string(record);
  return output;
}

// The first record has a text file, a binary file and a rename; the second is one field short and
// is dropped; the third has an unreadable time, no parents and a field too many, and is kept.
TEST(History, ReadsCommitsWithTheirFilesAndRenames) {
  using namespace std::string_literals;
  // The "s" suffix makes a std::string, to which '\0' is appended as a character; added to a bare
  // literal it would only be pointer arithmetic.
  const auto commits = parse_git_log(log_output({
      "a1\x1f"
      "a\x1f"
      "Ada\x1f"
      "ada@x\x1f"
      "1700000000\x1f"
      "p1 p2\x1f"
      "Merge\n"s +
          '\0' + "\n3\t1\tmain.tex" + '\0' + "-\t-\tfig.png" + '\0' + "2\t0\t" + '\0' + "old.tex" +
          '\0' + "new.tex" + '\0',
      "b1\x1f"
      "b\x1f"
      "Ada\x1f"
      "ada@x\x1f"
      "\x1f"
      "Six fields only",
      "c1\x1f"
      "c\x1f"
      "Ada\x1f"
      "ada@x\x1f"
      "soon\x1f"
      "\x1f"
      "Root\x1f"
      "cut",
  }));
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_EQ(commits[0].time, 1'700'000'000'000u);
  EXPECT_THAT(commits[0].parents, ElementsAre("p1", "p2"));
  ASSERT_EQ(commits[0].files.size(), 3u);
  EXPECT_EQ(commits[0].files[1].added, std::nullopt);
  // Being the third of three entries shows that the two names of the rename weren't taken for
  // entries of their own.
  EXPECT_EQ(commits[0].files[2].path, "new.tex");
  EXPECT_EQ(commits[0].files[2].old_path, "old.tex");
  EXPECT_EQ(commits[0].files[2].added, 2u);
  EXPECT_EQ(commits[1].summary, "Root");
  EXPECT_EQ(commits[1].time, 0u);
  EXPECT_TRUE(commits[1].files.empty());
}

TEST(History, PagesThroughARenamedFileOnceEach) {
  const TestRepository work({{"a.tex", "0"}});
  for (int edit = 1; edit <= 6; ++edit) {
    work.commit({{"a.tex", std::to_string(edit)}, {"other.tex", std::to_string(edit)}});
    // These commits leave a.tex alone; they are the ones that Git would count among the skipped
    // under "--follow".
    work.commit({{"other.tex", "x" + std::to_string(edit)}});
  }
  work.git({"mv", "a.tex", "b.tex"});
  work.commit({}, "Rename");

  std::vector<std::string> seen;
  // Eight commits in pages of three come as 3, 3 and 2, and the short page ends the loop.
  for (uint64_t skip = 0;; skip += 3) {
    const auto page = read_git_log(work.repo(), "b.tex", skip, 3);
    for (const auto& commit : page) seen.push_back(commit.id);
    if (page.size() < 3) break;
  }
  const std::string all = work.git({"log", "--follow", "--format=%H", "--", "b.tex"});
  EXPECT_EQ(fmt::format("{}", fmt::join(seen, "\n")), all);
  // The first commit, six edits and the rename; the six commits to other.tex alone are left out.
  EXPECT_EQ(seen.size(), 8u);

  // The limit of 500 is cut to 200, which still covers all 14 commits: the first, twelve in the
  // loop and the rename.
  const auto whole = read_git_log(work.repo(), std::nullopt, 0, 500);
  EXPECT_EQ(whole.size(), 14u);
  EXPECT_TRUE(read_git_log(TestRepository().repo(), std::nullopt, 0, 40).empty());
}

TEST(History, ReadsSignedCommitsWithoutTheSignatureProgramThatTheRepositoryNames) {
  const TestRepository work({{"main.tex", "text\n"}});
  work.commit({{"main.tex", "signed text\n"}}, "Signed");
  work.git({"reset", "--quiet", work.signed_copy("HEAD")});
  const TempFolder tools;
  // The script leaves a file "ran" in its own folder, so a run shows even if its output is
  // swallowed.
  const Path mark = tools.write_script("mark", R"(touch "${0%/*}/ran"; echo "Good signature")");
  // Without this setting a plain log wouldn't check signatures, and the test would pass whatever
  // arguments were used.
  work.git({"config", "log.showSignature", "true"});
  work.git({"config", "gpg.program", mark.string()});

  const auto commits = read_git_log(work.repo(), std::nullopt, 0, 10);
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_EQ(commits[0].summary, "Signed");
  EXPECT_EQ(commits[1].files.size(), 1u);
  const FileDiff diff = diff_commit_file(work.repo(), commits[0].id, "main.tex", std::nullopt);
  ASSERT_EQ(diff.hunks.size(), 1u);
  EXPECT_EQ(diff.hunks[0].lines.back().text, "signed text");
  EXPECT_FALSE(tools.has("ran"));
}

TEST(History, ShowsTextOnlyAndRefusesRevisionsThatAreOptions) {
  // The explicit length keeps the NUL in the view; it is what makes this content count as
  // something other than text.
  const TestRepository work({{"a.tex", "text"}, {"a.png", std::string_view("PNG\0", 4)}});
  EXPECT_EQ(show_text(work.repo(), "HEAD", "a.tex"), "text");
  EXPECT_EQ(show_text(work.repo(), "HEAD", "a.png"), std::nullopt);
  EXPECT_EQ(failure_kind([&] { show_text(work.repo(), "--output=x", "a.tex"); }), "failed");
  // Had the revision reached Git as an option, its output would have gone to a file "x".
  EXPECT_FALSE(std::filesystem::exists(work.path() / "x"));
  EXPECT_EQ(failure_kind([&] { show_text(work.repo(), "HEAD", "gone.tex"); }), "failed");
}

TEST(History, RestoresInsideTheProjectOnlyAndKeepsTheMode) {
  const TestRepository work({{"run.sh", "old"}});
  work.write("run.sh", "new");
  chmod((work.path() / "run.sh").c_str(), 0755);
  restore_file(work.repo(), "HEAD", "run.sh", "run.sh");
  EXPECT_EQ(work.read("run.sh"), "old");
  EXPECT_EQ(std::filesystem::status(work.path() / "run.sh").permissions(),
            std::filesystem::perms(0755));
  // The folder "copies" doesn't exist yet, so the restore has to create it.
  restore_file(work.repo(), "HEAD", "run.sh", "copies/run.sh");
  EXPECT_EQ(work.read("copies/run.sh"), "old");

  const TempFolder elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.path(), work.path() / "out");
  // One target for each way out: climbing up, Git's own folder, a link to another folder, and an
  // absolute path.
  for (const char* target : {"../x.sh", ".git/hooks/pre-commit", "out/x.sh", "/tmp/x.sh"}) {
    EXPECT_EQ(failure_kind([&] { restore_file(work.repo(), "HEAD", "run.sh", target); }), "failed")
        << target;
  }
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "x.sh"));
  EXPECT_FALSE(std::filesystem::exists(work.path() / ".git/hooks/pre-commit"));
}

TEST(HistoryDeathTest, RefusesToRestoreOverAFileThatCantBeRead) {
  const TestRepository work({{"notes.md", "Committed.\n"}});
  work.write("notes.md", "Mine, not committed.\n");
  // Write-only: the content could be replaced but not copied first, which is the case to refuse.
  chmod((work.path() / "notes.md").c_str(), 0200);
  const auto restore_unread = [&] {
    // A mode alone doesn't keep root from reading, so this has to come before the restore.
    give_up_reading_every_file();
    const auto failure =
        failure_of([&] { restore_file(work.repo(), "HEAD", "notes.md", "notes.md"); });
    fmt::print(stderr, "{}\n", failure);
    // Exit code 0 stands for the expected message; the parent process sees nothing else of the
    // failure but what is printed.
    _exit(failure.starts_with("Orvu can't read notes.md, so it couldn't keep") ? 0 : 1);
  };
  EXPECT_EXIT(restore_unread(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(work.read("notes.md"), "Mine, not committed.\n");
}

}  // namespace
}  // namespace orvu::git

/*
 * Runs commit_changes against real temporary repositories and asks Git itself what came of it. The
 * tests edit files in the work tree, commit a chosen list of paths, then compare the commit's name
 * list and the remaining status with exact text. Refusals are judged by their kind or wording and,
 * in one test, by an index that must stay as it was.
 */
#include "git/commit.h"

#include <gmock/gmock.h>

#include "platform/folders.h"
#include "testing/checks.h"
#include "testing/repository.h"

namespace orvu::git {
namespace {

using testing::StartsWith;

// The empty format drops the commit's own header, and without rename detection a renamed file
// shows as one D and one A line whatever its similarity.
std::string last_commit(const TestRepository& work) {
  return work.git({"show", "--format=", "--name-status", "--no-renames"});
}

TEST(Commit, TakesExactlyTheChosenChanges) {
  const TestRepository work(
      {{"kap 1 ü.tex", "1"}, {"gone.tex", "2"}, {"old.tex", "3"}, {"staged.tex", "4"}});
  // "*.tex" and "-n" are real file names here. Read as a pattern, the first would also pull
  // staged.tex into the commit; read as an option, the second would name no file.
  for (const char* name : {"kap 1 ü.tex", "staged.tex", "*.tex", "-n", "unchosen.tex"}) {
    work.write(name, "edited");
  }
  // The target doesn't exist, so a check that follows links would take this one for missing.
  work.link("link", "nowhere");
  remove_file(work / "gone.tex");
  // Only new.tex is handed to the commit below, yet the removal of old.tex has to go with it.
  work.git({"mv", "old.tex", "new.tex"});
  work.git({"add", "staged.tex"});

  const std::string id =
      commit_changes(work.repo(), "  #12 fix\n\n# Why\n",
                     {"kap 1 ü.tex", "gone.tex", "new.tex", "*.tex", "-n", "link", "unknown"});
  EXPECT_EQ(id, work.git({"rev-parse", "HEAD"}));
  // Lines that begin with # are kept as text, while the blanks around the message are trimmed.
  EXPECT_EQ(work.git({"show", "--no-patch", "--format=%B"}), "#12 fix\n\n# Why");
  EXPECT_EQ(last_commit(work),
            "A\t*.tex\nA\t-n\nD\tgone.tex\nM\tkap 1 ü.tex\nA\tlink\nA\tnew.tex\nD\told.tex");
  // The M stands in the first column: staged.tex is still staged and not committed.
  EXPECT_EQ(work.git({"status", "--short"}), "M  staged.tex\n?? unchosen.tex");
}

TEST(Commit, WorksFromASubfolder) {
  const TestRepository work({{"p/a.tex", "1"}, {"p/sub/b.tex", "2"}, {"a.tex", "3"}});
  work.write("p/a.tex", "edited");
  work.write("a.tex", "edited");
  remove_dir_all_retrying(work / "p/sub");
  // The paths are relative to the folder p, while Git lists the result from the top of the
  // repository.
  commit_changes(work.repo("p"), "Edit", {"a.tex", "sub/b.tex"});
  EXPECT_EQ(last_commit(work), "M\tp/a.tex\nD\tp/sub/b.tex");
}

TEST(Commit, TakesATrackedFileFromAnIgnoredFolder) {
  const TestRepository work({{"out/plot.tex", "1"}});
  work.commit({{".gitignore", "out/\n"}});
  work.write("out/plot.tex", "edited");
  work.write("out/plot.log");
  commit_changes(work.repo(), "Edit", {"out/plot.tex"});
  EXPECT_EQ(last_commit(work), "M\tout/plot.tex");
}

TEST(Commit, AFileStagedAsNewAndThenDeletedDoesNotFailTheRest) {
  const TestRepository work;
  const auto stage_and_delete = [&] {
    work.write("brief.tex");
    work.git({"add", "brief.tex"});
    remove_file(work / "brief.tex");
  };
  for (const char* name : {"first.tex", "second.tex"}) {
    stage_and_delete();
    work.write(name);
    commit_changes(work.repo(), "Add", {"brief.tex", name});
    EXPECT_EQ(last_commit(work), fmt::format("A\t{}", name));
  }
  // With no other file beside it, the vanished one leaves nothing to commit.
  stage_and_delete();
  EXPECT_EQ(failure_kind([&] { commit_changes(work.repo(), "Add", {"brief.tex"}); }),
            "nothingToCommit");
}

TEST(Commit, RefusalsLeaveTheIndexAlone) {
  const TestRepository work({{"a.tex", "1"}, {"same.tex", "2"}});
  work.write("a.tex", "edited");
  EXPECT_EQ(failure_of([&] { commit_changes(work.repo(), " \n", {"a.tex"}); }),
            "Write a short description of what you changed.");
  EXPECT_EQ(failure_kind([&] { commit_changes(work.repo(), "Edit", {"same.tex"}); }),
            "nothingToCommit");
  // Git won't write the index while this lock file exists.
  work.write(".git/index.lock");
  EXPECT_EQ(failure_kind([&] { commit_changes(work.repo(), "Edit", {"a.tex"}); }), "busy");
  remove_file(work / ".git/index.lock");
  work.git({"config", "user.email", " "});
  EXPECT_EQ(failure_kind([&] { commit_changes(work.repo(), "Edit", {"a.tex"}); }), "identity");
  // The M in the second column means that a.tex is still edited but not staged after the four
  // refusals.
  EXPECT_EQ(work.git({"status", "--short"}), " M a.tex");
}

TEST(Commit, AHookThatRefusesIsQuoted) {
  const TestRepository work;
  work.write("a.tex");
  work.write_script(".git/hooks/pre-commit", "echo 'check the spelling'; exit 1");
  EXPECT_EQ(failure_of([&] { commit_changes(work.repo(), "Add", {"a.tex"}); }),
            "Check the spelling.");
}

TEST(Commit, FinishesAMergeOnceEveryConflictIsSettled) {
  const TestRepository work({{"a.tex", "base\n"}, {"b.tex", "base\n"}});
  work.start_merge({{"a.tex", "ours\n"}, {"b.tex", "ours\n"}},
                   {{"a.tex", "theirs\n"}, {"b.tex", "theirs\n"}, {"c.tex", "new\n"}});
  const auto finish = [&](const std::vector<std::string>& paths) {
    return failure_of([&] { commit_changes(work.repo(), "Merge", paths); });
  };
  // Both files still hold markers at this point, so this answer shows that completeness is checked
  // before markers.
  EXPECT_EQ(finish({"a.tex"}), "Finishing a merge commits every file. Include b.tex as well.");
  EXPECT_THAT(finish({"a.tex", "b.tex"}), StartsWith("a.tex, b.tex still contain conflict"));

  // Marker-like lines in reverse order are ordinary text, so only b.tex is still named.
  work.write("a.tex", ">>>>>>> quoted\n=======\n<<<<<<< quoted\n");
  EXPECT_THAT(finish({"a.tex", "b.tex"}), StartsWith("b.tex still contains conflict"));

  // Deleting a conflicted file settles it too, provided its path is among the chosen ones.
  remove_file(work / "b.tex");
  EXPECT_EQ(finish({"a.tex", "b.tex"}), "no failure");
  // A second parent proves that this became a merge commit. The tree below also has c.tex, which
  // was never among the paths.
  EXPECT_EQ(work.git({"rev-parse", "HEAD^2"}), work.git({"rev-parse", "theirs"}));
  EXPECT_EQ(work.git({"ls-tree", "--name-only", "HEAD"}), "a.tex\nc.tex");
}

}  // namespace
}  // namespace orvu::git

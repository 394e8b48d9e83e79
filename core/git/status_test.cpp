/*
 * Checks the status against real repositories that each test builds in a temporary folder and
 * changes with Git commands. The first tests cover the fields: changes, branch, location and the
 * operation under way. The later ones let a program leave a file named `ran` when it runs, which
 * shows whether reading the status started it: not for settings of the repository or a submodule,
 * but for the user's own.
 */
#include "git/status.h"

#include <gmock/gmock.h>

#include "platform/folders.h"
#include "testing/repository.h"

namespace orvu::git {
namespace {

using enum ChangeKind;
using testing::ElementsAre;

TEST(Status, IsNothingOutsideAWorkTree) {
  EXPECT_FALSE(read_git_status(GitFolder().repo()));
  // The `.git` folder belongs to a repository, but Git doesn't count it as inside the work tree.
  EXPECT_FALSE(read_git_status(TestRepository().repo(".git")));
}

TEST(Status, ListsEveryKindOfChangeInByteOrder) {
  const TestRepository work({{"kap 1 ü.tex", "1"}, {"gone.tex", "2"}, {"old name.tex", "3"}});
  work.write("kap 1 ü.tex", "edited");
  remove_file(work / "gone.tex");
  work.git({"mv", "old name.tex", "new name.tex"});
  work.write("a.tex", "staged");
  work.write("a.tex.bak", "staged, then deleted");
  work.git({"add", "a.tex", "a.tex.bak"});
  remove_file(work / "a.tex.bak");
  // The line break needs the NUL-separated output to survive, and the byte FF, which is no valid
  // UTF-8, comes back as U+FFFD.
  work.write("Z/line\nbreak\xFF.tex");
  work.write(".orvu/build/main.pdf");

  // Capital Z (5A) sorts before small a (61). `a.tex.bak` is new in the index but gone from the
  // folder, and counts as deleted; `.orvu` doesn't show up.
  EXPECT_THAT(require_git_status(work.repo()).changes,
              ElementsAre(Change{"Z/line\nbreak\uFFFD.tex", {}, Untracked},
                          Change{"a.tex", {}, Added}, Change{"a.tex.bak", {}, Deleted},
                          Change{"gone.tex", {}, Deleted}, Change{"kap 1 ü.tex", {}, Modified},
                          Change{"new name.tex", "old name.tex", Renamed}));
}

TEST(Status, ACopyIsANewFile) {
  const TestRepository work({{"a.tex", "one\ntwo\nthree\n"}});
  work.git({"config", "status.renames", "copies"});
  work.write("b.tex", work.read("a.tex"));
  // Without a search through unchanged files, Git takes only a changed file as the source of a
  // copy, so `a.tex` has to change too.
  work.write("a.tex", "one\ntwo\nthree\nfour\n");
  work.git({"add", "--all"});
  EXPECT_THAT(require_git_status(work.repo()).changes,
              ElementsAre(Change{"a.tex", {}, Modified}, Change{"b.tex", {}, Added}));
}

TEST(Status, AProjectInASubfolderSeesOnlyItsOwnFiles) {
  // `thesis-notes` begins with the same letters as the project folder, so a comparison without the
  // slash of "thesis/" would let it in.
  const TestRepository work({{"thesis/a.tex", "a"}, {"thesis-notes/b.tex", "b"}});
  work.git({"mv", "thesis/a.tex", "thesis/c.tex"});
  work.write("thesis-notes/b.tex", "edited");
  work.write("thesis/.orvu/state");

  const GitStatus status = require_git_status(work.repo("thesis"));
  EXPECT_EQ(status.root, work.path());
  EXPECT_EQ(status.prefix, "thesis/");
  // Both paths of the rename are relative to the project, not to `root`.
  EXPECT_THAT(status.changes, ElementsAre(Change{"c.tex", "a.tex", Renamed}));
}

TEST(Status, FollowsTheBranchFromAnEmptyCloneToADetachedHead) {
  const BareRemote server;
  const TestRepository work(server);
  const auto branch = [&] { return require_git_status(work.repo()).branch; };
  EXPECT_EQ(branch().head, "main");
  EXPECT_FALSE(branch().oid);

  const std::string first = work.commit({{"main.tex", "1"}});
  EXPECT_EQ(branch().oid, first);
  EXPECT_FALSE(branch().upstream) << "nothing is on the server yet";

  work.commit({{"main.tex", "2"}});
  work.git({"push"});
  // The server keeps commit 2 while the branch goes back to 1 and gains 3 and 4: two ahead, one
  // behind.
  work.git({"reset", "--hard", first});
  work.commit({{"main.tex", "3"}});
  work.commit({{"main.tex", "4"}});
  EXPECT_EQ(branch().upstream, "origin/main");
  EXPECT_EQ(branch().ahead, 2u);
  EXPECT_EQ(branch().behind, 1u);

  work.git({"switch", "--detach", first});
  // Git writes "(detached)" in place of a branch name here, which must not pass for one.
  EXPECT_FALSE(branch().head);
}

TEST(Status, DescribesAMergeAlsoFromASubfolder) {
  const TestRepository work({{"p/a b.tex", "base"}, {"p/c.tex", "base"}});
  work.start_merge({{"p/a b.tex", "ours"}, {"p/c.tex", "ours"}},
                   {{"p/a b.tex", "theirs"}, {"p/c.tex", "theirs"}});
  work.write("p/c.tex", "both");
  // Staging settles the conflict in the index, which moves `c.tex` from the conflicted to the
  // resolved files.
  work.git({"add", "p/c.tex"});

  GitStatus status = require_git_status(work.repo("p"));
  EXPECT_EQ(status.operation, GitOperation::Merging);
  EXPECT_EQ(status.merging_branch, "theirs");
  EXPECT_EQ(status.merge_message, "Merge branch 'theirs'");
  EXPECT_THAT(status.conflicted_paths(), ElementsAre("a b.tex"));
  EXPECT_THAT(status.resolved, ElementsAre("c.tex"));

  // `MERGE_HEAD` alone marks the merge, so only what is read from the prepared message disappears.
  // The resolved files come from the index.
  remove_file(work / ".git/MERGE_MSG");
  status = require_git_status(work.repo("p"));
  EXPECT_FALSE(status.merging_branch);
  EXPECT_FALSE(status.merge_message);
  EXPECT_THAT(status.resolved, ElementsAre("c.tex"));
}

TEST(Status, TellsOtherOperationsFromAMerge) {
  const TestRepository work({{"a.tex", "base"}});
  work.start_merge({{"a.tex", "ours"}}, {{"a.tex", "theirs"}});
  work.git({"merge", "--abort"});
  for (const auto& [command, operation] : {std::pair("rebase", GitOperation::Rebasing),
                                           std::pair("cherry-pick", GitOperation::Other)}) {
    // Both commands stop at the conflict with a non-zero exit, which `run_git` returns without
    // throwing.
    run_git(work.repo(), {command, "theirs"});
    const GitStatus status = require_git_status(work.repo());
    EXPECT_EQ(status.operation, operation);
    // A stopped cherry-pick leaves a `MERGE_MSG` too, but it is read during a merge only.
    EXPECT_FALSE(status.merge_message);
    work.git({command, "--abort"});
  }
  EXPECT_FALSE(require_git_status(work.repo()).operation);
}

/// A repository that arrives with programs named in its own `.git/config`, none of which may run
/// when Orvu reads its status.
struct OwnProgram {
  // Becomes the name of the test case, for which GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  /// The driver that the repository's files name.
  const char* filter;
  /// `git config` arguments; "MARK" stands for a program that leaves a mark when it runs.
  std::vector<std::vector<std::string>> settings;
};

class StatusOfAStrangeRepository : public testing::TestWithParam<OwnProgram> {};

TEST_P(StatusOfAStrangeRepository, RunsNoProgramThatItsConfigurationNames) {
  const TestRepository work({{"main.tex", "text\n"}});
  // Attributes in `info` apply without a file in the work tree.
  work.write(".git/info/attributes", fmt::format("*.tex filter={}\n", GetParam().filter));
  const TempFolder tools;
  // The script cuts its own name off its path: `/t/mark` creates `/t/ran`, whatever folder Git
  // starts it in.
  const Path mark = tools.write_script("mark", R"(touch "${0%/*}/ran")");
  for (std::vector<std::string> setting : GetParam().settings) {
    for (std::string& word : setting) {
      if (word == "MARK") word = mark.string();
    }
    setting.insert(setting.begin(), "config");
    work.git(setting);
  }
  // A new time makes Git read the file again, through its clean filter.
  set_modified_time(work / "main.tex", std::chrono::system_clock::now() + std::chrono::hours(1));

  // The status must still succeed, also where the filter is marked as required and Git would treat
  // its failure as an error.
  EXPECT_TRUE(read_git_status(work.repo()));
  EXPECT_FALSE(tools.has("ran"));
}

// The driver's name lies between the first and the last dot of a key, so `filter.a.b=c.clean`
// belongs to the driver `a.b=c`. Git looks for a relative `include.path` beside the file that
// names it, here in `.git`.
INSTANTIATE_TEST_SUITE_P(
    Settings, StatusOfAStrangeRepository,
    testing::Values(
        OwnProgram{"FileSystemMonitor", "own", {{"core.fsmonitor", "MARK"}}},
        OwnProgram{"CleanFilter", "own", {{"filter.own.clean", "MARK"}}},
        OwnProgram{"RequiredCleanFilter",
                   "own",
                   {{"filter.own.clean", "MARK"}, {"filter.own.required", "true"}}},
        OwnProgram{"ProcessFilter", "own", {{"filter.own.process", "MARK"}}},
        OwnProgram{"FilterNamedWithDotsAndAnEqualsSign", "a.b=c", {{"filter.a.b=c.clean", "MARK"}}},
        OwnProgram{"FilterInAnIncludedFile",
                   "own",
                   {{"include.path", "included"},
                    {"--file", ".git/included", "filter.own.clean", "MARK"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Status, RunsNoFilterThatASubmodulesOwnConfigurationNames) {
  const TestRepository inner({{"main.tex", "text\n"}});
  const TestRepository work({{"notes.tex", "notes\n"}});
  // Git can refuse to clone a submodule from a local path unless the file protocol is allowed.
  work.git(
      {"-c", "protocol.file.allow=always", "submodule", "add", "--quiet", inner.path(), "sub"});
  work.git({"commit", "--quiet", "-m", "Add the submodule"});
  const TempFolder tools;
  const Path mark = tools.write_script("mark", R"(touch "${0%/*}/ran")");
  work.git({"-C", "sub", "config", "filter.own.clean", mark.string()});
  // The submodule's Git folder lies within the outer one. Its configuration is separate, so
  // switching off the filters of the outer repository alone wouldn't cover it.
  work.write(".git/modules/sub/info/attributes", "*.tex filter=own\n");
  set_modified_time(work / "sub/main.tex",
                    std::chrono::system_clock::now() + std::chrono::hours(1));

  EXPECT_TRUE(read_git_status(work.repo()));
  EXPECT_FALSE(tools.has("ran"));
}

TEST(Status, KeepsTheFiltersOfTheUsersOwnConfiguration) {
  const TestRepository work({{"main.tex", "text\n"}, {".gitattributes", "*.tex filter=own\n"}});
  const TempFolder tools;
  // `cat` hands the text on unchanged. Without it the filter's result would be empty and
  // `main.tex` would count as modified.
  const Path mark = tools.write_script("mark", R"(touch "${0%/*}/ran"; cat)");
  tools.write("global", fmt::format("[filter \"own\"]\n\tclean = {}\n", mark.string()));
  const ScopedVariable global("GIT_CONFIG_GLOBAL", (tools / "global").string());
  set_modified_time(work / "main.tex", std::chrono::system_clock::now() + std::chrono::hours(1));

  EXPECT_TRUE(require_git_status(work.repo()).changes.empty());
  // The filter has to run here, which also shows that a new modification time does make Git call
  // it.
  EXPECT_TRUE(tools.has("ran"));
}

}  // namespace
}  // namespace orvu::git

/*
 * Runs the branch functions against real repositories made for each test. The listing test builds
 * its refs by hand with fixed dates, so that order and duplicates can be foretold; the others
 * create and switch branches, then check that edits survive and that failures have the right kind.
 */
#include "git/branches.h"

#include <gmock/gmock.h>

#include "testing/checks.h"
#include "testing/repository.h"

namespace orvu::git {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::vector<std::string> names_in(const TestRepository& work) {
  std::vector<std::string> names;
  for (const GitBranch& branch : list_branches(work.repo())) {
    names.push_back(branch.remote ? *branch.remote + ": " + branch.name : branch.name);
  }
  return names;
}

// Points the ref at a new commit without a parent, dated by the variable that Git reads for the
// committer. Such commits share no history, whatever their order.
void commit_at(const TestRepository& work, const std::string& ref, int seconds) {
  const ScopedVariable date("GIT_COMMITTER_DATE", fmt::format("@{} +0000", seconds));
  work.git({"update-ref", ref, work.git({"commit-tree", "HEAD^{tree}", "-m", "On " + ref})});
}

TEST(Branches, ListsLocalOnesFirstAndEachServerBranchOnce) {
  const TestRepository work({{"main.tex", ""}});
  // Only the configuration is written, so no server is needed. "team/archive" begins with the name
  // of another remote to test that the longest fit wins.
  for (const char* remote : {"origin", "team", "team/archive"}) {
    work.git({"config", fmt::format("remote.{}.fetch", remote),
              fmt::format("+refs/heads/*:refs/remotes/{}/*", remote)});
  }
  // Each ref gets a commit one second newer than the one before, so the place in the list below
  // decides the order within a group.
  int seconds = 1'700'000'000;
  for (const std::string ref :
       {"heads/main", "heads/work", "heads/draft/two", "remotes/origin/HEAD", "remotes/origin/main",
        "remotes/origin/tracked", "remotes/origin/notes", "remotes/team/notes",
        "remotes/team/archive/old", "remotes/unknown/stray"}) {
    commit_at(work, "refs/" + ref, seconds++);
  }
  work.git({"branch", "--set-upstream-to=origin/tracked", "work"});

  // "main" leads as the current branch although it is the oldest. "origin/tracked" is hidden as
  // the upstream of "work", "team/notes" by "origin/notes", and "stray" has no known remote.
  EXPECT_THAT(names_in(work),
              ElementsAre("main", "draft/two", "work", "team/archive: old", "origin: notes"));
  const GitBranch tracking = list_branches(work.repo())[2];
  // Two unrelated single commits make the branch both one ahead and one behind.
  EXPECT_EQ(dump_json(encode_json(tracking)),
            R"({"name":"work","current":false,"remote":null,"upstream":"origin/tracked","ahead":1,)"
            R"("behind":1,"gone":false,"time":1700000001000,"summary":"On refs/heads/work"})");

  // The upstream stays configured while its ref is deleted, which Git reports as gone.
  work.git({"update-ref", "-d", "refs/remotes/origin/tracked"});
  EXPECT_TRUE(list_branches(work.repo())[2].gone);
}

TEST(Branches, CreatingKeepsEditsAndRefusesBadNames) {
  const TestRepository work({{"main.tex", ""}});
  work.write("main.tex", "edited");
  create_branch(work.repo(), " notes\n");
  EXPECT_THAT(names_in(work), ElementsAre("notes", "main"));
  EXPECT_EQ(work.read("main.tex"), "edited");

  EXPECT_EQ(failure_kind([&] { create_branch(work.repo(), "main"); }), "branchExists");
  for (const char* name : {"", " ", " -D", "two words", "a..b"}) {
    EXPECT_EQ(failure_kind([&] { create_branch(work.repo(), name); }), "invalidBranch") << name;
  }
}

TEST(Branches, ASwitchThatWouldLoseAnEditNamesTheFileAndChangesNothing) {
  const TestRepository work({{"kap 1 ü.tex", "one"}});
  create_branch(work.repo(), "draft");
  // Now the file differs between the two branches, so switching would have to replace the edited
  // copy.
  work.commit({{"kap 1 ü.tex", "two"}});
  work.write("kap 1 ü.tex", "edited");

  EXPECT_THAT(failure_of([&] { switch_branch(work.repo(), "main", {}); }),
              HasSubstr("changes to kap 1 ü.tex would be lost"));
  EXPECT_EQ(work.read("kap 1 ü.tex"), "edited");
  EXPECT_EQ(work.git({"branch", "--show-current"}), "draft");
}

TEST(Branches, AServerBranchIsTrackedOnlyWhenItsRemoteIsNamed) {
  const BareRemote server;
  const TestRepository work({{"main.tex", ""}});
  work.publish(server);
  // Creates the branch on the server without a local one of that name.
  work.git({"push", "origin", "HEAD:notes"});

  EXPECT_EQ(failure_kind([&] { switch_branch(work.repo(), "notes", {}); }), "failed");
  // The remote yields "-Cx/notes", which is refused before Git could read it as an option.
  EXPECT_EQ(failure_kind([&] { switch_branch(work.repo(), "notes", "-Cx"); }), "invalidBranch");
  switch_branch(work.repo(), "notes", "origin");
  EXPECT_THAT(names_in(work), ElementsAre("notes", "main"));
  EXPECT_EQ(list_branches(work.repo())[0].upstream, "origin/notes");
}

}  // namespace
}  // namespace orvu::git

/*
 * Drives a `GitRunner` on temporary folders, with small callbacks as the work that look at the
 * repository or stop token they are handed. Network calls are nested in one thread, so a turn that
 * is still taken shows at once as a busy failure. Failures are compared by their kind.
 */
#include "git/runner.h"

#include <gmock/gmock.h>

#include "git/status.h"
#include "platform/folders.h"
#include "testing/checks.h"
#include "testing/repository.h"

namespace orvu::git {
namespace {

Path git_of(const GitRepo& repo) {
  return repo.git;
}

TEST(GitRunner, RemembersGitUntilItIsGone) {
  const TempFolder folder;
  folder.write("plain/git", "not executable");
  const Path second = folder.write_script("second/git", "");
  const ScopedVariable path("PATH",
                            fmt::format(":.:{0}/plain:{0}/first:{0}/second", folder.path()));
  folder.write_script("git", "");
  GitRunner runner;
  // `plain/git` can't be executed and `first/git` doesn't exist yet, so the search gets as far as
  // `second`.
  EXPECT_EQ(runner.local(folder.path(), git_of), second);

  const Path first = folder.write_script("first/git", "");
  // `first` comes earlier in PATH, but the remembered path is still executable, so no new search
  // takes place.
  EXPECT_EQ(runner.local(folder.path(), git_of), second);
  remove_file(second);
  EXPECT_EQ(runner.local(folder.path(), git_of), first);
  EXPECT_EQ(failure_kind([&] { run_git({second, folder.path()}, {"status"}); }), "missing");
}

TEST(GitRunner, EveryFailureIsAGitErrorAndLeavesTheRunnerUsable) {
  const TempFolder folder;
  GitRunner runner;
  const auto fault = [](const GitRepo&, auto...) { throw std::logic_error("a fault"); };
  EXPECT_EQ(failure_kind([&] { runner.local(folder / "gone", git_of); }), "failed");
  EXPECT_EQ(failure_kind([&] { runner.local(folder.path(), fault); }), "failed");
  EXPECT_EQ(failure_of([&] { runner.local(folder.path(), fault); }), "a fault");
  EXPECT_EQ(failure_kind([&] { runner.network(folder.path(), {}, fault); }), "failed");
  // Failed again and not busy: the turn's destructor raised its flag while the exception passed
  // through.
  EXPECT_EQ(failure_kind([&] { runner.network(folder.path(), {}, fault); }), "failed");
}

TEST(GitRunner, OneNetworkOperationRunsAtATimeUntilItIsCancelled) {
  const TempFolder folder;
  GitRunner runner;
  const auto start_another = [&] {
    runner.network(folder.path(), {}, [](const GitRepo&, std::stop_token stop) {
      EXPECT_FALSE(stop.stop_requested());
    });
  };
  runner.cancel();
  runner.network(folder.path(), {}, [&](const GitRepo&, std::stop_token stop) {
    EXPECT_EQ(failure_kind(start_another), "busy");
    // Local work takes `git_lock_`, which network work doesn't hold, so this doesn't wait for the
    // outer call.
    runner.local(folder.path(), git_of);
    EXPECT_FALSE(stop.stop_requested());
    runner.cancel();
    EXPECT_TRUE(stop.stop_requested());
    // The outer work still runs, but its raised flag gives up the turn, and the new work gets a
    // fresh flag.
    EXPECT_EQ(failure_kind(start_another), "no failure");
  });
}

TEST(GitRunner, QuittingStopsTheNetworkOperation) {
  const TempFolder folder;
  std::stop_source quit;
  GitRunner().network(folder.path(), quit.get_token(), [&](const GitRepo&, std::stop_token stop) {
    // Stop callbacks run inside `request_stop`, so the work's own token has fired by the next
    // line.
    quit.request_stop();
    EXPECT_TRUE(stop.stop_requested());
  });
}

TEST(GitRunner, TheEnvironmentCannotPointGitAtAnotherRepository) {
  const TestRepository project({{"main.tex", ""}}), other({{"other.tex", ""}});
  const ScopedVariable git_dir("GIT_DIR", other / ".git"), tree("GIT_WORK_TREE", other.path()),
      index("GIT_INDEX_FILE", other / ".git/index");
  const GitStatus status = GitRunner().local(project.path(), require_git_status);
  EXPECT_EQ(status.root, project.path());
  EXPECT_THAT(status.changes, testing::IsEmpty());
}

}  // namespace
}  // namespace orvu::git

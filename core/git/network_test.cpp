#include "git/network.h"

#include <gmock/gmock.h>

#include <future>

#include "base/text.h"
#include "git/commit.h"
#include "git/status.h"
#include "testing/checks.h"
#include "testing/repository.h"
#include "testing/stand_in.h"

namespace orvu::git {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// What Git asks a web server for first when it fetches or pulls, so an answer set for this path
// decides how the operation goes on.
constexpr auto references = "/thesis.git/info/refs?service=git-upload-pack";

class Network : public testing::Test {
 protected:
  // Members are built before this body runs, so `server` and `work` both exist here.
  Network() { work.publish(server); }

  // The commit reaches the server through a second repository, so `work` knows nothing of it until
  // it fetches or pulls.
  void push_from_elsewhere(Files files) const {
    const TestRepository other(server);
    other.commit(files);
    other.git({"push"});
  }

  /// The kind of failure of `operation`, which is cancelled once it `is_stuck`.
  std::string cancel_when(const std::function<bool()>& is_stuck,
                          const std::function<void()>& operation) {
    // `std::launch::async` is needed: a deferred call would start only at `get()`, and the wait
    // below would never see it stuck.
    auto outcome = std::async(std::launch::async, failure_kind, operation);
    // A failed expectation does not return, so the stop is still asked for and `get()` can end.
    EXPECT_TRUE(eventually(is_stuck));
    // A stop source can't be reset: `transfer` stays stopped for the rest of the test.
    cancel.request_stop();
    return outcome.get();
  }

  const BareRemote server;
  const TestRepository work{{{"main.tex", "base\n"}}};
  const GitRepo repo = work.repo();
  std::stop_source cancel;
  // Takes its token from `cancel`, which must therefore be declared before it.
  const Transfer transfer{cancel.get_token(), [](const GitProgress&) {}};
};

TEST_F(Network, ARejectedPushGoesThroughAfterAPull) {
  push_from_elsewhere({{"theirs.tex", ""}});
  work.commit({{"ours.tex", ""}});
  // Either setting would change a plain `git pull`: the first would leave no merge commit, the
  // second would refuse branches that have diverged.
  work.git({"config", "pull.rebase", "true"});
  work.git({"config", "pull.ff", "only"});
  EXPECT_EQ(failure_kind([&] { push(repo, false, transfer); }), "rejected");
  EXPECT_TRUE(fetch(repo, transfer, Trust::Full));
  EXPECT_EQ(require_git_status(repo).branch.behind, 1u);

  EXPECT_EQ(pull(repo, transfer).kind, MergeKind::Merged);
  EXPECT_EQ(pull(repo, transfer).kind, MergeKind::UpToDate);
  push(repo, false, transfer);
  // Equal only if the server has exactly one merge commit and it is the local HEAD, which shows
  // that the pull merged and did not rebase.
  EXPECT_EQ(server.git({"rev-list", "--merges", "main"}), work.git({"rev-parse", "HEAD"}));
}

TEST_F(Network, APullThatConflictsLeavesAMergeWithTheServer) {
  // Both sides change the one line "base", so Git can't merge them by itself.
  push_from_elsewhere({{"main.tex", "theirs\n"}});
  work.commit({{"main.tex", "ours\n"}});
  EXPECT_THAT(pull(repo, transfer).files, ElementsAre("main.tex"));
  const GitStatus status = require_git_status(repo);
  EXPECT_EQ(status.merging_branch, "main on the server");
  EXPECT_EQ(status.merge_message, "Merge main from the server");
}

TEST_F(Network, ABranchIsPublishedOnRequestAlsoAfterTheServerDroppedIt) {
  work.git({"switch", "--create", "draft"});
  // The first round starts with a branch that was never published, the second with one whose
  // upstream is configured but gone from the server. Both must fail alike.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(failure_kind([&] { pull(repo, transfer); }), "noUpstream");
    EXPECT_EQ(failure_kind([&] { push(repo, false, transfer); }), "noUpstream");
    push(repo, true, transfer);
    EXPECT_EQ(require_git_status(repo).branch.upstream, "origin/draft");
    server.git({"branch", "-D", "draft"});
    // Only a fetch tells this side that the branch was deleted; the next round relies on it.
    fetch(repo, transfer, Trust::Full);
  }
}

TEST_F(Network, NeedsARepositoryABranchAndARemote) {
  EXPECT_EQ(failure_kind([&] { fetch(GitFolder().repo(), transfer, Trust::Full); }),
            "notRepository");
  work.git({"switch", "--detach"});
  // A detached HEAD has no branch to name a remote, yet there is one to fetch from.
  EXPECT_TRUE(fetch(repo, transfer, Trust::Full));
  work.git({"remote", "remove", "origin"});
  // Both the branch and the remote are lacking here, and the branch is reported first.
  EXPECT_EQ(failure_kind([&] { pull(repo, transfer); }), "detached");
  work.git({"switch", "main"});
  EXPECT_EQ(failure_kind([&] { push(repo, true, transfer); }), "noRemote");
  EXPECT_FALSE(fetch(repo, transfer, Trust::Full));
}

TEST_F(Network, ARemoteNameIsNeverAnOption) {
  work.git({"switch", "--create", "draft"});
  // Git would take such an argument for an option that names a program to run, and the file
  // "owned" would be the trace of it.
  work.git({"config", "branch.draft.remote", "--upload-pack=touch owned"});
  EXPECT_NE(failure_kind([&] { fetch(repo, transfer, Trust::Full); }), "no failure");
  work.git({"config", "branch.draft.remote", "--receive-pack=touch owned"});
  EXPECT_NE(failure_kind([&] { push(repo, true, transfer); }), "no failure");
  EXPECT_FALSE(work.has("owned"));
}

TEST_F(Network, SshNeverPromptsUnlessTheUserSetItUp) {
  const TempFolder tools;
  // Notes its arguments beside itself and ends with 255, as ssh does when it can't connect.
  tools.write_script("ssh", R"(echo "$@" > "${0%/*}/arguments"; exit 255)");
  const ScopedVariable path("PATH", fmt::format("{}:{}", tools.path(), getenv("PATH")));
  // This variable would win over `core.sshCommand`, which is set below.
  const ScopedVariable command("GIT_SSH_COMMAND", std::nullopt);
  work.git({"remote", "set-url", "origin", "git@example.org:thesis.git"});

  EXPECT_THAT(failure_of([&] { fetch(repo, transfer, Trust::Full); }),
              HasSubstr("couldn't reach example.org"));
  EXPECT_THAT(tools.read("arguments"), HasSubstr("BatchMode=yes"));
  // Still finds the script through PATH, but is now the user's own command, to which no option may
  // be added.
  work.git({"config", "core.sshCommand", "ssh -i key"});
  EXPECT_EQ(failure_kind([&] { fetch(repo, transfer, Trust::Full); }), "offline");
  EXPECT_THAT(tools.read("arguments"), Not(HasSubstr("BatchMode")));
}

/// A setting of the repository's own that names a program, which Orvu's own fetch may not run
/// before the user has pulled or pushed there, and which then runs as Git would run it.
struct OwnProgram {
  const char* name;
  /// "server" for the bare repository, "site" for a web site that asks to sign in.
  std::string url;
  /// `git config` arguments; "MARK" stands for a program that leaves a mark when it runs, "HOOKS"
  /// for a folder of hooks that do the same.
  std::vector<std::vector<std::string>> settings;
  /// The failure of the careful fetch, or "no failure".
  const char* careful;
};

class FetchOfAStrangeRepository : public Network, public testing::WithParamInterface<OwnProgram> {};

TEST_P(FetchOfAStrangeRepository, RunsNoProgramThatItsConfigurationNamesUntilTrusted) {
  const TempFolder tools;
  // Leaves "ran" in the tools folder and then fails. The hook below lies one folder deeper, hence
  // its "..".
  const Path mark = tools.write_script("mark", R"(touch "${0%/*}/ran"; exit 1)");
  tools.write_script("hooks/reference-transaction", R"(touch "${0%/*}/../ran")");
  // Stands in for the real ssh, so that a fetch which ignores `core.sshCommand` contacts nobody.
  tools.write_script("ssh", "exit 255");
  const ScopedVariable path("PATH", fmt::format("{}:{}", tools.path(), getenv("PATH")));
  // Git prefers GIT_SSH_COMMAND and GIT_ASKPASS to the settings under test, so values from the
  // developer's environment would hide them.
  const ScopedVariable command("GIT_SSH_COMMAND", std::nullopt);
  const ScopedVariable askpass("GIT_ASKPASS", std::nullopt);
  const ScopedVariable ssh_askpass("SSH_ASKPASS", std::nullopt);
  StandIn site("web-site");
  // Being asked to sign in is what makes Git turn to a credential helper or an askpass program.
  site.call("serve", references, Json{{"status", 401}});
  const auto fill_in = [&](const std::string& word) {
    return replace_all(replace_all(word, "MARK", mark.string()), "HOOKS",
                       (tools / "hooks").string());
  };
  std::string url = GetParam().url;
  if (url == "site") url = site.text("http") + "/thesis.git";
  if (url != "server") work.git({"remote", "set-url", "origin", fill_in(url)});
  // Copied, as the words are replaced in place: {"core.askPass", "MARK"} becomes `config
  // core.askPass` with the path of the script.
  for (std::vector<std::string> setting : GetParam().settings) {
    std::ranges::transform(setting, setting.begin(), fill_in);
    setting.insert(setting.begin(), "config");
    work.git(setting);
  }
  push_from_elsewhere({{"theirs.tex", ""}});

  EXPECT_EQ(failure_kind([&] { fetch(repo, transfer, Trust::Limited); }), GetParam().careful);
  EXPECT_FALSE(tools.has("ran"));
  // A careful fetch that succeeded has taken the first commit. Without a new one, no reference
  // would change and the hook would have no cause to run.
  push_from_elsewhere({{"later.tex", ""}});
  // The kind of failure is ignored, since the script's exit status makes some of these fetches
  // fail.
  failure_kind([&] { fetch(repo, transfer, Trust::Full); });
  EXPECT_TRUE(tools.has("ran"));
}

// "!" makes Git run the helper as a shell command, and "ext::" runs what follows it, which Git
// refuses unless a setting such as `protocol.allow` permits it.
INSTANTIATE_TEST_SUITE_P(
    Settings, FetchOfAStrangeRepository,
    testing::Values(
        OwnProgram{"UploadPack", "server", {{"remote.origin.uploadpack", "MARK"}}, "no failure"},
        OwnProgram{"Hook", "server", {{"core.hooksPath", "HOOKS"}}, "no failure"},
        OwnProgram{
            "SshCommand", "git@example.org:thesis.git", {{"core.sshCommand", "MARK"}}, "unchecked"},
        OwnProgram{
            "Proxy", "git://127.0.0.1:9/thesis.git", {{"core.gitProxy", "MARK"}}, "unchecked"},
        OwnProgram{"AskPass", "site", {{"core.askPass", "MARK"}}, "unchecked"},
        OwnProgram{"CredentialHelper", "site", {{"credential.helper", "!MARK"}}, "unchecked"},
        OwnProgram{"RemoteProtocol", "ext::MARK", {{"protocol.allow", "always"}}, "unchecked"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Network, ACarefulFetchRunsNoCommandOfItsOwnForTheRefsOfBorrowedObjects) {
  // A repository may borrow the objects of another, and name a program that lists that one's refs.
  const TestRepository lender({{"lent.tex", "lent\n"}});
  // Git looks for objects in the folders listed here too, and on a fetch asks for the refs of
  // their repositories.
  work.write(".git/objects/info/alternates", (lender.path() / ".git/objects").string() + "\n");
  const TempFolder tools;
  const Path mark = tools.write_script("mark", R"(touch "${0%/*}/ran")");
  work.git({"config", "core.alternateRefsCommand", mark.string()});
  push_from_elsewhere({{"theirs.tex", ""}});

  EXPECT_EQ(failure_kind([&] { fetch(repo, transfer, Trust::Limited); }), "no failure");
  EXPECT_FALSE(tools.has("ran"));
  // The commit has arrived, so the careful fetch did its work and did not merely skip the command.
  EXPECT_THAT(work.git({"log", "--format=%s", "origin/main"}), HasSubstr("Edit"));
  push_from_elsewhere({{"later.tex", ""}});
  EXPECT_EQ(failure_kind([&] { fetch(repo, transfer, Trust::Full); }), "no failure");
  EXPECT_TRUE(tools.has("ran"));
}

TEST_F(Network, AServersRefusalsAreToldApart) {
  StandIn site("web-site");
  work.git({"remote", "set-url", "origin", site.text("http") + "/thesis.git"});
  const std::pair<Json, const char*> cases[] = {{{{"status", 401}}, "signIn"},
                                                {{{"status", 403}}, "signIn"},
                                                {{{"status", 404}}, "remoteNotFound"},
                                                {{{"fault", "cut-head"}}, "offline"}};
  for (const auto& [reply, kind] : cases) {
    site.call("serve", references, reply);
    EXPECT_EQ(failure_kind([&] { pull(repo, transfer); }), kind) << reply;
  }
}

TEST_F(Network, APullFromAStallingServerCanBeCancelled) {
  StandIn site("web-site");
  site.call("serve", references, Json{{"fault", "stall-head"}});
  work.git({"remote", "set-url", "origin", site.text("http") + "/thesis.git"});
  // A request on record means that Git has connected and is waiting for the answer.
  const auto was_asked = [&] { return !site.call("requests").empty(); };
  EXPECT_EQ(cancel_when(was_asked, [&] { pull(repo, transfer); }), "cancelled");

  // Committing would fail if the cancelled pull had left the repository locked.
  work.write("main.tex", "edited");
  commit_changes(repo, "Edit", {"main.tex"});
}

TEST_F(Network, ACancelWhileFilesAreWrittenLeavesNoLockAndNoProcess) {
  push_from_elsewhere({{"plot.dat", "1 2"}});
  work.write(".git/info/attributes", "*.dat filter=slow\n");
  // Git runs this filter when the merge writes plot.dat. The process id is moved into place so
  // that `.git/filter` is never seen half written.
  work.git(
      {"config", "filter.slow.smudge", "echo $$ > .git/id; mv .git/id .git/filter; sleep 600"});
  const auto is_filtering = [&] { return work.has(".git/filter") && work.has(".git/index.lock"); };
  EXPECT_EQ(cancel_when(is_filtering, [&] { pull(repo, transfer); }), "cancelled");

  EXPECT_FALSE(work.has(".git/index.lock"));
  // The process may outlive the return of the pull by a moment.
  EXPECT_TRUE(eventually([&] { return !is_running(std::stoi(work.read(".git/filter"))); }));
}

TEST_F(Network, APushThatSucceedsIsNotReportedAsCancelled) {
  // This Git has done its work, and ends well at the moment of the cancel.
  const TempFolder tools;
  // Runs the real Git first and passes on its failure. Only a push then lingers, with the sleep in
  // the background, because a shell acts on a trap during `wait` but not until a foreground
  // command has ended.
  const Path lingering = tools.write_script("git", R"(git "$@" || exit
case "$*" in *push*) trap 'exit 0' TERM; : > "$0.done"; sleep 600 & wait;; esac)");
  const std::string id = work.commit({{"main.tex", "edited"}});
  const auto push_lingering = [&] { push({lingering, work.path()}, false, transfer); };
  // The stop comes after the push is complete, so success must win over the cancel.
  EXPECT_EQ(cancel_when([&] { return tools.has("git.done"); }, push_lingering), "no failure");
  EXPECT_EQ(server.git({"rev-parse", "main"}), id);
}

}  // namespace
}  // namespace orvu::git

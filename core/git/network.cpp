#include "git/network.h"

#include <algorithm>

#include "git/classify.h"
#include "git/guard.h"
#include "git/remotes.h"
#include "git/status.h"
#include "platform/environment.h"

namespace orvu::git {
namespace {

/// Git needs a moment to remove its lock files; left behind, they would block every later change.
constexpr std::chrono::seconds time_to_clean_up{2};

/// Keeps ssh from waiting for a password or a dead server, unless the user has set it up. Where the
/// repository itself names an ssh command, only a trusted one may run it.
void add_ssh_default(const GitRepo& repo, Launch& launch, Trust trust) {
  constexpr const char* variable = "GIT_SSH_COMMAND";
  if (environment_variable_as_set(variable)) return;
  if (read_git_config(repo, "core.sshCommand") &&
      (trust == Trust::Full || own_setting_keys(repo, "^core\\.sshcommand$").empty())) {
    return;
  }
  launch.environment[variable] = "ssh -o BatchMode=yes -o ConnectTimeout=20";
}

/// What a repository that the user hasn't worked with yet may not do while Orvu fetches: start a
/// program for the connection, the proxy, a password or the other side, or speak a protocol that
/// runs one (such as "ext::").
void add_distrust(Launch& launch) {
  launch.environment.insert_or_assign("GIT_PROXY_COMMAND", "");
  launch.environment.insert_or_assign("GIT_ASKPASS", "");
  launch.environment.insert_or_assign("GIT_ALLOW_PROTOCOL", "file:git:http:https:ssh");
}

GitOutput run_git_network(const GitRepo& repo, const Args& args, const Transfer& transfer,
                          Trust trust = Trust::Full) {
  Launch launch = git_launch(repo, args);
  add_ssh_default(repo, launch, trust);
  if (trust == Trust::Limited) add_distrust(launch);
  if (transfer.stop.stop_requested()) throw GitError::cancelled();

  ProgressReader progress(transfer.on_progress);
  std::string output, errors;
  Supervision supervision;
  supervision.stop = transfer.stop;
  supervision.grace = time_to_clean_up;
  supervision.on_output = [&](OutputStream stream, std::string_view bytes) {
    (stream == OutputStream::Errors ? errors : output) += bytes;
    if (stream == OutputStream::Errors) progress.read(bytes);
  };
  const bool success = run_git(launch, supervision).success;
  progress.finish();
  return {std::move(output), lossy_utf8(errors), success};
}

void exchange_with(const GitRepo& repo, const std::string& remote, const Args& args,
                   const Transfer& transfer) {
  const GitOutput run = run_git_network(repo, args, transfer);
  if (!run.success) throw classify_git_error(run.errors, remote_host(repo, remote));
}

/// A fetch of a repository whose own settings for its server may not run. It may fail only for
/// that reason, so its failure says no more than that the server wasn't checked.
void fetch_with_limited_trust(const GitRepo& repo, const std::string& remote,
                              const Transfer& transfer) {
  GitRepo guarded = without_own_programs(repo);
  const std::vector<std::string> own =
      own_setting_keys(repo, "^(credential\\..*helper|core\\.alternaterefscommand)$");
  // An empty helper comes last and drops them all, the user's own too: a fetch without them may
  // fail to sign in, and then tells no more than that the server wasn't checked.
  if (std::ranges::any_of(own,
                          [](const std::string& key) { return key.starts_with("credential."); })) {
    guarded.settings.emplace_back("credential.helper", "");
  }
  // A repository that borrows another's objects may name a program that lists that one's refs.
  // Listing none only makes the fetch ask the server for a little more.
  if (std::ranges::find(own, "core.alternaterefscommand") != own.end()) {
    guarded.settings.emplace_back("core.alternateRefsCommand", "true");
  }
  const Args args = {
      "fetch", "--progress", "--prune", "--no-recurse-submodules", "--upload-pack=git-upload-pack",
      "--",    remote};
  if (!run_git_network(guarded, args, transfer, Trust::Limited).success) {
    throw GitError::unchecked();
  }
}

/// The current branch and where it is shared.
struct SharedBranch {
  std::string name;
  std::string remote;
  bool has_upstream = false;
};

SharedBranch read_shared_branch(const GitRepo& repo) {
  const GitStatus status = require_git_status(repo);
  const auto& head = status.branch.head;
  if (!head) throw GitError::detached();
  const auto remote = status.remotes.empty() ? std::nullopt : remote_for_branch(repo, *head);
  if (!remote) throw GitError::no_remote();
  return {*head, *remote, status.branch.upstream.has_value()};
}

}  // namespace

MergeResult pull(const GitRepo& repo, const Transfer& transfer) {
  const SharedBranch branch = read_shared_branch(repo);
  if (!branch.has_upstream) throw GitError::no_upstream(branch.name);
  const GitOutput run = run_git_network(
      repo, {"pull", "--progress", "--no-rebase", "--ff", "--no-edit", "--no-stat"}, transfer);
  return merge_outcome(repo, run, remote_host(repo, branch.remote));
}

bool fetch(const GitRepo& repo, const Transfer& transfer, Trust trust) {
  const auto remote = remote_for_branch(repo, require_git_status(repo).branch.head.value_or(""));
  if (!remote) return false;
  // The name comes from the repository's settings, and must never be read as an option.
  if (trust == Trust::Limited) {
    fetch_with_limited_trust(repo, *remote, transfer);
  } else {
    exchange_with(repo, *remote, {"fetch", "--progress", "--prune", "--", *remote}, transfer);
  }
  return true;
}

void push(const GitRepo& repo, bool publish, const Transfer& transfer) {
  const SharedBranch branch = read_shared_branch(repo);
  Args args = {"push", "--progress"};
  if (!branch.has_upstream) {
    if (!publish) throw GitError::no_upstream(branch.name);
    args.insert(args.end(),
                {"--set-upstream", "--", branch.remote, "HEAD:refs/heads/" + branch.name});
  }
  exchange_with(repo, branch.remote, args, transfer);
}

}  // namespace orvu::git

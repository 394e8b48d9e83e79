#include "git/network.h"

#include "git/classify.h"
#include "git/remotes.h"
#include "git/status.h"
#include "platform/environment.h"

namespace orvu::git {
namespace {

/// Git needs a moment to remove its lock files; left behind, they would block every later change.
constexpr std::chrono::seconds time_to_clean_up{2};

/// Keeps ssh from waiting for a password or a dead server, unless the user has set it up.
void add_ssh_default(const GitRepo& repo, Launch& launch) {
  constexpr const char* variable = "GIT_SSH_COMMAND";
  if (environment_variable_as_set(variable) || read_git_config(repo, "core.sshCommand")) return;
  launch.environment[variable] = "ssh -o BatchMode=yes -o ConnectTimeout=20";
}

GitOutput run_git_network(const GitRepo& repo, const Args& args, const Transfer& transfer) {
  Launch launch = git_launch(repo, args);
  add_ssh_default(repo, launch);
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

bool fetch(const GitRepo& repo, const Transfer& transfer) {
  const auto remote = remote_for_branch(repo, require_git_status(repo).branch.head.value_or(""));
  if (!remote) return false;
  // The name comes from the repository's settings, and must never be read as an option.
  exchange_with(repo, *remote, {"fetch", "--progress", "--prune", "--", *remote}, transfer);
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

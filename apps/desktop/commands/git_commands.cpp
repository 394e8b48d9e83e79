/*
 * Registers the git commands by name, pairing a list of argument names with a handler whose
 * parameters follow the same order. Handlers for work inside one repository hand a git function
 * and its arguments to runner.local, while pull, fetch and push go through runner.network with a
 * stop token and report progress as events. Pull and push add the repository to the runner's
 * trusted set, and fetch only reads that set to choose how far to trust the repository's settings.
 * The handlers hold references to the runner and the events, so both must outlive the registered
 * commands.
 */
#include "commands/git_commands.h"

#include "git/branches.h"
#include "git/commit.h"
#include "git/conflicts.h"
#include "git/diff.h"
#include "git/discard.h"
#include "git/history.h"
#include "git/init.h"
#include "git/network.h"
#include "git/remotes.h"
#include "git/status.h"

namespace orvu {
namespace {

using git::GitRepo;
using git::GitRunner;
using OptionalText = std::optional<std::string>;

void add_repository_commands(Commands& commands, GitRunner& runner) {
  commands.async("git_status", {"project"},
                 [&](Path project) { return runner.local(project, git::read_git_status); });

  // The name and email may be left out, since OptionalText accepts a missing key, but the message
  // is required. Without an identity git knows of, the call fails with an error of kind
  // "identity", and the caller can repeat it with both filled in.
  commands.async("git_init", {"project", "ignorePdf", "name", "email", "message"},
                 [&](Path project, OptionalText ignore_pdf, OptionalText name, OptionalText email,
                     std::string message) {
                   // The inner braces build the identity part of FirstCommit, so the order of
                   // ignore_pdf, identity and message has to follow that struct's fields.
                   runner.local(project, git::init_repository,
                                git::FirstCommit{ignore_pdf, {name, email}, message});
                 });

  commands.async("git_set_identity", {"project", "name", "email"},
                 [&](Path project, std::string name, std::string email) {
                   runner.local(project, git::set_git_identity, name, email);
                 });

  commands.async("git_add_remote", {"project", "url"}, [&](Path project, std::string url) {
    runner.local(project, git::add_remote, url);
  });

  commands.async("git_commit", {"project", "message", "paths"},
                 [&](Path project, std::string message, std::vector<std::string> paths) {
                   return runner.local(project, git::commit_changes, message, paths);
                 });
}

void add_branch_commands(Commands& commands, GitRunner& runner) {
  commands.async("git_branches", {"project"},
                 [&](Path project) { return runner.local(project, git::list_branches); });

  // Only the remote is optional here. A call without it, such as a switch back to main, passes an
  // empty value on to switch_branch.
  commands.async("git_switch", {"project", "name", "remote"},
                 [&](Path project, std::string name, OptionalText remote) {
                   runner.local(project, git::switch_branch, name, remote);
                 });

  commands.async("git_create_branch", {"project", "name"}, [&](Path project, std::string name) {
    runner.local(project, git::create_branch, name);
  });

  commands.async("git_merge", {"project", "name"}, [&](Path project, std::string name) {
    return runner.local(project, git::merge_branch, name);
  });
}

void add_history_commands(Commands& commands, GitRunner& runner) {
  // The path is optional, but skip and limit are not: a caller that pages through the log has to
  // send both numbers every time.
  commands.async("git_log", {"project", "path", "skip", "limit"},
                 [&](Path project, OptionalText path, uint64_t skip, uint64_t limit) {
                   return runner.local(project, git::read_git_log, path, skip, limit);
                 });

  commands.async("git_show_text", {"project", "rev", "path"},
                 [&](Path project, std::string rev, std::string path) {
                   return runner.local(project, git::show_text, rev, path);
                 });

  commands.async("git_restore_file", {"project", "rev", "path", "target"},
                 [&](Path project, std::string rev, std::string path, std::string target) {
                   runner.local(project, git::restore_file, rev, path, target);
                 });

  commands.async("git_diff", {"project", "change"}, [&](Path project, git::Change change) {
    return runner.local(project, git::diff_change, change);
  });

  commands.async("git_discard", {"project", "change"}, [&](Path project, git::Change change) {
    runner.local(project, git::discard_change, change);
  });

  commands.async("git_commit_diff", {"project", "rev", "path", "oldPath"},
                 [&](Path project, std::string rev, std::string path, OptionalText old_path) {
                   return runner.local(project, git::diff_commit_file, rev, path, old_path);
                 });
}

void add_conflict_commands(Commands& commands, GitRunner& runner) {
  commands.async("git_conflict", {"project", "path"}, [&](Path project, std::string path) {
    return runner.local(project, git::read_conflict, path);
  });

  commands.async("git_resolve_side", {"project", "path", "side"},
                 [&](Path project, std::string path, git::ConflictSide side) {
                   runner.local(project, git::resolve_side, path, side);
                 });

  commands.async("git_mark_resolved", {"project", "path"}, [&](Path project, std::string path) {
    runner.local(project, git::mark_resolved, path);
  });

  commands.async("git_abort_merge", {"project"},
                 [&](Path project) { runner.local(project, git::abort_merge); });
}

git::ProgressSink emit_git_progress(Events& events, const char* operation) {
  return [&events, operation](const git::GitProgress& progress) {
    events.emit("git://progress", Json{{"operation", operation},
                                       {"phase", progress.phase},
                                       {"percent", encode_json(progress.percent)}});
  };
}

void add_network_commands(Commands& commands, GitRunner& runner, Events& events) {
  // The stop token has no entry in the list of argument names, because it doesn't come from the
  // caller's JSON. It must stay the last parameter, after the named ones.
  commands.async("git_pull", {"project"}, [&](Path project, std::stop_token quit) {
    // There are two tokens: quit belongs to the command and goes to the runner, and stop is what
    // the runner gives the work. Git has to watch stop, or it would miss a stop that comes from
    // the runner alone.
    return runner.network(project, quit, [&](const GitRepo& repo, std::stop_token stop) {
      // A pull is the user's own act, so it vouches for the repository. This comes before git
      // runs, and nothing here takes it back if the pull then fails.
      runner.trusted().add(repo);
      return git::pull(repo, {stop, emit_git_progress(events, "pull")});
    });
  });

  commands.async("git_fetch", {"project"}, [&](Path project, std::stop_token quit) {
    return runner.network(project, quit, [&](const GitRepo& repo, std::stop_token stop) {
      // Orvu fetches by itself, and only the user's own pull or push vouches for the repository.
      const auto trust = runner.trusted().contains(repo) ? git::Trust::Full : git::Trust::Limited;
      // A fetch never adds to the trusted set, so repeated fetches can't raise a repository from
      // Limited to Full. Under Limited an upload-pack program named in the repository's settings
      // isn't run.
      return git::fetch(repo, {stop, emit_git_progress(events, "fetch")}, trust);
    });
  });

  commands.async("git_push", {"project", "publish"},
                 [&](Path project, bool publish, std::stop_token quit) {
                   runner.network(project, quit, [&](const GitRepo& repo, std::stop_token stop) {
                     runner.trusted().add(repo);
                     git::push(repo, publish, {stop, emit_git_progress(events, "push")});
                   });
                 });

  // Takes no project, because it acts on the runner as a whole. A cancel while nothing runs
  // doesn't carry over to the next operation.
  commands.sync("git_cancel", {}, [&] { runner.cancel(); });
}

}  // namespace

// The single entry point for the git commands. Only the network group needs events, since the
// other groups report nothing while they run.
void add_git_commands(Commands& commands, GitRunner& runner, Events& events) {
  add_repository_commands(commands, runner);
  add_branch_commands(commands, runner);
  add_history_commands(commands, runner);
  add_conflict_commands(commands, runner);
  add_network_commands(commands, runner, events);
}

}  // namespace orvu

/*
 * Lists a repository's branches and switches between them by running Git. The listing takes one
 * for-each-ref call, whose lines become branches, lose their duplicates and are then sorted.
 * Switching and creating both check the name first, because it ends up as an argument on Git's
 * command line, where a leading dash would make it an option.
 */
#include "git/branches.h"

#include <unordered_set>

#include "git/fields.h"
#include "git/remotes.h"

namespace orvu::git {
namespace {

// The number and order of these fields must match the unpacking in read_branch. Git writes a NUL
// for %00, which can't occur in a ref or a subject.
constexpr const char* listing_format =
    "--format=%(refname)%00%(HEAD)%00%(upstream:short)%00%(upstream:track,nobracket)%00"
    "%(committerdate:unix)%00%(contents:subject)";

/// `tracking` is "ahead 3, behind 2", one half of that, "gone" or empty.
void read_tracking(std::string_view tracking, GitBranch& branch) {
  for (std::string_view piece : split(tracking, ", ")) {
    if (consume_prefix(piece, "ahead ")) {
      branch.ahead = parse_number<uint32_t>(piece).value_or(0);
    } else if (consume_prefix(piece, "behind ")) {
      branch.behind = parse_number<uint32_t>(piece).value_or(0);
    } else if (piece == "gone") {
      branch.gone = true;
    }
  }
}

/// The remote that `ref` belongs to. A remote's name may hold slashes, so the longest fit wins.
std::optional<std::string> remote_of(std::string_view ref,
                                     const std::vector<std::string>& remotes) {
  std::optional<std::string> owner;
  for (const std::string& remote : remotes) {
    // With the remotes "team" and "team/archive", the ref "team/archive/old" belongs to the
    // second, and its branch is "old".
    if (ref.starts_with(remote + "/") && (!owner || remote.size() > owner->size())) owner = remote;
  }
  return owner;
}

std::optional<GitBranch> read_branch(std::string_view line,
                                     const std::vector<std::string>& remotes) {
  const auto fields = split_fields<6>(line, nul);
  if (!fields) return std::nullopt;
  auto [ref, head_marker, upstream, tracking, seconds, subject] = *fields;
  GitBranch branch;
  // Git gives seconds, the record holds milliseconds: 1700000001 becomes 1700000001000.
  branch.time = parse_number<uint64_t>(seconds).value_or(0) * 1000;
  branch.summary = subject;
  if (consume_prefix(ref, "refs/heads/")) {
    branch.name = ref;
    branch.current = head_marker == "*";
    if (!upstream.empty()) branch.upstream = upstream;
    read_tracking(tracking, branch);
    return branch;
  }
  if (consume_prefix(ref, "refs/remotes/")) branch.remote = remote_of(ref, remotes);
  if (!branch.remote) return std::nullopt;
  branch.name = ref.substr(branch.remote->size() + 1);
  // A remote's HEAD only points to one of its other branches, so it isn't listed.
  if (branch.name == "HEAD") return std::nullopt;
  return branch;
}

}  // namespace

std::vector<GitBranch> list_branches(const GitRepo& repo) {
  const auto remotes = list_remotes(repo);
  const std::string listing =
      git_output_text(repo, {"for-each-ref", listing_format, "refs/heads", "refs/remotes"});

  // Git lists refs by name, so every local branch is known before the first remote one.
  std::vector<GitBranch> branches;
  std::unordered_set<std::string> names, upstreams;
  for (const std::string_view line : split_lines(listing)) {
    auto branch = read_branch(line, remotes);
    if (!branch) continue;
    if (branch->upstream) upstreams.insert(*branch->upstream);
    // A local branch may track one of a different name, which the check by name below would miss.
    if (branch->remote && upstreams.contains(*branch->remote + "/" + branch->name)) continue;
    // The first branch of a name wins: a local "main" hides "origin/main", and of two remotes with
    // "notes" the one listed earlier stays.
    if (names.insert(branch->name).second) branches.push_back(std::move(*branch));
  }
  std::ranges::stable_sort(branches, std::greater(), [](const GitBranch& branch) {
    // With std::greater, true comes before false and a later time before an earlier one. Ties keep
    // Git's order by name.
    return std::tuple(!branch.remote, branch.current, branch.time);
  });
  return branches;
}

void check_branch_name(const GitRepo& repo, std::string_view name) {
  const std::string trimmed(trim(name));
  if (trimmed.empty() || trimmed.starts_with('-') ||
      !run_git(repo, {"check-ref-format", "--branch", trimmed}).success) {
    throw GitError::invalid_branch(trimmed);
  }
}

void switch_branch(const GitRepo& repo, const std::string& name,
                   const std::optional<std::string>& remote) {
  check_branch_name(repo, name);
  if (!remote) {
    // With --no-guess, a name that exists only on a server fails here instead of quietly creating
    // a tracking branch.
    run_git_classified(repo, {"switch", "--quiet", "--no-guess", name});
    return;
  }
  const std::string tracked = *remote + "/" + name;
  // The check above covered the name alone, but this argument starts with the remote, which may
  // bring a dash of its own.
  if (tracked.starts_with('-')) throw GitError::invalid_branch(tracked);
  run_git_classified(repo, {"switch", "--quiet", "--track", tracked});
}

void create_branch(const GitRepo& repo, std::string_view typed_name) {
  const std::string name(trim(typed_name));
  check_branch_name(repo, name);
  // Asking for the full ref first gives an existing branch its own kind of error.
  if (run_git(repo, {"show-ref", "--verify", "--quiet", "refs/heads/" + name}).success) {
    throw GitError::branch_exists(name);
  }
  run_git_classified(repo, {"switch", "--quiet", "--create", name});
}

}  // namespace orvu::git

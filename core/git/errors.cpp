/*
 * Makes the errors that Git operations throw, each pairing a kind that the interface can act on
 * with a sentence for the user. The constructor is private, so other code gets its errors from the
 * named functions, which keep kind and wording together. Those about a server take its host, and
 * those about files pass the full list on beside a sentence that names only a few. failure_value
 * then turns the error into JSON.
 */
#include "git/errors.h"

#include <span>

#include "base/record.h"
#include "base/text.h"

namespace orvu::git {
namespace {

constexpr std::string_view github_host = "github.com";

// The label for a missing host has a capital because it opens a sentence. Names are compared
// exactly, so a subdomain of a known host is shown as it is.
std::string remote_host_label(const Host& host) {
  if (!host) return "The server";
  if (host == github_host) return "GitHub";
  if (host == "gitlab.com") return "GitLab";
  if (host == "bitbucket.org") return "Bitbucket";
  return *host;
}

}  // namespace

// The sentence goes to the base class, and what() gives it back in failure_value.
GitError::GitError(Kind kind, const std::string& message, std::vector<std::string> files)
    : StructuredError(message), kind_(kind), files_(std::move(files)) {}

// All three keys are present for each kind; "files" is an empty list when the failure is about
// none.
Json GitError::failure_value() const {
  return {{"kind", encode_json(kind_)}, {"message", what()}, {"files", encode_json(files_)}};
}

GitError GitError::missing() {
  return {Kind::Missing,
          "Orvu couldn't find Git on this computer. Install it with your package manager or from "
          "git-scm.com, then try again."};
}

GitError GitError::not_repository() {
  return {Kind::NotRepository, "This project isn't tracked with Git."};
}

GitError GitError::sign_in(const Host& host) {
  // A missing host never equals a name, so it falls through to the general advice below.
  if (host == github_host) {
    return {
        Kind::SignIn,
        "GitHub rejected the sign-in. Set up the GitHub CLI (run gh auth login in a terminal) or "
        "an SSH key, then try again."};
  }
  return {Kind::SignIn,
          fmt::format("{} rejected the sign-in. Make sure Git can sign in from a terminal, for "
                      "example with an SSH key or a credential helper, then try again.",
                      remote_host_label(host))};
}

// The host stands in the middle of the sentence here, so a missing one needs "the server" in lower
// case instead of the label's "The server".
GitError GitError::offline(const Host& host) {
  return {Kind::Offline,
          fmt::format("Orvu couldn't reach {}. Check your internet connection and try again.",
                      host ? remote_host_label(host) : "the server")};
}

// The label opens this sentence, so it also fits when the host is missing.
GitError GitError::remote_not_found(const Host& host) {
  return {Kind::RemoteNotFound,
          fmt::format("{} couldn't find this repository. Check the address, and that you're signed "
                      "in with an account that can see it.",
                      remote_host_label(host))};
}

GitError GitError::no_remote() {
  return {Kind::NoRemote,
          "This project isn't connected to a server yet. Add the address of a repository, for "
          "example one on GitHub, to share it."};
}

// The branch is shown exactly as the caller gives it.
GitError GitError::no_upstream(std::string_view branch) {
  return {Kind::NoUpstream,
          fmt::format("The branch {} isn't on the server yet. Publish it first.", branch)};
}

GitError GitError::detached() {
  return {Kind::Detached,
          "You're looking at an older version, not a branch. Switch to a branch or create one "
          "first."};
}

GitError GitError::rejected() {
  return {Kind::Rejected,
          "The server has changes you don't have yet. Pull them first, then push again."};
}

// The list may be empty when the files aren't known, and the sentence then speaks of some changes.
// With a.tex and b.tex it begins "Your uncommitted changes to a.tex, b.tex would be lost."
GitError GitError::would_overwrite(const std::vector<std::string>& files) {
  const std::string changes = files.empty()
                                  ? "Some of your uncommitted changes"
                                  : "Your uncommitted changes to " + short_file_list(files);
  return {Kind::WouldOverwrite,
          changes + " would be lost. Commit or discard them first, then try again.", files};
}

// Expects at least one file, since the sentence opens with their names. The verb follows the
// count: one file "contains", two "contain".
GitError GitError::unresolved(const std::vector<std::string>& files) {
  return {Kind::Unresolved,
          fmt::format("{} still {} conflict markers. Keep the text you want in each place, delete "
                      "the marker lines, then commit again.",
                      short_file_list(files), files.size() == 1 ? "contains" : "contain"),
          files};
}

GitError GitError::identity() {
  return {Kind::Identity, "Git needs your name and email before it can commit."};
}

// The name is repeated as given, so that the user sees which one was refused.
GitError GitError::invalid_branch(std::string_view name) {
  return {Kind::InvalidBranch,
          fmt::format("{} can't be used as a branch name. Use letters, numbers, dashes and "
                      "slashes, without spaces.",
                      name)};
}

GitError GitError::branch_exists(std::string_view name) {
  return {Kind::BranchExists, fmt::format("There's already a branch called {}.", name)};
}

GitError GitError::nothing_to_commit() {
  return {Kind::NothingToCommit, "There are no changes to commit."};
}

GitError GitError::busy() {
  return {Kind::Busy,
          "Another Git program is working on this project right now. Wait a moment and try again."};
}

GitError GitError::cancelled() {
  return {Kind::Cancelled, "Cancelled."};
}

GitError GitError::unchecked() {
  return {Kind::Unchecked, "The server wasn't checked."};
}

// For failures without a kind of their own: the caller's sentence is shown unchanged, as when the
// Trash refuses a file during a discard.
GitError GitError::failed(const std::string& message) {
  return {Kind::Failed, message};
}

// Up to three files are all named. Four give "a, b, c and 1 more", five "a, b, c and 2 more".
std::string short_file_list(const std::vector<std::string>& files) {
  constexpr size_t named = 3;
  if (files.size() <= named) return join(files, ", ");
  // More than three files are certain here, so taking the first three is valid and the subtraction
  // can't wrap around.
  return fmt::format("{} and {} more", join(std::span(files).first(named), ", "),
                     files.size() - named);
}

}  // namespace orvu::git

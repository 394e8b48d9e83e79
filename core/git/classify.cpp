/*
 * Turns Git's error output into one kind of failure by looking for known phrases. The tests run
 * from the specific to the general, and the first that fits decides. Phrases are sought in a
 * lower-cased copy, while file names and the closing summary come from the original text, so that
 * they keep their spelling. Only output that fits no kind is shortened to a sentence.
 */
#include "git/classify.h"

#include <set>
#include <span>

#include "base/text.h"

namespace orvu::git {
namespace {

// All phrases in these tables have to be lower case, since the text they are compared with is.
constexpr std::string_view overwrite_signs[] = {"would be overwritten by", "would be removed by"};

constexpr std::string_view identity_signs[] = {"please tell me who you are",
                                               "author identity unknown", "empty ident name",
                                               "unable to auto-detect email"};

constexpr std::string_view rejection_signs[] = {"[rejected]", "non-fast-forward", "fetch first",
                                                "updates were rejected"};

constexpr std::string_view sign_in_signs[] = {
    "authentication failed",        "could not read username",
    "could not read password",      "terminal prompts disabled",
    "permission denied (publickey", "permission denied, please try again",
    "invalid username or password", "access denied",
    "returned error: 401",          "returned error: 403",
    "host key verification failed", "support for password authentication was removed"};

constexpr std::string_view offline_signs[] = {
    "could not resolve host", "failed to connect",      "connection timed out",
    "operation timed out",    "network is unreachable", "connection refused",
    "no route to host",       "unable to access",       "could not read from remote repository"};

bool shows_any(std::string_view text, std::span<const std::string_view> signs) {
  return std::ranges::any_of(signs, [&](std::string_view sign) { return contains(text, sign); });
}

/// The indented paths under each warning. Tracked and untracked files come in separate blocks.
std::vector<std::string> endangered_files(std::string_view errors) {
  // The set sorts the paths and drops a file that both blocks name.
  std::set<std::string> files;
  bool collecting = false;
  for (const std::string_view line : split_lines(errors)) {
    if (shows_any(line, overwrite_signs)) {
      collecting = true;
    } else if (collecting && line.starts_with('\t')) {
      files.emplace(trim(line));
    } else {
      // Any line without a tab ends the block, so an indented line further down isn't taken for a
      // path.
      collecting = false;
    }
  }
  return {files.begin(), files.end()};
}

std::string_view without_labels(std::string_view line) {
  // Each label goes as often as it repeats, in this order: "fatal: fatal: error: x" leaves "x".
  for (const std::string_view label : {"fatal: ", "error: ", "remote: "}) {
    while (line.starts_with(label)) line.remove_prefix(label.size());
  }
  return line;
}

std::string summarize_git_stderr(std::string_view errors) {
  constexpr size_t most_lines = 4;
  std::vector<std::string_view> kept;
  for (std::string_view line : split_lines(errors)) {
    line = trim(line);
    // Git redraws its progress with carriage returns. The line is trimmed by now, so one that
    // merely ends in "\r\n" isn't mistaken for progress.
    const bool is_progress = contains(line, "\r");
    if (line.empty() || line.starts_with("hint:") || is_progress) continue;
    kept.push_back(without_labels(line));
    if (kept.size() == most_lines) break;
  }
  const std::string text = join(kept, " ");
  if (text.empty()) return "Git stopped without saying why.";
  // Only the first byte is raised, and only if it is ASCII, so a sentence that starts with "ü"
  // stays intact.
  return ascii_upper(text.substr(0, 1)) + text.substr(1) + (text.ends_with('.') ? "" : ".");
}

}  // namespace

GitError classify_git_error(std::string_view errors, const Host& host) {
  // The order matters: Git closes most refusals with the words it also has for being offline.
  const std::string text = unicode_lower(errors);
  // Both phrases are needed: a lock that can't be created for lack of permission doesn't mean that
  // another process is at work.
  if (contains(text, "index.lock") && contains(text, "file exists")) return GitError::busy();
  if (shows_any(text, overwrite_signs)) return GitError::would_overwrite(endangered_files(errors));
  if (shows_any(text, identity_signs)) return GitError::identity();
  if (shows_any(text, rejection_signs)) return GitError::rejected();
  if ((contains(text, "repository") && contains(text, "not found")) ||
      contains(text, "does not appear to be a git repository")) {
    return GitError::remote_not_found(host);
  }
  // Has to precede the offline test: a refused HTTPS request reads "unable to access ... returned
  // error: 403" and shows signs of both.
  if (shows_any(text, sign_in_signs)) return GitError::sign_in(host);
  if (shows_any(text, offline_signs)) return GitError::offline(host);
  if (contains(text, "not a git repository")) return GitError::not_repository();
  return GitError::failed(summarize_git_stderr(errors));
}

}  // namespace orvu::git

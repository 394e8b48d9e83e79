/*
 * Lists and adds remotes, chooses the one for a branch, and finds the server's name in an address
 * for use in messages. The names come from Git on each call, so nothing here is remembered.
 */
#include "git/remotes.h"

#include "base/text.h"

namespace orvu::git {
namespace {

constexpr const char* origin = "origin";

bool has_origin(const std::vector<std::string>& remotes) {
  return std::ranges::count(remotes, origin) > 0;
}

std::string_view before_first(std::string_view text, char separator) {
  return text.substr(0, text.find(separator));
}

// Cuts at the last "@", since a password may hold one too.
std::string_view without_user(std::string_view authority) {
  return split(authority, "@").back();
}

}  // namespace

std::vector<std::string> list_remotes(const GitRepo& repo) {
  const std::string output = git_output_text(repo, {"remote"});
  std::vector<std::string> remotes;
  for (const std::string_view line : split_lines(output)) {
    if (!line.empty()) remotes.emplace_back(line);
  }
  return remotes;
}

void add_remote(const GitRepo& repo, std::string_view pasted) {
  const auto words = split_words(pasted);
  // Git would read a leading dash as an option.
  if (words.size() != 1 || words[0].starts_with('-')) {
    throw GitError::failed(
        "Paste the repository address, for example https://github.com/you/thesis.git.");
  }
  // With both names taken this is "upstream" again, and Git refuses it.
  const char* name = has_origin(list_remotes(repo)) ? "upstream" : origin;
  run_git_classified(repo, {"remote", "add", name, std::string(words[0])});
}

std::optional<std::string> remote_for_branch(const GitRepo& repo, std::string_view branch) {
  // A configured name is returned as it stands, even if no such remote exists.
  if (auto chosen = read_git_config(repo, fmt::format("branch.{}.remote", branch))) return chosen;
  const auto remotes = list_remotes(repo);
  if (remotes.empty()) return std::nullopt;
  return has_origin(remotes) ? origin : remotes.front();
}

Host remote_host(const GitRepo& repo, std::string_view remote) {
  std::optional<std::string> address;
  // A message reads well enough without the name, so a failure here must not hide the real one.
  attempt([&] { address = read_git_config(repo, fmt::format("remote.{}.url", remote)); });
  return address ? host_of_address(*address) : std::nullopt;
}

Host host_of_address(std::string_view address) {
  std::string_view host;
  if (const auto url = split_once(address, "://")) {
    // The path goes first, as it may hold "@" or ":". "ada:p@ss@host:8443/a@b" becomes
    // "ada:p@ss@host:8443", then "host:8443", then "host".
    host = before_first(without_user(before_first(url->second, '/')), ':');
  } else if (contains(address, ":") && !address.starts_with('/')) {
    host = without_user(before_first(address, ':'));
  }
  if (host.empty()) return std::nullopt;
  return unicode_lower(host);
}

}  // namespace orvu::git

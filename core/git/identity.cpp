/*
 * Reads and stores the author's name and address through Git's configuration.
 */
#include "git/identity.h"

#include "base/text.h"

namespace orvu::git {

GitIdentity read_identity(const GitRepo& repo) {
  return {read_git_config(repo, "user.name"), read_git_config(repo, "user.email")};
}

void check_identity(std::string_view name, std::string_view email) {
  if (is_blank(name) || !contains(email, "@")) {
    throw GitError::failed("Enter your name and an email address.");
  }
}

void set_git_identity(const GitRepo& repo, std::string_view name, std::string_view email) {
  // Both values are checked before either is written, so a bad address can't leave a new name
  // stored beside the old address.
  check_identity(name, email);
  run_git_classified(repo, {"config", "user.name", std::string(trim(name))});
  run_git_classified(repo, {"config", "user.email", std::string(trim(email))});
}

}  // namespace orvu::git

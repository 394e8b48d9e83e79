#pragma once

#include <optional>
#include <string>

#include "base/record.h"
#include "git/run.h"

namespace orvu::git {

/// The author of new commits, as far as it is known.
struct GitIdentity {
  std::optional<std::string> name;
  std::optional<std::string> email;

  bool is_complete() const { return name && email; }

  static constexpr auto record() {
    return Record{"GitIdentity", Field{"name", &GitIdentity::name},
                  Field{"email", &GitIdentity::email}};
  }
};

/// The identity that Git's settings give in the project folder.
GitIdentity read_identity(const GitRepo& repo);

/// Refuses a blank name, and an address without "@".
void check_identity(std::string_view name, std::string_view email);

/// Checks an identity and stores it, trimmed, for this repository alone.
void set_git_identity(const GitRepo& repo, std::string_view name, std::string_view email);

}  // namespace orvu::git

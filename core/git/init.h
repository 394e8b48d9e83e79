#pragma once

#include <optional>
#include <string>

#include "git/identity.h"

namespace orvu::git {

struct FirstCommit {
  /// The project-relative path of a PDF to leave out of the repository.
  std::optional<std::string> ignore_pdf;
  /// Stored in the repository when it is complete; otherwise Git's settings must name the author.
  GitIdentity author;
  std::string message;
};

/// Makes the project folder a repository and commits its sources. A `.gitignore` that is already
/// there stays as it is. Nothing is created for a folder that is tracked or an unknown author.
void init_repository(const GitRepo& repo, const FirstCommit& first);

}  // namespace orvu::git

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/enum_names.h"
#include "base/json.h"

namespace orvu::git {

/// The server that a network operation talked to, when its address names one.
using Host = std::optional<std::string>;

/// How every Git command fails: a kind for the interface to act on, and a sentence to show.
class GitError : public StructuredError {
 public:
  enum class Kind {
    Missing,
    NotRepository,
    SignIn,
    Offline,
    RemoteNotFound,
    NoRemote,
    NoUpstream,
    Detached,
    Rejected,
    WouldOverwrite,
    Unresolved,
    Identity,
    InvalidBranch,
    BranchExists,
    NothingToCommit,
    Busy,
    Cancelled,
    Unchecked,
    Failed,
  };

  static GitError missing();
  static GitError not_repository();
  static GitError sign_in(const Host& host);
  static GitError offline(const Host& host);
  static GitError remote_not_found(const Host& host);
  static GitError no_remote();
  static GitError no_upstream(std::string_view branch);
  static GitError detached();
  static GitError rejected();
  static GitError would_overwrite(const std::vector<std::string>& files);
  static GitError unresolved(const std::vector<std::string>& files);
  static GitError identity();
  static GitError invalid_branch(std::string_view name);
  static GitError branch_exists(std::string_view name);
  static GitError nothing_to_commit();
  static GitError busy();
  static GitError cancelled();
  /// A fetch that Orvu started by itself didn't reach the server, for whatever reason.
  static GitError unchecked();
  static GitError failed(const std::string& message);

  Kind kind() const { return kind_; }
  /// The files that the failure is about; empty for most kinds.
  const std::vector<std::string>& files() const { return files_; }

  /// {kind, message, files}.
  Json failure_value() const override;

 private:
  GitError(Kind kind, const std::string& message, std::vector<std::string> files = {});

  Kind kind_;
  std::vector<std::string> files_;
};

constexpr auto enum_names(GitError::Kind) {
  return std::array{"missing",        "notRepository",  "signIn",          "offline",
                    "remoteNotFound", "noRemote",       "noUpstream",      "detached",
                    "rejected",       "wouldOverwrite", "unresolved",      "identity",
                    "invalidBranch",  "branchExists",   "nothingToCommit", "busy",
                    "cancelled",      "unchecked",      "failed"};
}

/// "a, b, c and 2 more".
std::string short_file_list(const std::vector<std::string>& files);

}  // namespace orvu::git

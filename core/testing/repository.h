#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "git/run.h"
#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu::git {

using Files = std::initializer_list<std::pair<std::string_view, std::string_view>>;

/// A folder to run the installed Git in. While it lives, Git sees no settings of this computer.
class GitFolder : public TempFolder {
 public:
  using TempFolder::TempFolder;

  /// For the project that is this folder, or its `subfolder`.
  GitRepo repo(const Path& subfolder = {}) const;
  /// The output of a run that has to succeed, without the line feeds at its end.
  std::string git(const Args& args) const { return git_output_text(repo(), args); }

 private:
  ScopedVariable no_system_settings_{"GIT_CONFIG_NOSYSTEM", "1"};
  ScopedVariable no_user_settings_{"GIT_CONFIG_GLOBAL", "/dev/null"};
};

/// An empty bare repository that plays the server.
class BareRemote : public GitFolder {
 public:
  BareRemote();
};

/// A work tree on the branch "main", with an author.
class TestRepository : public GitFolder {
 public:
  /// Starts with a commit of `files`, or without any when there are none.
  TestRepository(Files files = {});
  /// A clone.
  explicit TestRepository(const BareRemote& remote);

  /// Writes `files`, commits everything, and answers the id of the commit.
  std::string commit(Files files, const std::string& message = "Edit") const;
  /// Adds `remote` as "origin" and publishes the current branch there.
  void publish(const BareRemote& remote) const;
  /// Commits `theirs` on a new branch "theirs" and `ours` here, then starts to merge that branch.
  void start_merge(Files ours, Files theirs) const;
  /// Answers the id of a copy of the commit `rev` that carries a signature, which no key made.
  std::string signed_copy(const std::string& rev) const;

 private:
  void set_author() const;
};

/// The kind of the `GitError` that `operation` throws, or "no failure".
std::string failure_kind(const std::function<void()>& operation);

}  // namespace orvu::git

/*
 * Finds the Git executable for each piece of work and guards the turn of network work; each has
 * its own mutex, so `cancel` doesn't wait for a search.
 */
#include "git/runner.h"

#include "platform/environment.h"
#include "platform/folders.h"

namespace orvu::git {
namespace {

Path search_for_git() {
  std::vector<Path> folders = search_path_folders();
  folders.insert(folders.end(), {"/usr/bin", "/usr/local/bin"});
  const auto found = find_program("git", folders);
  if (!found) throw GitError::missing();
  return *found;
}

}  // namespace

GitRepo GitRunner::find_git(const Path& project) {
  Path folder = canonical_path(project);
  const std::scoped_lock lock(executable_mutex_);
  if (!is_executable_file(git_executable_)) git_executable_ = search_for_git();
  return {git_executable_, std::move(folder)};
}

std::stop_source GitRunner::claim_network() {
  const std::scoped_lock lock(cancel_mutex_);
  // A flag with its stop requested counts as free, whether its work has ended or was cancelled and
  // still runs.
  if (cancel_flag_ && !cancel_flag_->stop_requested()) throw GitError::busy();
  return cancel_flag_.emplace();
}

void GitRunner::cancel() {
  const std::scoped_lock lock(cancel_mutex_);
  if (cancel_flag_) cancel_flag_->request_stop();
}

}  // namespace orvu::git

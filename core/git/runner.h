#pragma once

#include <mutex>
#include <stop_token>

#include "git/run.h"
#include "git/trust.h"

namespace orvu::git {

/// What all Git commands share: where Git is, whose turn it is, and the means to cancel.
/// Whatever goes wrong in the work that it runs comes out as a `GitError`.
class GitRunner {
 public:
  /// Keeps the repositories that the user has pulled from or pushed to in `trust_list`, or by
  /// default in Orvu's data folder.
  explicit GitRunner(std::optional<Path> trust_list = std::nullopt)
      : trusted_(std::move(trust_list)) {}

  TrustedRepositories& trusted() { return trusted_; }

  /// Runs `work(repo, arguments...)` once no other local work is running, in any project.
  auto local(const Path& project, auto&& work, const auto&... arguments) {
    return failing_as_git([&] {
      const GitRepo repo = find_git(project);
      const std::scoped_lock lock(git_lock_);
      return work(repo, arguments...);
    });
  }

  /// Runs `work(repo, stop)` beside the local work; `stop` fires on `cancel` and on `quit`.
  /// Fails as busy while other network work runs that has not been cancelled.
  auto network(const Path& project, std::stop_token quit, auto&& work) {
    return failing_as_git([&] {
      const GitRepo repo = find_git(project);
      NetworkTurn turn{claim_network()};
      const std::stop_callback on_quit(quit, [&] { turn.flag.request_stop(); });
      return work(repo, turn.flag.get_token());
    });
  }

  /// Asks the running network work, if there is any, to stop. Never waits.
  void cancel();

 private:
  /// Raises its flag at the end, which frees the network for the next operation.
  struct NetworkTurn {
    ~NetworkTurn() { flag.request_stop(); }
    std::stop_source flag;
  };

  template <class Work>
  static std::invoke_result_t<Work> failing_as_git(Work work) {
    try {
      return work();
    } catch (const GitError&) {
      throw;
    } catch (const std::exception& error) {
      throw GitError::failed(error.what());
    }
  }

  GitRepo find_git(const Path& project);
  std::stop_source claim_network();

  TrustedRepositories trusted_;
  std::mutex git_lock_;

  std::mutex executable_mutex_;
  Path git_executable_;

  std::mutex cancel_mutex_;
  /// Of the latest network operation.
  std::optional<std::stop_source> cancel_flag_;
};

}  // namespace orvu::git

#pragma once

#include <functional>
#include <set>
#include <thread>

#include "platform/change_notifier.h"
#include "watch/changes.h"
#include "watch/written_digests.h"

namespace orvu {

/// What one burst of activity did to a project.
struct ProjectChanged {
  Path project;
  std::vector<ProjectChange> changes;
  /// Whether Git's own data changed.
  bool repository = false;

  static constexpr auto record() {
    return Record{"ProjectChanged", Field{"project", &ProjectChanged::project},
                  Field{"changes", &ProjectChanged::changes},
                  Field{"repository", &ProjectChanged::repository}};
  }
};

/// Reports what other programs do in one folder, from its construction to its destruction.
class Watcher {
 public:
  /// Runs on the watcher's thread, and must neither throw nor wait for the watcher's owner.
  using Listener = std::function<void(const ProjectChanged&)>;

  /// `root` is canonical. Throws `FileError` when it can't be watched.
  Watcher(const Path& root, Listener listener);

  const Path& root() const { return root_; }

  /// Announces that Orvu is about to write `bytes` to `file`. May be called on any thread.
  void remember(const Path& file, std::string_view bytes, OwnWrite kind);

  /// Announces that Orvu is about to take `file` away. May be called on any thread.
  void remember_removal(const Path& file);

 private:
  struct Batch;

  void run(std::stop_token stop);
  Batch collect_batch(std::stop_token stop);
  void report(const Batch& batch);
  /// Watches the files outside the project that links among `keys` lead to.
  void follow_links_out(const std::vector<std::string>& keys);

  const Path root_;
  Listener listener_;
  // The notifier starts before the first scan, so that no change falls between the two.
  ChangeNotifier notifier_;
  TreeSnapshot snapshot_;
  WrittenDigests digests_;
  std::set<std::string> links_out_;
  std::jthread thread_;
};

}  // namespace orvu

#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/error.h"
#include "platform/handle.h"

struct inotify_event;

namespace orvu {

struct ChangeNotices {
  /// What was made, written, moved or removed. A folder stands for all that it holds.
  std::vector<Path> paths;
  /// Some notices were lost, so anything may have changed.
  bool incomplete = false;
};

/// Hears of changes in a tree of folders, also in folders that join it later. It follows no link,
/// and merely reading a file is no change. For one thread at a time.
class ChangeNotifier {
 public:
  /// Whether a folder below the root is of interest. It is not asked about those inside a refusal.
  using FolderFilter = std::function<bool(const Path& folder)>;

  /// Every change from now on is noticed. Throws `FileError`.
  ChangeNotifier(Path root, FolderFilter wanted);

  /// Waits for notices, whose paths begin with the root as it was given. Answers nothing when
  /// `patience` runs out or `stop` fires.
  std::optional<ChangeNotices> wait(std::stop_token stop,
                                    std::optional<std::chrono::milliseconds> patience = {});

  /// Hears also of changes to `file`, outside the tree, which a link in it leads to; they are
  /// noticed as changes of `link`. Another program may replace the file by a rename, so its folder
  /// is watched. Answers whether that could be done.
  bool watch_linked_file(const Path& file, const Path& link);

 private:
  ChangeNotices read_notices();
  void take(const inotify_event& event, ChangeNotices& notices);
  void take_linked(const inotify_event& event, ChangeNotices& notices);
  void watch_tree(const Path& folder);
  void forget_tree(const Path& folder);

  Path root_;
  FolderFilter wanted_;
  Handle queue_;
  Handle wake_;
  std::unordered_map<int, Path> folders_;
  /// The links that outside folders' entries, by name, stand for.
  std::unordered_map<int, std::vector<std::pair<std::string, Path>>> linked_files_;
};

}  // namespace orvu

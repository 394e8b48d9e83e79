#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/error.h"

namespace orvu {

/// Where one board's files lie: in a project, or in the shared library. No folder need exist.
///
/// A cloned project may bring any links along, so paths into a space come from `research_path` and
/// `meta_path`. The research folder itself may be a link to anywhere.
class ResearchSpace {
 public:
  /// Holds the card files, their saved pages, "layout.json" and the folder "files".
  const Path& research_dir() const { return research_dir_; }
  /// The hidden folder, for removed cards, earlier versions and the state of synchronisation.
  const Path& meta_dir() const { return meta_dir_; }
  bool is_library() const { return research_dir_ == folder_; }

  /// How messages name a file of the research folder: "research/a.md", in the library "a.md".
  std::string display_path(std::string_view relative) const;

  /// The place of `relative`, whose names the caller has checked, below either folder. Throws
  /// `ProjectPathError` when a link leads it out of both the space and the real research folder.
  Path research_path(const Path& relative) const { return checked(research_dir_ / relative); }
  Path meta_path(const Path& relative) const { return checked(meta_dir_ / relative); }
  /// Whether `relative` is a regular file that `research_path` accepts.
  bool has_file(const Path& relative) const;

  /// Keeps other threads from changing cards and layout. The store's operations take it themselves;
  /// hold it around several to read, change and write as one step, but never across a request or
  /// together with the lock of another space.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() const {
    return std::unique_lock(*mutex_);
  }

  bool operator==(const ResearchSpace&) const = default;

 private:
  friend class ResearchSpaces;
  ResearchSpace(Path folder, Path research_dir, std::shared_ptr<std::recursive_mutex> mutex);

  bool holds(const Path& path) const;
  Path checked(Path path) const;

  Path folder_;
  Path research_dir_;
  Path meta_dir_;
  std::shared_ptr<std::recursive_mutex> mutex_;
};

/// Hands out the spaces, so that all users of one research folder share its lock. For any thread.
class ResearchSpaces {
 public:
  /// The folder of the shared library, looked up once; nothing without a Documents folder.
  std::optional<Path> init_library_folder();

  /// The library if `folder` is the one that `init_library_folder` has answered, else the space of
  /// the project `folder`. Creates nothing. Throws `Error` when it is no folder.
  ResearchSpace resolve_research_space(const Path& folder);

 private:
  std::optional<Path> library_named(const Path& folder);
  ResearchSpace make_space(const Path& folder, const Path& research_dir);

  std::mutex mutex_;
  bool library_looked_up_ = false;
  std::optional<Path> library_;
  std::map<Path, std::shared_ptr<std::recursive_mutex>> locks_;
};

/// The text of a store's failure for the user. A `FileError` loses its path, because the message
/// around it says what was being done.
std::string store_failure_text(const Error& error);

}  // namespace orvu

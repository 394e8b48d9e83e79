/*
 * Works out where a board's files lie, keeps paths from leaving that place through links, and
 * shares one lock among all users of a research folder. `resolve_research_space` compares a folder
 * with the library that `init_library_folder` recorded, else looks for a project root; until that
 * call has run, the library isn't recognised. `make_space` then picks the mutex by canonical path.
 * The resulting space passes each path it builds through `holds` before handing it out.
 */
#include "research/space.h"

#include "platform/environment.h"
#include "platform/folders.h"
#include "project/paths.h"

namespace orvu {
namespace {

/// The names of `path` without "." and a trailing separator. ".." and links stay unresolved.
Path without_empty_names(const Path& path) {
  // A trailing separator iterates as an empty last name, so "/a/./b/" and "/a/b" both give "/a/b".
  Path names;
  for (const Path& name : path) {
    if (!name.empty() && name != ".") names /= name;
  }
  return names;
}

/// The canonical path that `folder` has, or will have once it is created.
Path future_canonical_path(const Path& folder) {
  if (auto real = try_canonical_path(folder)) return *std::move(real);
  if (!folder.has_relative_path()) return folder;
  // Climbs to the nearest ancestor that resolves, then puts the missing names back. With "/p" a
  // link to "/q" and no "research" in it, "/p/research" gives "/q/research".
  return future_canonical_path(folder.parent_path()) / folder.filename();
}

/// Whether `path` lies below `folder` with neither a link nor ".." on the way.
bool lies_plainly_below(Path path, const Path& folder) {
  for (; path.has_relative_path(); path = path.parent_path()) {
    // Equality comes before the link test, so `folder` itself may be a link; only the names below
    // it may not.
    if (path == folder) return true;
    if (path.filename() == ".." || is_link(path)) return false;
  }
  return false;
}

std::optional<Path> find_library_folder() {
  constexpr std::string_view name = "Orvu Library";
  if (const auto documents = documents_folder()) return *documents / name;
  if (const auto home = home_folder()) return *home / "Documents" / name;
  return std::nullopt;
}

}  // namespace

ResearchSpace::ResearchSpace(Path folder, Path research_dir,
                             std::shared_ptr<std::recursive_mutex> mutex)
    : folder_(std::move(folder)),
      research_dir_(std::move(research_dir)),
      meta_dir_(project_data_folder(folder_)),
      mutex_(std::move(mutex)) {}

std::string ResearchSpace::display_path(std::string_view relative) const {
  return fmt::format("{}{}", is_library() ? "" : "research/", relative);
}

bool ResearchSpace::has_file(const Path& relative) const {
  const Path path = research_dir_ / relative;
  return is_file(path) && holds(path);
}

bool ResearchSpace::holds(const Path& path) const {
  // The usual case, and much cheaper than resolving: loading a board asks thrice for each card.
  if (lies_plainly_below(path, research_dir_)) return true;
  const auto is_within = [&](const Path& folder) {
    const auto real = try_canonical_path(folder);
    return real && stays_inside(path, *real);
  };
  return is_within(research_dir_) || is_within(folder_);
}

Path ResearchSpace::checked(Path path) const {
  if (!holds(path)) throw ProjectPathError(ProjectPathError::ThroughLink);
  return path;
}

std::optional<Path> ResearchSpaces::init_library_folder() {
  const std::lock_guard lock(mutex_);
  // The flag is set along with the first lookup, so an answer of "none" is remembered too.
  if (!std::exchange(library_looked_up_, true)) library_ = find_library_folder();
  return library_;
}

ResearchSpace ResearchSpaces::resolve_research_space(const Path& folder) {
  if (const auto library = library_named(folder)) {
    // A library that doesn't exist yet passes; only something else in its place is refused.
    if (file_info(*library) && !is_folder(*library)) throw Error("{} isn't a folder.", folder);
    return make_space(*library, *library);
  }
  const Path project = resolve_project_root(folder);
  return make_space(project, project / "research");
}

std::optional<Path> ResearchSpaces::library_named(const Path& folder) {
  const std::lock_guard lock(mutex_);
  const bool same = library_ && without_empty_names(*library_) == without_empty_names(folder);
  return same ? library_ : std::nullopt;
}

ResearchSpace ResearchSpaces::make_space(const Path& folder, const Path& research_dir) {
  // Two routes to one folder must give the same key, even before the folder exists, or they would
  // get separate locks.
  const Path real = future_canonical_path(research_dir);
  const std::lock_guard lock(mutex_);
  auto& space_mutex = locks_[real];
  if (!space_mutex) space_mutex = std::make_shared<std::recursive_mutex>();
  return ResearchSpace(folder, research_dir, space_mutex);
}

std::string store_failure_text(const Error& error) {
  const auto* file_error = dynamic_cast<const FileError*>(&error);
  return file_error ? file_error->reason() : error.what();
}

}  // namespace orvu

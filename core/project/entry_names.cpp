/*
 * Turns text from the user or from a program into paths within the project, and paths back into
 * the text shown. Refusals pass through `naming_refusal`, which puts the path in front of the
 * reason.
 */
#include "project/entry_names.h"

#include "base/text.h"
#include "platform/files.h"
#include "project/paths.h"

namespace orvu {
namespace {

Path naming_refusal(std::string_view path, auto&& resolve) {
  try {
    return resolve();
  } catch (const Error& refusal) {
    throw Error("{}: {}", path, refusal.what());
  }
}

Path resolve_as_given(const Path& project, std::string_view path) {
  return naming_refusal(path, [&] { return resolve_project_path(project, path); });
}

// Compares whole names, at any depth: "a/.git/x" is refused, ".gitignore" is not.
bool holds_working_data(const Path& name) {
  return name == ".git" || name == ".orvu";
}

}  // namespace

Path resolve_new_entry(const Path& project, std::string_view path) {
  return resolve_as_given(project, trim(path));
}

Path resolve_existing_entry(const Path& project, std::string_view path) {
  const auto exact = try_normalize_relative_path(path);
  // With "a.tex" and "a.tex " side by side, trimming first would pick the wrong file.
  return resolve_as_given(project, exact && entry_exists(project / *exact) ? path : trim(path));
}

Path resolve_exact_entry(const Path& project, std::string_view path) {
  return naming_refusal(path, [&] {
    const Path names = normalize_relative_path(path);
    if (std::ranges::any_of(names, holds_working_data)) {
      throw ProjectPathError(ProjectPathError::Hidden);
    }
    Path entry = project / names;
    // Only the parent is tested, so the entry may be a link but can't be reached through one that
    // leads outside.
    if (!stays_inside(entry.parent_path(), project)) {
      throw ProjectPathError(ProjectPathError::ThroughLink);
    }
    return entry;
  });
}

void validate_file_name(const Path& path) {
  using namespace std::string_view_literals;
  const std::string name = lossy_utf8(path.filename().native());
  if (is_blank(name)) throw Error("The name is empty.");
  // The `sv` suffix keeps the NUL in the set; as a plain C string it would end right there.
  if (name.find_first_of("\0:\\"sv) != name.npos) {
    throw Error("\"{}\" contains a character that isn't allowed in file names.", name);
  }
}

std::string relative_display_path(const Path& project, const Path& path) {
  return path_to_slash_string(is_inside(path, project) ? path.lexically_relative(project) : path);
}

}  // namespace orvu

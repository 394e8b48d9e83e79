/*
 * Finds this user's folders and the programs this process can start, asking environment variables
 * first. The app folders and the documents folder build on a base folder, which a variable names
 * or the home folder supplies, and the home folder itself falls back to the user database. What
 * can't be found comes back empty, except an app folder, which throws. Only the executable's path
 * is remembered between calls.
 */
#include "platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "base/text.h"
#include "platform/folders.h"

namespace orvu {
namespace {

/// The folder in `variable`, else `fallback` in the home folder. Relative values don't count.
std::optional<Path> base_folder(const char* variable, const char* fallback) {
  if (const auto value = environment_variable(variable); value && value->starts_with('/')) {
    return *value;
  }
  const auto home = home_folder();
  return home ? std::optional(*home / fallback) : std::nullopt;
}

Path app_folder(const char* variable, const char* fallback) {
  const auto base = base_folder(variable, fallback);
  if (!base) throw Error("Orvu couldn't find your home folder.");
  return *base / application_id;
}

}  // namespace

std::optional<std::string> environment_variable(const char* name) {
  const auto value = environment_variable_as_set(name);
  // An empty variable counts as unset, so that callers such as `home_folder` go on to their
  // fallback.
  return value == "" ? std::nullopt : value;
}

std::optional<std::string> environment_variable_as_set(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return value;
}

std::optional<Path> home_folder() {
  if (const auto home = environment_variable("HOME")) return *home;
  passwd entry;
  passwd* found = nullptr;
  char texts[4096];
  // A failed lookup and a user without an entry both leave `found` null.
  getpwuid_r(getuid(), &entry, texts, sizeof texts, &found);
  return found ? std::optional<Path>(found->pw_dir) : std::nullopt;
}

std::optional<Path> documents_folder() {
  const auto config = base_folder("XDG_CONFIG_HOME", ".config");
  const auto home = home_folder();
  if (!config || !home) return std::nullopt;
  const std::string settings = try_read_file(*config / "user-dirs.dirs").value_or("");
  for (std::string_view line : split_lines(settings)) {
    line = trim(line);
    if (!consume_prefix(line, "XDG_DOCUMENTS_DIR=\"") || !consume_suffix(line, "\"")) continue;
    if (line.starts_with('/')) return line;
    if (!consume_prefix(line, "$HOME")) continue;
    // `"$HOME/Papers"` has become `/Papers` by now. Joined with its slash it would count as
    // absolute and replace the home folder. A bare `$HOME/` leaves nothing, which means the home
    // folder itself.
    line = trim_characters(line, "/");
    return line.empty() ? *home : *home / line;
  }
  return std::nullopt;
}

Path app_data_folder() {
  return app_folder("XDG_DATA_HOME", ".local/share");
}

Path app_cache_folder() {
  return app_folder("XDG_CACHE_HOME", ".cache");
}

Path app_config_folder() {
  return app_folder("XDG_CONFIG_HOME", ".config");
}

const Path& executable_path() {
  static const Path path = link_target("/proc/self/exe");
  return path;
}

std::vector<Path> search_path_folders() {
  const std::string list = environment_variable("PATH").value_or("");
  std::vector<Path> folders;
  for (const std::string_view entry : split(list, path_list_separator)) {
    // This also drops empty entries, which a shell would take for the current folder.
    if (entry.starts_with('/')) folders.emplace_back(entry);
  }
  return folders;
}

std::optional<Path> find_program(std::string_view name, const std::vector<Path>& folders) {
  for (const Path& folder : folders) {
    if (Path program = folder / name; is_executable_file(program)) return program;
  }
  return std::nullopt;
}

std::optional<Path> find_shipped_program(std::string_view name) {
  std::vector<Path> folders = search_path_folders();
  // The folder of the running executable goes first, so a shipped program wins over one of the
  // same name in `PATH`.
  folders.insert(folders.begin(), executable_path().parent_path());
  return find_program(name, folders);
}

int current_process_id() {
  return getpid();
}

}  // namespace orvu

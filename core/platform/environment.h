#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

// What the process knows of the user and the computer.

namespace orvu {

/// The name under which the system files Orvu's data.
inline constexpr const char* application_id = "app.orvu.Orvu";

/// Separates the entries of PATH and of TeX's search paths.
inline constexpr std::string_view path_list_separator = ":";

/// The value of an environment variable; nothing when it is unset or empty.
std::optional<std::string> environment_variable(const char* name);
/// The same, except that an empty value counts as one.
std::optional<std::string> environment_variable_as_set(const char* name);

std::optional<Path> home_folder();
/// The Documents folder that the desktop has configured. It need not exist.
std::optional<Path> documents_folder();

/// Orvu's own folders for what it keeps, what it can make again, and its configuration.
/// None is created here. Throws `Error` when the user has no home.
Path app_data_folder();
Path app_cache_folder();
Path app_config_folder();

/// Where the running program lay when this was first asked; an update may replace it later.
const Path& executable_path();

/// The absolute entries of PATH.
std::vector<Path> search_path_folders();
/// The first executable file `name` in `folders`. Links are left unresolved, because programs act
/// on the name they are started by.
std::optional<Path> find_program(std::string_view name,
                                 const std::vector<Path>& folders = search_path_folders());
/// A program that may come with Orvu: beside the executable, else on PATH.
std::optional<Path> find_shipped_program(std::string_view name);

int current_process_id();

}  // namespace orvu

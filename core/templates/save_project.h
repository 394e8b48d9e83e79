#pragma once

#include <string_view>

#include "templates/template_store.h"

namespace orvu {

inline constexpr uint64_t max_template_bytes = 200 * 1024 * 1024;

/// Copies the project's sources into a new template of kind "project": no build outputs, and
/// nothing of version control, of Orvu or of other tools. A blank `name` gives the folder's name.
TemplateInfo save_project_template(const Path& store, const Path& project, std::string_view name,
                                   std::string_view description);

}  // namespace orvu

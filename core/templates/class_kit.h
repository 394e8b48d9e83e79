#pragma once

#include <optional>
#include <string>
#include <vector>

#include "templates/template_store.h"

namespace orvu {

/// Makes a template of kind "class" from a journal's author kit: the chosen files and folders.
/// The class, its packages, styles and fonts are copied side by side, with the images that a class
/// or package beside them names; the samples only help to choose the class and the style.
TemplateInfo import_class_template(const Path& store, const std::vector<Path>& selection);

/// The description in `\ProvidesClass{…}[…]`, without its date and version.
std::optional<std::string> read_class_description(std::string_view class_text);

/// The options that `\DeclareOption` declares, in order of first appearance.
std::vector<std::string> read_class_options(std::string_view class_text);

}  // namespace orvu

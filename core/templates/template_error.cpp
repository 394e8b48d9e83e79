/*
 * Builds the failures of template operations, so the fixed wording stays here and callers supply
 * only names, paths and details.
 */
#include "templates/template_error.h"

namespace orvu {

TemplateError TemplateError::message(const std::string& text) {
  return {Message, text};
}

TemplateError TemplateError::not_found() {
  return {NotFound, "This template no longer exists. Reopen the template list."};
}

TemplateError TemplateError::pandoc_missing() {
  return {
      PandocMissing,
      "Pandoc templates need Pandoc, which isn't installed yet. Download Pandoc and try again."};
}

TemplateError TemplateError::render_failed(std::string_view name, std::string_view detail) {
  return {RenderFailed,
          fmt::format("Pandoc couldn't render the template {} ({}). Fix the template file and "
                      "import it again.",
                      name, detail)};
}

// Keeps the cause's text word for word and changes only the type and kind, so callers can handle a
// single error class.
TemplateError TemplateError::project(const Error& cause) {
  return {Project, cause.what()};
}

TemplateError TemplateError::io(const Path& path, std::string_view reason) {
  return {Io, fmt::format("Orvu couldn't access {}: {}", path, reason)};
}

// Goes through the other overload, so both give the same sentence.
TemplateError TemplateError::io(const FileError& cause) {
  return io(cause.path(), cause.reason());
}

}  // namespace orvu

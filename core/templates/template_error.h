#pragma once

#include <string>

#include "base/error.h"

namespace orvu {

/// Why a template operation failed, in the words that the user sees.
class TemplateError : public Error {
 public:
  enum Kind { Message, NotFound, PandocMissing, RenderFailed, Project, Io };

  static TemplateError message(const std::string& text);
  static TemplateError not_found();
  static TemplateError pandoc_missing();
  static TemplateError render_failed(std::string_view name, std::string_view detail);
  /// Keeps the text of a `CreateProjectError`.
  static TemplateError project(const Error& cause);
  static TemplateError io(const Path& path, std::string_view reason);
  static TemplateError io(const FileError& cause);

  Kind kind() const { return kind_; }

 private:
  TemplateError(Kind kind, const std::string& text) : Error(text), kind_(kind) {}

  Kind kind_;
};

/// Runs `operation`; a `FileError` from it becomes an `Io` failure about `shown`.
auto accessing(const Path& shown, auto&& operation) {
  try {
    return operation();
  } catch (const FileError& error) {
    throw TemplateError::io(shown, error.reason());
  }
}

/// Runs `operation`; a `FileError` from it becomes an `Io` failure about its own path.
auto accessing(auto&& operation) {
  try {
    return operation();
  } catch (const FileError& error) {
    throw TemplateError::io(error);
  }
}

}  // namespace orvu

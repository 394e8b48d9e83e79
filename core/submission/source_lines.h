#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Sources are handled as bytes throughout, so that their encoding doesn't matter.

namespace orvu {

struct SourceLine {
  /// As written, with its line end.
  std::string_view text;
  /// The line without its comment, and with blanks for what TeX reads verbatim.
  std::string code;
  /// Where the "%" of its comment stands.
  std::optional<size_t> comment;
  /// The line begins inside a verbatim environment.
  bool starts_verbatim = false;
};

std::vector<SourceLine> read_source_lines(std::string_view text);

/// The `code` of all lines together.
std::string source_code(std::string_view text);

/// The lines, counted from 1, on which a `comment` environment begins; its text is no TeX comment
/// and stays where comments are stripped.
std::vector<size_t> comment_environment_lines(std::string_view text);

/// `text` without its comments, in a form that TeX typesets the same way.
std::string strip_package_comments(std::string_view text);

}  // namespace orvu

/*
 * Finds a command's braced argument by plain text search: `document_class` strips the comments,
 * `find_command_argument` looks for the command, and `read_delimited_group` cuts out the bracketed
 * parts after it.
 */
#include "templates/tex_source.h"

#include "base/text.h"

namespace orvu {

std::optional<DelimitedGroup> read_delimited_group(std::string_view text, char open, char close) {
  text = trim_start(text);
  if (!text.starts_with(open)) return std::nullopt;
  const size_t end = text.find(close, 1);
  if (end == text.npos) return std::nullopt;
  return DelimitedGroup{text.substr(1, end - 1), text.substr(end + 1)};
}

std::optional<std::string_view> find_command_argument(std::string_view text,
                                                      std::string_view command) {
  for (size_t at = text.find(command); at != text.npos; at = text.find(command, at)) {
    // Moving past the command first lets each `continue` search on from there, so `command` must
    // not be empty.
    at += command.size();
    std::string_view after = text.substr(at);
    if (!after.empty() && is_ascii_letter(static_cast<unsigned char>(after.front()))) continue;
    if (const auto options = read_delimited_group(after, '[', ']')) after = options->rest;
    if (const auto argument = read_delimited_group(after, '{', '}')) return trim(argument->inside);
  }
  return std::nullopt;
}

std::optional<std::string> document_class(std::string_view text) {
  const std::string stripped = strip_tex_comments(text);
  const auto name = find_command_argument(stripped, "\\documentclass");
  // The view points into `stripped`, which ends with this function, so the name is copied out.
  return name ? std::optional<std::string>(*name) : std::nullopt;
}

}  // namespace orvu

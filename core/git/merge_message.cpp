/*
 * Reads the message that Git prepared and draws two things from it: what is being merged, and a
 * text to offer for the commit.
 */
#include "git/merge_message.h"

#include "base/text.h"
#include "platform/files.h"

namespace orvu::git {
namespace {

// Gives what stands between the first two quotes: "main" for "Merge branch 'main' of host:repo".
std::optional<std::string> quoted_name(std::string_view line) {
  const auto pieces = split(line, "'");
  if (pieces.size() < 2) return std::nullopt;
  return std::string(pieces[1]);
}

// The pattern includes the closing quote, so a match guarantees that `quoted_name` finds a name;
// the callers dereference it on that ground.
bool names_a_server(std::string_view line) {
  return contains(line, "' of ");
}

}  // namespace

std::string read_prepared_message(const Path& state) {
  const std::string message = try_read_file(state / "MERGE_MSG").value_or("");
  return is_valid_utf8(message) ? message : "";
}

std::optional<std::string> merging_branch_of(std::string_view prepared) {
  const auto lines = split_lines(prepared);
  if (lines.empty()) return std::nullopt;
  const auto name = quoted_name(lines.front());
  return names_a_server(lines.front()) ? *name + " on the server" : name;
}

std::optional<std::string> merge_message_of(std::string_view prepared) {
  std::vector<std::string> lines;
  for (const std::string_view line : split_lines(prepared)) {
    if (!line.starts_with('#')) lines.emplace_back(line);
  }
  // The line above becomes "Merge main from the server"; other first lines stay as Git wrote them.
  if (!lines.empty() && lines[0].starts_with("Merge branch '") && names_a_server(lines[0])) {
    lines[0] = fmt::format("Merge {} from the server", *quoted_name(lines[0]));
  }
  const std::string message = join(lines, "\n");
  if (is_blank(message)) return std::nullopt;
  return std::string(trim(message));
}

}  // namespace orvu::git

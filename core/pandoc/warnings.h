#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvu {

struct PandocLogEntry {
  enum class Level { Warning, Info };

  Level level;
  /// Without its tag, and with its indented continuation lines after one blank each.
  std::string text;
};

/// The messages in what Pandoc wrote to standard error.
std::vector<PandocLogEntry> parse_pandoc_log(std::string_view log);

/// The warnings of `log` that matter to the user, as plain sentences: one for each known kind, then
/// the first sentence of every other warning.
std::vector<std::string> classify_pandoc_warnings(std::string_view log);

}  // namespace orvu

/*
 * Chooses preamble lines by looking for commands in the finished LaTeX. The rules come from an
 * embedded JSON file and are tried in its order, which is also the order of the lines in the
 * result.
 */
#include "convert/import/needed_packages.h"

#include "base/embedded.h"
#include "base/record.h"
#include "base/text.h"

namespace orvu {

std::span<const EmbeddedFile> convert_data();

namespace {

/// LaTeX that holds any of `when` needs `lines`.
struct PackageRule {
  // These are matched as plain substrings, so `\cite` would also be found in `\citep`.
  std::vector<std::string> when;
  bool only_without_bibliography = false;
  std::vector<std::string> lines;

  static constexpr auto record() {
    return Record{
        "PackageRule", Field{"when", &PackageRule::when},
        Field{"onlyWithoutBibliography", &PackageRule::only_without_bibliography}.defaulted(),
        Field{"lines", &PackageRule::lines}};
  }
};

}  // namespace

std::vector<std::string> needed_packages(std::string_view latex, bool has_bibliography) {
  const Json rules = parse_json(embedded_file(convert_data(), "import-packages.json"));
  const auto is_used = [&](const std::string& command) { return contains(latex, command); };

  std::vector<std::string> lines;
  for (const PackageRule& rule : decode_json<std::vector<PackageRule>>(rules)) {
    if (rule.only_without_bibliography && has_bibliography) continue;
    // One match is enough. A rule with an empty `when` never applies.
    if (std::ranges::none_of(rule.when, is_used)) continue;
    lines.insert(lines.end(), rule.lines.begin(), rule.lines.end());
  }
  return lines;
}

}  // namespace orvu

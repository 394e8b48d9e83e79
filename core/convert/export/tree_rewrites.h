#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "convert/export/bibliography_items.h"

// Changes to an exported document's tree for what Pandoc's writers would lose.

namespace orvu {

/// Pandoc 3.1 keeps nothing of an `equation` environment but its math, so the export's prelude
/// puts this in front of the math of each.
constexpr std::string_view numbered_mark = "\\label{}";
constexpr std::string_view numbered_prelude =
    "\\renewenvironment{equation}{\\begin{equation*}\\label{}}{\\end{equation*}}\n";

/// Pandoc 3.1 leaves the columns of these rules in the next cell's text, as in "1-2 c".
constexpr std::string_view table_rules_prelude =
    "\\renewcommand{\\cline}[1]{}\n\\def\\cmidrule(#1)#2{}\n";

struct NumberedEquation {
  /// Without its `\label`s.
  std::string body;
  std::optional<std::string> label;
};

/// One `equation` environment that gets a number; nothing for any other math.
std::optional<NumberedEquation> parse_numbered_equation(std::string_view tex);

/// Whether `node` is the block of a hand-written bibliography.
bool is_hand_bibliography(const Json& node);

/// Writes the number after each numbered equation, and puts the number in the place of each
/// reference to one.
void number_equations(Json& document);

/// Writes each citation as the hand-written bibliography prints it, "[2]", "[Al]" or "(Ada, 1843)";
/// a key that no entry has stays as it is. Answers the keys that no entry has.
std::set<std::string> rewrite_citations(Json& document, const std::vector<BibItem>& items);

/// Puts a "References" heading in the place of the first hand-written bibliography, with the label
/// of each of the `items` before its entry, and "[n]" before one without a label when `numbered`.
void add_references_heading(Json& document, const std::vector<BibItem>& items, bool numbered);

}  // namespace orvu

/*
 * Turns Pandoc's standard error into a few sentences for the user. The log is first split into
 * tagged messages, with indented lines joined to the message above them. The warnings among these
 * go one by one into a tally, which sorts them by their wording into known kinds and a rest. Only
 * when all are in does the tally write its notes, because a note may cover many warnings and needs
 * their full number or all their names.
 */
#include "pandoc/warnings.h"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "base/text.h"
#include "base/utf8.h"
#include "pandoc/phrases.h"

namespace orvu {
namespace {

bool is_of_no_interest(std::string_view warning) {
  return warning.starts_with("Deprecated") ||
         warning.starts_with("Could not determine image size") ||
         warning.starts_with("Could not deduce format");
}

/// The text between `opening`, with which `warning` must start, and the first `closing`.
std::optional<std::string_view> subject_of(std::string_view warning, std::string_view opening,
                                           std::string_view closing) {
  // `warning` is this function's own copy of the view, so the caller still has the whole text to
  // try against the next kind.
  if (!consume_prefix(warning, opening)) return std::nullopt;
  const auto halves = split_once(warning, closing);
  if (!halves) return std::nullopt;
  return halves->first;
}

// Works on the first code point rather than the first byte, so that "über" becomes "Über". The
// root locale keeps the result the same whatever the user's language. The upper case may have
// another length, so the rest is cut off by the size of the original initial.
std::string capitalised(std::string_view text) {
  const std::string_view initial = first_code_points(text, 1);
  std::string result;
  icu::UnicodeString::fromUTF8(initial).toUpper(icu::Locale::getRoot()).toUTF8String(result);
  return result.append(text.substr(initial.size()));
}

/// Gathers warnings by their kind.
class WarningTally {
 public:
  void add(std::string_view warning) {
    if (is_of_no_interest(warning)) return;

    // The prefix is cut off only when it matches, so the branches below see the full text.
    if (consume_prefix(warning, "Could not fetch resource ")) {
      add_once(resources_, trim(warning.substr(0, warning.find(": "))));
    } else if (const auto key = subject_of(warning, "Citeproc: citation ", " not found")) {
      add_once(citations_, trim(*key));
    } else if (warning.starts_with("Could not convert TeX math")) {
      // Counted each time, unlike the names, since the same formula may stand in several places.
      ++formulas_;
    } else if (const auto label = subject_of(warning, "Duplicate identifier '", "'")) {
      add_once(labels_, *label);
    } else if (contains(warning, "requires a nonempty <title>")) {
      lacks_title_ = true;
    } else if (const auto first = trim(warning.substr(0, warning.find(". "))); !first.empty()) {
      // Cutting comes before the comparison, so warnings that differ only after their first
      // sentence give one note.
      add_once(others_, with_full_stop(capitalised(first)));
    }
  }

  std::vector<std::string> notes() const {
    std::vector<std::string> notes;
    if (const size_t count = resources_.size()) {
      notes.push_back(fmt::format("Pandoc couldn't find {}, so it left {} out.",
                                  join_quoted_names(resources_), word_for(count, "it", "them")));
    }
    if (const size_t count = citations_.size()) {
      notes.push_back(fmt::format("The .bib files have no entry for {} {}. {} in the text.",
                                  word_for(count, "the citation", "the citations"),
                                  join_names(citations_),
                                  word_for(count, "It shows as a key", "They show as keys")));
    }
    if (formulas_ > 0) {
      notes.push_back(fmt::format("{} couldn't be converted and {} as LaTeX code.",
                                  count_phrase(formulas_, "formula", "formulas"),
                                  word_for(formulas_, "appears", "appear")));
    }
    if (!labels_.empty()) {
      notes.push_back(fmt::format(
          "Two parts of the document share the label {}. Links to it go to the first one.",
          join_names(labels_)));
    }
    if (lacks_title_) {
      notes.push_back("The document has no title, so the file name stands in for it.");
    }
    // These are finished sentences already, and keep the order in which they first came up.
    notes.insert(notes.end(), others_.begin(), others_.end());
    return notes;
  }

 private:
  std::vector<std::string> resources_;
  std::vector<std::string> citations_;
  size_t formulas_ = 0;
  std::vector<std::string> labels_;
  bool lacks_title_ = false;
  std::vector<std::string> others_;
};

}  // namespace

std::vector<PandocLogEntry> parse_pandoc_log(std::string_view log) {
  std::vector<PandocLogEntry> entries;
  for (std::string_view line : split_lines(log)) {
    // An unindented line without a known tag is skipped but doesn't end the message before it.
    const bool continues = (line.starts_with(' ') || line.starts_with('\t')) && !is_blank(line);
    if (consume_prefix(line, "[WARNING]")) {
      entries.push_back({PandocLogEntry::Level::Warning, std::string(trim(line))});
    } else if (consume_prefix(line, "[INFO]")) {
      // Info messages are kept here so that their continuation lines don't end up in the warning
      // before them.
      entries.push_back({PandocLogEntry::Level::Info, std::string(trim(line))});
    } else if (continues && !entries.empty()) {
      entries.back().text.append(" ").append(trim(line));
    }
  }
  return entries;
}

std::vector<std::string> classify_pandoc_warnings(std::string_view log) {
  WarningTally tally;
  for (const auto& [level, text] : parse_pandoc_log(log)) {
    if (level == PandocLogEntry::Level::Warning) tally.add(text);
  }
  return tally.notes();
}

}  // namespace orvu

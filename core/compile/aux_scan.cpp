/*
 * Pulls citation keys, labels and data source names out of what a TeX run wrote, by splitting text
 * at known markers rather than parsing it in full. scan_aux_files fills one AuxScan from the job's
 * .aux file and those it inputs, and turns to the .bcf file when no \bibdata came up.
 * find_data_sources then looks for the files behind the gathered names. The key readers below it
 * work on text alone and collect into sets, so a key that occurs twice is kept once.
 */
#include "compile/aux_scan.h"

#include <algorithm>
#include <optional>

#include "base/tex_group.h"
#include "base/text.h"
#include "tex/environment.h"

namespace orvu {
namespace {

// Bounds the recursion through \@input, so that files which input each other in a circle still
// come to an end.
constexpr int max_aux_depth = 8;

/// The group that `text` starts with: a blank in front of it means the item is something else.
std::optional<BracedArgument> braced_argument(std::string_view text) {
  return text.starts_with('{') ? read_braced_argument(text) : std::nullopt;
}

std::string_view after_optional_argument(std::string_view text) {
  if (!text.starts_with('[')) return text;
  // A "]" counts only outside braces: "[{Smith [ed.]}]{a}" leaves "{a}". If none closes the
  // argument, the result is empty.
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && depth > 0) --depth;
    if (text[i] == ']' && depth == 0) return text.substr(i + 1);
  }
  return {};
}

/// The text after each occurrence of `marker`.
std::vector<std::string_view> texts_after(std::string_view text, std::string_view marker) {
  // Each round goes on in what follows the marker, so a rest runs to the end of the text and still
  // holds the later occurrences.
  std::vector<std::string_view> rests;
  while (const auto halves = split_once(text, marker)) rests.push_back(text = halves->second);
  return rests;
}

std::vector<std::string_view> extract_tag_texts(std::string_view xml, const std::string& tag) {
  std::vector<std::string_view> texts;
  // The tag is sought without its ">", which leaves room for attributes after the name.
  for (const std::string_view rest : texts_after(xml, "<" + tag)) {
    const auto opened = split_once(rest, ">");
    const auto closed = opened ? split_once(opened->second, "</" + tag + ">") : std::nullopt;
    if (!closed) break;
    texts.push_back(trim(closed->first));
  }
  return texts;
}

void add_citation(AuxScan& scan, std::string_view key) {
  // This is the key that \nocite{*} writes.
  if (key == "*") {
    scan.nocite_all = true;
  } else if (!key.empty()) {
    scan.citations.emplace(key);
  }
}

void read_aux(const Path& build, const Path& name, int depth, AuxScan& scan) {
  const std::string text = read_tex_text(build / name);
  for (const std::string_view line : split_lines(text)) {
    // Without a "{", find gives npos: the command is then the whole line, and the text left for an
    // argument is empty.
    const std::string_view command = line.substr(0, line.find('{'));
    const auto argument = read_braced_argument(line.substr(command.size()));
    if (!argument) continue;
    if (command == "\\citation") {
      for (const std::string_view key : split(argument->content, ","))
        add_citation(scan, trim(key));
    } else if (command == "\\bibdata") {
      scan.bibtex = true;
      for (const std::string_view source : split(argument->content, ",")) {
        if (!is_blank(source)) scan.data_sources.emplace_back(trim(source));
      }
    } else if (command == "\\newlabel") {
      scan.labels.emplace(argument->content);
    } else if (command == "\\@input" && depth < max_aux_depth) {
      // The name counts from the build folder, not from the folder of the file that inputs it.
      read_aux(build, argument->content, depth + 1, scan);
    }
  }
}

void read_control_file(std::string_view bcf, AuxScan& scan) {
  scan.biblatex = !bcf.empty();
  for (const auto key : extract_tag_texts(bcf, "bcf:citekey")) add_citation(scan, key);
  for (const auto source : extract_tag_texts(bcf, "bcf:datasource")) {
    scan.data_sources.emplace_back(source);
  }
}

/// The key of the entry whose "@" came just before `text`.
std::optional<std::string_view> entry_key(std::string_view text) {
  const auto in_type = [](char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '_'; };
  const std::string_view type(text.begin(), std::ranges::find_if_not(text, in_type));
  text.remove_prefix(type.size());
  if (type.empty() || is_one_of(ascii_lower(type), {"string", "comment", "preamble"})) return {};
  if (!consume_prefix(text, "{") && !consume_prefix(text, "(")) return {};
  // The key ends at the first comma, closing brace or line break, and must be a single word: "( a
  // ," gives "a", while "{two words," gives nothing.
  const auto words = split_words(text.substr(0, text.find_first_of(",}\n")));
  return words.size() == 1 ? std::optional(words[0]) : std::nullopt;
}

}  // namespace

AuxScan scan_aux_files(const BuildPaths& paths) {
  AuxScan scan;
  read_aux(paths.build, paths.job + ".aux", 0, scan);
  if (!scan.bibtex) read_control_file(paths.read_job_file(".bcf"), scan);
  return scan;
}

std::vector<Path> find_data_sources(const AuxScan& scan, const BuildPaths& paths) {
  std::vector<Path> files;
  for (const std::string& name : scan.data_sources) {
    // A name that lacks the ending is looked up both with it and as it stands. Names without a
    // file are left out of the result.
    const auto names =
        name.ends_with(".bib") ? std::vector{name} : std::vector{name + ".bib", name};
    if (const auto file = find_in_folders(paths.search_folders(), names)) files.push_back(*file);
  }
  return files;
}

KeySet bbl_keys(std::string_view bbl, bool bibtex) {
  KeySet keys;
  for (const std::string_view rest : texts_after(bbl, bibtex ? "\\bibitem" : "\\entry")) {
    // The brace must follow directly. "\entryset{no}" also matches "\entry", but its rest
    // "set{no}" is passed over here.
    const auto key = braced_argument(bibtex ? after_optional_argument(rest) : rest);
    if (key && !is_blank(key->content)) keys.emplace(trim(key->content));
  }
  return keys;
}

KeySet bib_keys(std::string_view bib) {
  KeySet keys;
  for (const std::string_view rest : texts_after(bib, "@")) {
    if (const auto key = entry_key(rest)) keys.emplace(*key);
  }
  return keys;
}

KeySet log_undefined_keys(std::string_view log, std::string_view kind) {
  KeySet keys;
  for (const std::string_view line : split_lines(log)) {
    if (!contains(line, "undefined")) continue;
    // The key may open with either quote but closes with an apostrophe, as in "Citation `a'
    // undefined".
    for (const char quote : {'`', '\''}) {
      const auto opened = split_once(line, fmt::format("{} {}", kind, quote));
      const auto closed = opened ? split_once(opened->second, "'") : std::nullopt;
      if (closed) keys.emplace(closed->first);
    }
  }
  return keys;
}

}  // namespace orvu

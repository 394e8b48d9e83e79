/*
 * Finds the entries of a hand-written bibliography by scanning LaTeX text for `\bibitem`, without
 * running TeX. `find_bib_items` chooses the text: the main file's if it has a `thebibliography`,
 * else that of the first `.tex` file that has one. `read_bib_items` then cuts each entry into an
 * optional label and a key, and turns the label's parts into plain text. The parsing works on
 * views into one string, while the items own their strings and so outlive it.
 */
#include "convert/export/bibliography_items.h"

#include "base/tex_comment.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace orvu {
namespace {

constexpr std::string_view bibliography_start = "\\begin{thebibliography}";

// `depth` is the number of levels still to enter, and 0 stays in this folder. Sorting makes the
// order of the files, and so the bibliography that is found first, independent of how the system
// lists them.
void collect_tex_files(const Path& folder, int depth, std::vector<Path>& files) {
  std::vector<FolderEntry> entries = try_list_folder(folder);
  std::ranges::sort(entries, {}, &FolderEntry::name);
  for (const FolderEntry& entry : entries) {
    if (entry.name.starts_with('.')) continue;
    const Path path = folder / entry.name;
    if (is_folder(path)) {
      if (depth > 0) collect_tex_files(path, depth - 1, files);
    } else if (entry.name.ends_with(".tex") && is_file(path)) {
      files.push_back(path);
    }
  }
}

}  // namespace

// Counts nested braces, so `{a{b}c}d` gives `a{b}c` and `d`. Both are views into `text`, which
// `read_bib_items` needs to find its place again. Without an opening brace or its partner there is
// no result.
std::optional<std::pair<std::string_view, std::string_view>> read_braced_argument(
    std::string_view text) {
  text = trim_start(text);
  if (!text.starts_with('{')) return std::nullopt;
  int depth = 1;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) return std::pair{text.substr(1, i - 1), text.substr(i + 1)};
  }
  return std::nullopt;
}

// A backslash takes the letters after it along, but before any other character it goes alone:
// `Smith~\& Lee` reads "Smith & Lee". Blanks left around dropped commands collapse at the end.
std::string latex_to_plain_text(std::string_view latex) {
  std::string plain;
  for (size_t i = 0; i < latex.size(); ++i) {
    const char c = latex[i];
    if (c == '\\') {
      size_t end = i + 1;
      while (end < latex.size() && is_ascii_letter(latex[end])) ++end;
      if (end > i + 1) {
        if (latex.substr(i + 1, end - i - 1) == "and") plain += '&';
        i = end - 1;
      } else if (end < latex.size()) {
        plain += latex[end];
        i = end;
      }
    } else if (c == '~') {
      plain += ' ';
    } else if (c != '{' && c != '}') {
      plain += c;
    }
  }
  return collapse_whitespace(plain);
}

/// Where `wanted` first stands in `text` from `from` on outside braces, as TeX reads the end of an
/// optional argument or natbib the parts of a label.
size_t find_outside_braces(std::string_view text, char wanted, size_t from = 0) {
  // Goes below zero at a stray closing brace, and the search still counts that as outside.
  int depth = 0;
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '{') {
      ++depth;
    } else if (text[i] == '}') {
      --depth;
    } else if (text[i] == wanted && depth <= 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::vector<BibItem> read_bib_items(std::string_view text) {
  std::vector<BibItem> items;
  constexpr std::string_view command = "\\bibitem";
  for (size_t at = text.find(command); at != std::string_view::npos; at = text.find(command, at)) {
    at += command.size();
    std::string_view rest = text.substr(at);
    // A letter here means a longer command whose name only begins with `\bibitem`.
    if (!rest.empty() && is_ascii_letter(rest.front())) continue;

    rest = trim_start(rest);
    std::optional<std::string_view> label;
    if (rest.starts_with('[')) {
      const size_t close = find_outside_braces(rest, ']');
      // A malformed entry is skipped alone: `at` already stands behind its command, so the search
      // goes on to the next.
      if (close == std::string_view::npos) continue;
      label = rest.substr(1, close - 1);
      rest = rest.substr(close + 1);
    }
    const auto key = read_braced_argument(rest);
    if (!key) continue;

    BibItem item{.key = std::string(trim(key->first))};
    if (label) {
      // natbib's "Jones et~al.(1990)Jones, Baker, and Williams": the citation's authors, the year,
      // and the full list that only the starred commands show.
      const std::string_view trimmed = trim(*label);
      const size_t open = find_outside_braces(trimmed, '(');
      // Without an opening parenthesis `open` is `npos`, and this search finds nothing either. For
      // the label above, the authors become "Jones et al." and the year "1990", and the full list
      // after the parenthesis is dropped.
      const size_t close = find_outside_braces(trimmed, ')', open);
      if (open != std::string_view::npos && close != std::string_view::npos) {
        const std::string_view authors = trim(trimmed.substr(0, open));
        const std::string_view year = trim(trimmed.substr(open + 1, close - open - 1));
        if (!authors.empty()) item.authors = latex_to_plain_text(authors);
        if (!year.empty()) item.year = latex_to_plain_text(year);
      }
      // Without a year the whole label is kept, so `[Knu84]` gives the label "Knu84" and the entry
      // takes no number.
      if (!item.year) item.label = latex_to_plain_text(trimmed);
    }
    items.push_back(std::move(item));
    // `key->second` points into the buffer of `text`, so the difference is the offset just behind
    // the key.
    at = static_cast<size_t>(key->second.data() - text.data());
  }
  return items;
}

std::vector<BibItem> find_bib_items(const Path& main_file, std::string_view main_text,
                                    const Path& main_folder) {
  // A commented-out entry would shift the numbers of all the entries after it.
  std::string text = strip_tex_comments(main_text);
  if (contains(text, bibliography_start)) return read_bib_items(text);

  std::vector<Path> files;
  collect_tex_files(main_folder, 3, files);
  for (const Path& file : files) {
    // Its text came from the caller and has already been searched.
    if (file.lexically_normal() == main_file.lexically_normal()) continue;
    const auto contents = try_read_file(file);
    if (!contents) continue;
    text = strip_tex_comments(*contents);
    if (contains(text, bibliography_start)) return read_bib_items(text);
  }
  return {};
}

}  // namespace orvu

/*
 * Searches a Word file's zip archive for content that the import leaves out and words a note on
 * each kind. One pass over the archive loads the main text and the styles and looks for text in
 * headers and footers; all later steps search that XML as plain text, without a parser. Comments,
 * tracked changes, charts and SmartArt are found by their markers alone. Table colours take two
 * steps: the styles give the set of those that colour tables, then each outermost table is checked
 * for colours of its own or a style from that set.
 */
#include "convert/import/word_parts.h"

#include <array>
#include <optional>
#include <set>

#include "base/text.h"
#include "io/archive.h"
#include "pandoc/phrases.h"

namespace orvu {
namespace {

// Limits the unpacked size of one part, since a small archive can unpack to far more. What lies
// beyond the limit is never searched.
constexpr size_t max_part_bytes = 64 * 1024 * 1024;

// Holds raw XML. A part that the archive lacks leaves its member at the initial value, so the
// searches find nothing there.
struct WordParts {
  std::string main_text;
  std::string styles;
  bool has_header_or_footer = false;
};

/// The beginning of the reader's current entry; empty unless that is sound UTF-8.
std::string read_part(ArchiveReader& reader) {
  std::string text;
  std::array<char, 64 * 1024> buffer;
  const bool readable = attempt([&] {
    while (text.size() < max_part_bytes) {
      const size_t count = reader.read(buffer);
      if (count == 0) break;
      text.append(buffer.data(), std::min(count, max_part_bytes - text.size()));
    }
  });
  // A part cut off at the limit may end inside a character, for example after the first of the two
  // bytes of "ü". Such an incomplete ending is accepted; any other fault, or a failed read,
  // empties the text.
  const auto fault = find_utf8_fault(text);
  if (!readable || (fault && !fault->incomplete)) text.clear();
  return text;
}

WordParts read_parts(const Path& file) {
  WordParts parts;
  // Pandoc is the judge of the file. Whatever was read before a failure still counts.
  attempt([&] {
    ArchiveReader reader(file, ArchiveKind::Zip);
    while (const auto entry = reader.next()) {
      const std::string& name = entry->name;
      if (name == "word/document.xml") {
        parts.main_text = read_part(reader);
      } else if (name == "word/styles.xml") {
        parts.styles = read_part(reader);
      } else if (name.starts_with("word/header") || name.starts_with("word/footer")) {
        // The mere presence of a header part isn't enough, its XML must match too. One match in
        // any of these parts settles it for the file.
        parts.has_header_or_footer |= contains(read_part(reader), "<w:t");
      }
    }
  });
  return parts;
}

size_t occurrences(std::string_view text, std::string_view marker) {
  // Splitting gives one piece more than there are markers: two markers make three pieces. This
  // needs a piece even for empty text, or the subtraction would wrap around.
  return split(text, marker).size() - 1;
}

/// The value of the attribute `name` of the element that starts `tag`.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
  tag = tag.substr(0, tag.find('>'));
  // The leading space makes the name match from its start, so a longer name that merely ends in it
  // isn't taken.
  const std::string opening = fmt::format(" {}=\"", name);
  const size_t at = tag.find(opening);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = tag.substr(at + opening.size());
  // The result points into the caller's text, which has to outlive it.
  return rest.substr(0, rest.find('"'));
}

/// Whether `xml` shades or colours anything; LaTeX's tables from Pandoc carry no colour.
bool has_colour(std::string_view xml) {
  const auto any_tag = [&](std::string_view opening, const auto& coloured) {
    for (size_t at = xml.find(opening); at != std::string_view::npos;
         at = xml.find(opening, at + 1)) {
      if (coloured(xml.substr(at))) return true;
    }
    return false;
  };
  // Black text and white shading look like none at all, so each caller names its own blank value.
  // Lower-casing makes "FFFFFF" equal to "ffffff".
  const auto is_colour = [](std::optional<std::string_view> value, std::string_view blank) {
    return value && !is_one_of(ascii_lower(*value), {"auto", "none", blank});
  };
  return any_tag("<w:shd ",
                 [&](std::string_view tag) {
                   // A theme fill counts by its presence, even where the plain fill beside it is
                   // white or "auto".
                   return is_colour(attribute(tag, "w:fill"), "ffffff") ||
                          attribute(tag, "w:themeFill");
                 }) ||
         any_tag(
             "<w:color ",
             [&](std::string_view tag) { return is_colour(attribute(tag, "w:val"), "000000"); }) ||
         any_tag("<w:highlight ",
                 [&](std::string_view tag) { return is_colour(attribute(tag, "w:val"), "none"); });
}

/// The table styles of `styles` that colour their tables.
std::set<std::string, std::less<>> coloured_table_styles(std::string_view styles) {
  std::set<std::string, std::less<>> coloured;
  const auto pieces = split(styles, "<w:style ");
  // Piece 0 is what precedes the first style, so the loop starts at 1.
  for (size_t at = 1; at < pieces.size(); ++at) {
    const std::string_view style = pieces[at].substr(0, pieces[at].find("</w:style>"));
    // The split took away the space before the first attribute, and attribute() needs it to find
    // that one.
    const std::string tag = fmt::format(" {}", style);
    const auto id = attribute(tag, "w:styleId");
    if (id && attribute(tag, "w:type") == "table" && has_colour(style)) coloured.emplace(*id);
  }
  return coloured;
}

/// Where the table that starts at `start` ends, with the tables inside it; the end of `text` for
/// one that isn't closed.
size_t table_end(std::string_view text, size_t start) {
  // The ">" belongs to the marker: without it, <w:tblPr> would count as another table.
  constexpr std::string_view open = "<w:tbl>";
  constexpr std::string_view close = "</w:tbl>";
  int depth = 0;
  for (size_t at = start;;) {
    const size_t opening = text.find(open, at);
    const size_t closing = text.find(close, at);
    if (closing == std::string_view::npos) return text.size();
    // Without a further opening tag, "opening" is npos, the largest value, and the closing branch
    // runs. For a table with one inside it, the depth goes 1, 2, 1, 0, and the outer closing tag
    // ends the search.
    if (opening < closing) {
      ++depth;
      at = opening + open.size();
    } else if (--depth == 0) {
      return closing + close.size();
    } else {
      at = closing + close.size();
    }
  }
}

/// The outermost tables of the main text whose colours LaTeX won't show.
size_t count_coloured_tables(std::string_view text, std::string_view styles) {
  const auto coloured_styles = coloured_table_styles(styles);
  size_t count = 0;
  for (size_t start = text.find("<w:tbl>"); start != std::string_view::npos;) {
    const size_t end = table_end(text, start);
    const std::string_view table = text.substr(start, end - start);
    const size_t style = table.find("<w:tblStyle ");
    const auto style_id =
        style == table.npos ? std::nullopt : attribute(table.substr(style), "w:val");
    if (has_colour(table) || (style_id && coloured_styles.contains(*style_id))) ++count;
    // Going on from the end of the table skips those nested in it, so an outer table and its inner
    // ones count once.
    start = text.find("<w:tbl>", end);
  }
  return count;
}

}  // namespace

std::vector<std::string> inspect_docx_parts(const Path& file) {
  const auto [text, styles, has_header_or_footer] = read_parts(file);

  std::vector<std::string> notes;
  if (const size_t n = occurrences(text, "<w:commentReference")) {
    notes.push_back(fmt::format("{} from Word {} left out.", count_phrase(n, "comment", "comments"),
                                word_for(n, "is", "are")));
  }
  // The space after each name keeps out longer ones, such as <w:insideH> in table borders and
  // <w:delText>.
  if (contains(text, "<w:ins ") || contains(text, "<w:del ")) {
    notes.push_back("Tracked changes are accepted as they stand.");
  }
  if (const size_t n = occurrences(text, "<c:chart ")) {
    notes.push_back(fmt::format("{} {} left out because Word keeps {} as data, not as images.",
                                count_phrase(n, "chart", "charts"), word_for(n, "is", "are"),
                                word_for(n, "it", "them")));
  }
  if (const size_t n = occurrences(text, "<dgm:relIds")) {
    notes.push_back(
        fmt::format("{} SmartArt {} left out.", n, word_for(n, "graphic is", "graphics are")));
  }
  if (has_header_or_footer) {
    notes.push_back("Headers and footers are left out. The layout sets its own.");
  }
  // Merged cells come through, and LaTeX draws its own rules.
  if (const size_t n = count_coloured_tables(text, styles)) {
    notes.push_back(fmt::format("{} kept {} text but not {} colours.",
                                count_phrase(n, "table", "tables"), word_for(n, "its", "their"),
                                word_for(n, "its", "their")));
  }
  return notes;
}

}  // namespace orvu

/*
 * Takes the Word package that Pandoc prints, copies it entry by entry into a new zip in memory and
 * rewrites two entries on the way: the styles get the font size and dark colours, the theme gets
 * the typeface. The edits are plain string searches on the XML, not a parse, so they rely on the
 * exact spelling of tags and attributes, and text without the expected marker stays as it is.
 * Edits change the text's length, so the loops carry on from positions worked out after each edit.
 */
#include "convert/export/reference_doc.h"

#include <cmath>

#include "base/text.h"
#include "io/archive.h"
#include "io/zip_writer.h"
#include "platform/files.h"

namespace orvu {
namespace {

// Replaced in whatever style they stand; heading styles turn dark from any colour. Each is as long
// as `black`, which keeps offsets valid when one replaces the other.
constexpr std::string_view blue_colours[] = {"0F4761", "365F91", "4F81BD", "1F3763", "2F5496"};
constexpr std::string_view black = "1D1D1B";
constexpr std::string_view theme_attributes[] = {"w:themeColor", "w:themeShade", "w:themeTint"};

// The result goes into an XML attribute unescaped, so quotes, "&" and "<" must not survive. A name
// with no ASCII letter, digit or hyphen ends up as "Cambria".
std::string font_as_written(std::string_view font) {
  std::string kept;
  for (const char c : font) {
    if (is_ascii_alphanumeric(c) || c == ' ' || c == '-') kept += c;
  }
  const std::string_view trimmed = trim(kept);
  return std::string(trimmed.empty() ? "Cambria" : trimmed);
}

/// Word counts in half-points.
unsigned half_points(float size) {
  // NaN would pass through the clamp, and `lround` has no defined result for it.
  if (std::isnan(size)) return 0;
  // Sizes end up between 16 and 40; 10.25 points gives 20.5, which rounds to 21.
  return static_cast<unsigned>(std::lround(std::clamp(size, 8.0f, 20.0f) * 2));
}

/// `tag` without the attribute `name` and its value.
void remove_attribute(std::string& tag, std::string_view name) {
  // The leading space and the `="` make the whole name match, not a part of a longer one.
  const size_t at = tag.find(fmt::format(" {}=\"", name));
  if (at == std::string::npos) return;
  // The 3 counts the space, the "=" and the opening quote, so the search starts at the value's
  // first character.
  const size_t end = tag.find('"', at + name.size() + 3);
  if (end != std::string::npos) tag.erase(at, end + 1 - at);
}

// `prefix` must end with the value's opening quote, since the next quote is taken as the closing
// one. Only the first match changes.
std::string replace_quoted_value(std::string_view text, std::string_view prefix, unsigned value) {
  const size_t at = text.find(prefix);
  if (at == std::string_view::npos) return std::string(text);
  const size_t quote = text.find('"', at + prefix.size());
  if (quote == std::string_view::npos) return std::string(text);
  return fmt::format("{}{}{}", text.substr(0, at + prefix.size()), value, text.substr(quote));
}

// Works on the defaults block alone, so that sizes set by single styles stay.
std::string with_default_size(std::string styles, unsigned size) {
  const size_t start = styles.find("<w:rPrDefault>");
  if (start == std::string::npos) return styles;
  const size_t end = styles.find("</w:rPrDefault>", start);
  if (end == std::string::npos) return styles;
  std::string block = styles.substr(start, end - start);
  block = replace_quoted_value(block, "<w:sz w:val=\"", size);
  block = replace_quoted_value(block, "<w:szCs w:val=\"", size);
  return styles.replace(start, end - start, block);
}

std::string with_typeface(std::string_view theme, std::string_view font) {
  constexpr std::string_view opening = "<a:latin typeface=\"";
  std::string result;
  result.reserve(theme.size());
  for (size_t at = theme.find(opening); at != std::string_view::npos; at = theme.find(opening)) {
    const size_t quote = theme.find('"', at + opening.size());
    if (quote == std::string_view::npos) break;
    result += theme.substr(0, at + opening.size());
    result += font;
    // The rest now starts at the closing quote, so the next search can't find the same element
    // again.
    theme = theme.substr(quote);
  }
  result += theme;
  return result;
}

// Reads the reader's current entry to its end, so it has to run before the next call of `next`.
std::string read_entry(ArchiveReader& reader) {
  std::string bytes;
  char buffer[64 * 1024];
  while (const size_t read = reader.read(buffer)) bytes.append(buffer, read);
  return bytes;
}

}  // namespace

namespace {

bool is_heading_style(std::string_view id) {
  if (is_one_of(id, {"Title", "Subtitle", "AbstractTitle", "TOCHeading"})) return true;
  // "Heading1" passes; "Heading" and "Heading1Char" don't.
  return consume_prefix(id, "Heading") && !id.empty() && std::ranges::all_of(id, is_ascii_digit);
}

/// Rewrites the element that starts at `open` with `change`; answers where it ends.
size_t change_element(std::string& styles, size_t open, const auto& change) {
  const size_t close = styles.find('>', open);
  if (close == std::string::npos) return styles.size();
  // The tag is cut before its ">", so an empty element's "/" is part of it.
  std::string tag = styles.substr(open, close - open);
  // Word takes a theme colour over the plain one, so the element keeps neither.
  for (const std::string_view name : theme_attributes) remove_attribute(tag, name);
  change(tag);
  styles.replace(open, close - open, tag);
  return open + tag.size();
}

void blacken_colour_element(std::string& styles, size_t open) {
  change_element(styles, open, [](std::string& tag) {
    remove_attribute(tag, "w:val");
    // Inserting the value, not replacing it, also serves an element that had only theme
    // attributes: `<w:color w:themeColor="accent1"/>` becomes `<w:color w:val="1D1D1B"/>`.
    tag.insert(std::string_view("<w:color").size(), fmt::format(" w:val=\"{}\"", black));
  });
}

/// Whatever colour a heading-like style has, it is dark.
void blacken_headings(std::string& styles) {
  constexpr std::string_view style_start = "<w:style ";
  constexpr std::string_view style_end = "</w:style>";
  constexpr std::string_view id_start = "w:styleId=\"";
  for (size_t at = styles.find(style_start); at != std::string::npos;
       at = styles.find(style_start, at + 1)) {
    const size_t end = styles.find(style_end, at);
    const size_t tag_end = styles.find('>', at);
    const size_t id = styles.find(id_start, at);
    // An id found after the tag's end belongs to a later style.
    if (end == std::string::npos || id == std::string::npos || id > tag_end) continue;
    const size_t id_end = styles.find('"', id + id_start.size());
    if (!is_heading_style(
            std::string_view(styles).substr(id + id_start.size(), id_end - id - id_start.size())))
      continue;
    // The style's end is looked up again each time, because blackening an element moves it.
    for (size_t colour = styles.find("<w:color ", at);
         colour != std::string::npos && colour < styles.find(style_end, at);
         colour = styles.find("<w:color ", colour + 1)) {
      blacken_colour_element(styles, colour);
    }
  }
}

}  // namespace

std::string blacken_colours(std::string_view styles) {
  std::string result(styles);
  blacken_headings(result);
  for (const std::string_view colour : blue_colours) {
    const std::string attribute = fmt::format("w:val=\"{}\"", colour);
    for (size_t at = result.find(attribute); at != std::string::npos;
         at = result.find(attribute, at)) {
      // The 7 skips `w:val="`.
      result.replace(at + 7, colour.size(), black);
      // The theme attributes may stand on either side of the value, so the whole element is
      // reworked from its "<".
      const size_t open = result.rfind('<', at);
      at = open == std::string::npos ? at + attribute.size()
                                     : change_element(result, open, [](std::string&) {});
    }
  }
  return result;
}

// Entries keep their order, and those other than the two named here are copied byte for byte.
std::string patch_reference_doc(const Path& docx, std::string_view font, float size) {
  const std::string written_font = font_as_written(font);
  std::string patched;
  ZipWriter writer([&](std::string_view bytes) { patched += bytes; });
  try {
    ArchiveReader reader(docx, ArchiveKind::Zip);
    while (const auto entry = reader.next()) {
      std::string bytes = read_entry(reader);
      if (entry->name == "word/styles.xml") {
        bytes = with_default_size(blacken_colours(lossy_utf8(bytes)), half_points(size));
      } else if (entry->name == "word/theme/theme1.xml") {
        bytes = with_typeface(lossy_utf8(bytes), written_font);
      }
      writer.add(entry->name, bytes);
    }
  } catch (const ZipLimitError&) {
    throw Error("Orvu couldn't write the Word styles.");
  } catch (const Error&) {
    throw Error("Pandoc's default Word styles couldn't be read.");
  }
  // A zip's directory comes after its entries, so `patched` is no complete package before this.
  writer.finish();
  return patched;
}

Path make_reference_doc(const PandocRun& run, const Path& work_folder, std::string_view font,
                        float size) {
  const PandocOutput styles =
      run_pandoc(run, {"--print-default-data-file", "reference.docx"}, work_folder);
  const Path pandoc_styles = work_folder / "pandoc-reference.docx";
  write_scratch_file(pandoc_styles, styles.output);
  const Path reference = work_folder / "reference.docx";
  write_scratch_file(reference, patch_reference_doc(pandoc_styles, font, size));
  return reference;
}

}  // namespace orvu

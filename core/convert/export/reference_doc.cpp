#include "convert/export/reference_doc.h"

#include <cmath>

#include "base/text.h"
#include "io/archive.h"
#include "io/zip_writer.h"
#include "platform/files.h"

namespace orvu {
namespace {

constexpr std::string_view blue_colours[] = {"0F4761", "365F91", "4F81BD", "1F3763", "2F5496"};
constexpr std::string_view black = "1D1D1B";
constexpr std::string_view theme_attributes[] = {"w:themeColor", "w:themeShade", "w:themeTint"};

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
  if (std::isnan(size)) return 0;
  return static_cast<unsigned>(std::lround(std::clamp(size, 8.0f, 20.0f) * 2));
}

/// `tag` without the attribute `name` and its value.
void remove_attribute(std::string& tag, std::string_view name) {
  const size_t at = tag.find(fmt::format(" {}=\"", name));
  if (at == std::string::npos) return;
  const size_t end = tag.find('"', at + name.size() + 3);
  if (end != std::string::npos) tag.erase(at, end + 1 - at);
}

std::string replace_quoted_value(std::string_view text, std::string_view prefix, unsigned value) {
  const size_t at = text.find(prefix);
  if (at == std::string_view::npos) return std::string(text);
  const size_t quote = text.find('"', at + prefix.size());
  if (quote == std::string_view::npos) return std::string(text);
  return fmt::format("{}{}{}", text.substr(0, at + prefix.size()), value, text.substr(quote));
}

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
    theme = theme.substr(quote);
  }
  result += theme;
  return result;
}

std::string read_entry(ArchiveReader& reader) {
  std::string bytes;
  char buffer[64 * 1024];
  while (const size_t read = reader.read(buffer)) bytes.append(buffer, read);
  return bytes;
}

}  // namespace

std::string blacken_colours(std::string_view styles) {
  std::string result(styles);
  for (const std::string_view colour : blue_colours) {
    const std::string attribute = fmt::format("w:val=\"{}\"", colour);
    for (size_t at = result.find(attribute); at != std::string::npos;
         at = result.find(attribute, at)) {
      result.replace(at + 7, colour.size(), black);
      // Word takes a theme colour over the plain one, so the element keeps neither.
      const size_t open = result.rfind('<', at);
      const size_t close = result.find('>', at);
      if (open != std::string::npos && close != std::string::npos) {
        std::string tag = result.substr(open, close - open);
        for (const std::string_view name : theme_attributes) remove_attribute(tag, name);
        result.replace(open, close - open, tag);
        at = open + tag.size();
      } else {
        at += attribute.size();
      }
    }
  }
  return result;
}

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

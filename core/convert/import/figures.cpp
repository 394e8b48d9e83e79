#include "convert/import/figures.h"

#include "base/text.h"
#include "convert/figure_copies.h"
#include "pandoc/phrases.h"
#include "pandoc/tree.h"
#include "platform/files.h"

namespace orvu {
namespace {

std::string safe_stem(const Path& file) {
  const std::string stem = file.stem().string();
  std::string safe;
  for (size_t index = 0; index < stem.size();) {
    const char32_t c = next_code_point(stem, index);
    safe += is_ascii_alphanumeric(c) || c == '.' || c == '_' ? static_cast<char>(c) : '-';
  }
  const std::string_view trimmed = trim_characters(safe, "-.");
  return std::string(trimmed.empty() ? "figure" : trimmed);
}

/// Word's own names for its pictures mean nothing to the author, so those are numbered.
std::string figure_name(const Path& file, ImportSource source, size_t number) {
  const std::string extension = lower_extension(file);
  return fmt::format(
      "{}.{}", source == ImportSource::Word ? fmt::format("figure-{}", number) : safe_stem(file),
      extension.empty() ? "png" : extension);
}

}  // namespace

ImportFigures collect_figures(Json& document, ImportSource source, const Path& input_folder,
                              const Path& staging) {
  ImportFigures figures;
  FigureCopies copies(staging / imported_figures_folder);
  walk_json_values(document, [&](Json& image) {
    if (node_type(image) != "Image" || !node_part(image, {2, 0}).is_string()) return;

    const std::string& target = node_target(image);
    const Path file = input_folder / target;
    if (is_web_target(target)) {
      add_once(figures.web, target);
    } else if (!is_file(file)) {
      add_once(figures.missing, target);
    } else {
      const std::string& name = copies.copy(file, figure_name(file, source, copies.size() + 1));
      set_node_target(image, fmt::format("{}/{}", imported_figures_folder, name));
    }
  });
  figures.copied = copies.size();
  return figures;
}

}  // namespace orvu

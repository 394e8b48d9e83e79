#include "convert/import/figures.h"

#include "base/encoding.h"
#include "base/text.h"
#include "convert/figure_copies.h"
#include "pandoc/phrases.h"
#include "pandoc/tree.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "project/paths.h"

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

/// The file that `target` names in `folder`, unless the name or a link leads out of it. Pandoc
/// escapes a target as a URL, and names the pictures it takes out of a Word document by their
/// whole path.
std::optional<Path> file_inside(const std::string& target, const Path& folder,
                                const std::optional<Path>& real_folder) {
  const Path named(percent_decode_leniently(target));
  const auto names = try_normalize_relative_path(
      named.is_absolute() ? named.lexically_relative(folder).native() : named.native());
  if (!names || !real_folder || !stays_inside(folder / *names, *real_folder)) return std::nullopt;
  return folder / *names;
}

/// What Pandoc itself puts in place of a picture it can't fetch: the picture's description.
void leave_out(Json& image) {
  Json description = node_part(image, {1}).is_array() ? node_part(image, {1}) : Json::array();
  image = pandoc_node("Span", Json::array({Json::array({"", Json::array(), Json::array()}),
                                           std::move(description)}));
}

}  // namespace

ImportFigures collect_figures(Json& document, ImportSource source, const Path& pictures_folder,
                              const Path& staging) {
  ImportFigures figures;
  FigureCopies copies(staging / imported_figures_folder);
  const std::optional<Path> real_folder = try_canonical_path(pictures_folder);
  walk_json_values(document, [&](Json& image) {
    if (node_type(image) != "Image" || !node_part(image, {2, 0}).is_string()) return;

    const std::string& target = node_target(image);
    if (is_web_target(target)) {
      add_once(figures.web, target);
      leave_out(image);
      return;
    }
    const auto file = file_inside(target, pictures_folder, real_folder);
    if (!file) {
      add_once(figures.outside, target);
      leave_out(image);
    } else if (!is_file(*file)) {
      add_once(figures.missing, target);
      leave_out(image);
    } else {
      const std::string& name = copies.copy(*file, figure_name(*file, source, copies.size() + 1));
      set_node_target(image, fmt::format("{}/{}", imported_figures_folder, name));
    }
  });
  figures.copied = copies.size();
  return figures;
}

}  // namespace orvu

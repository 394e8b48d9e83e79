/*
 * Stores bytes from outside under a name made from the one given. Only the last name of the given
 * path counts, so "../../home/me/plot.pdf" can't choose a folder. Images get a plain stem and a
 * lower-case extension, other files keep their name but for leading dots, and `write_unique_file`
 * then finds a free number.
 */
#include "project/imports.h"

#include "base/file_failures.h"
#include "base/text.h"
#include "platform/folders.h"
#include "project/entry_names.h"
#include "project/listing.h"

namespace orvu {
namespace {

/// Empty when `path` ends in no name of its own.
std::string_view last_name(std::string_view path) {
  std::string_view last;
  for (const std::string_view name : split(path, "/")) {
    if (!name.empty() && name != ".") last = name;
  }
  // "a/.." ends in a step up, not in a name, and "a/b/./" gives "b".
  return last == ".." ? "" : last;
}

FileName split_at_last_dot(std::string_view name) {
  const size_t dot = name.rfind('.');
  // "archive.tar.gz" splits into "archive.tar" and "gz", so a number goes before ".gz" only.
  if (dot == name.npos) return {std::string(name), ""};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

std::string figure_stem(std::string_view stem) {
  std::string plain;
  for (const char c : stem) {
    if (is_ascii_alphanumeric(c) || c == '-' || c == '_') {
      // Works on bytes: the two-byte "ö" and "ß" in "Größe" make one "-" together, giving "Gr-e".
      // "My Photo (1)" becomes "My-Photo-1-", and the trimming below drops the last "-".
      plain += c;
    } else if (!plain.ends_with('-')) {
      plain += '-';
    }
  }
  const std::string_view trimmed = trim_characters(plain, "-_");
  return std::string(trimmed.empty() ? "figure" : trimmed);
}

/// The file's own name, without the leading dots that would hide it.
FileName visible_file_name(std::string_view path) {
  std::string_view name = last_name(path);
  while (name.starts_with('.')) name.remove_prefix(1);
  // Checked once the dots are gone, so that "...." is refused as empty.
  validate_file_name(name);
  return split_at_last_dot(name);
}

}  // namespace

std::optional<FileName> figure_file_name(std::string_view name) {
  const auto [stem, extension] = split_at_last_dot(last_name(name));
  // Only the extension decides, so ".png", with its empty stem, still counts and ends up as
  // "figure.png".
  if (project_file_kind("figure." + extension) != ProjectFileKind::Image) return std::nullopt;
  return FileName{figure_stem(stem), ascii_lower(extension)};
}

std::string write_unique_file(const Path& project, const Path& folder, const FileName& name,
                              std::string_view bytes) {
  const std::string shown_folder = relative_display_path(project, folder);
  naming_file(shown_folder, [&] { create_folders(folder); });
  const std::string suffix = name.extension.empty() ? "" : "." + name.extension;
  for (uint64_t number = 1;; ++number) {
    const std::string candidate =
        number == 1 ? name.stem + suffix : fmt::format("{}-{}{}", name.stem, number, suffix);
    const auto create = [&] {
      naming_file(shown_folder + "/" + candidate, [&] { create_file(folder / candidate, bytes); });
    };
    // Creating the file is itself the test for a free name, which leaves no gap between looking
    // and writing. With "notes.txt" and "notes-2.txt" taken, the third round stores "notes-3.txt".
    if (unless_taken(create)) return relative_display_path(project, folder / candidate);
  }
}

std::string import_file(const Path& project, std::string_view folder, std::string_view name,
                        std::string_view bytes) {
  // A blank folder can't go through `resolve_new_entry`, which refuses an empty path.
  const Path target = is_blank(folder) ? project : resolve_new_entry(project, folder);
  const auto figure = figure_file_name(name);
  return write_unique_file(project, target, figure ? *figure : visible_file_name(name), bytes);
}

std::string import_figure(const Path& project, std::string_view folder, std::string_view name,
                          std::string_view bytes) {
  const auto figure = figure_file_name(name);
  if (!figure) throw Error("{} isn't an image LaTeX can include.", name);
  const Path target = resolve_new_entry(project, is_blank(folder) ? "figures" : folder);
  return write_unique_file(project, target, *figure, bytes);
}

}  // namespace orvu

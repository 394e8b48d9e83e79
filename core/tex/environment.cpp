/*
 * Prepares runs of TeX programs: which folders they search, how files are named to them and how
 * long their log lines may get. `TexEnvironment::launch` brings this together, with one search
 * path serving inputs, bibliographies and bibliography styles alike. With `relative_paths` set,
 * folders and names are rewritten before they reach the program.
 */
#include "tex/environment.h"

#include <algorithm>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "tex/distribution.h"

namespace orvu {

bool is_plain_tex_path(const Path& path) {
  return std::ranges::all_of(path.native(), [](char c) {
    return is_ascii_alphanumeric(c) || std::string_view("/._-+ ").find(c) != std::string_view::npos;
  });
}

std::string join_tex_search_path(const std::vector<Path>& folders) {
  std::string list;
  for (const Path& folder : folders) {
    // Exactly one slash: a second would have TeX search every folder below.
    list += (folder / "").native();
    // Follows the last folder as well, because TeX puts its default path in place of an empty
    // entry there.
    list += path_list_separator;
  }
  return list;
}

std::optional<Path> find_in_folders(const std::vector<Path>& folders,
                                    const std::vector<std::string>& names) {
  // The folder outranks the name: the second name in the first folder wins over the first name in
  // the second.
  for (const Path& folder : folders) {
    for (const std::string& name : names) {
      if (is_file(folder / name)) return folder / name;
    }
  }
  return std::nullopt;
}

std::vector<std::string> miktex_line_options(const Path& bin, bool for_latexmk) {
  if (!is_miktex_bin(bin)) return {};
  // latexmk passes on to the engine what follows `-latexoption=`.
  const std::string prefix = for_latexmk ? "-latexoption=" : "";
  return {prefix + "-max-print-line=10000", prefix + "-error-line=254",
          prefix + "-half-error-line=238"};
}

std::string TexEnvironment::name_of(const Path& path) const {
  // Works on the text of the paths alone, without resolving links. An absolute path against a
  // relative working folder would give an empty name.
  return relative_paths ? path.lexically_relative(working_folder) : path;
}

std::string TexEnvironment::search_path_from(const Path& folder) const {
  std::vector<Path> folders = search_folders;
  if (relative_paths) {
    // A program resolves these from where it runs: seen from "/w/out", "/w/src" becomes "../src".
    for (Path& entry : folders) entry = entry.lexically_relative(folder);
  }
  return join_tex_search_path(folders);
}

Launch TexEnvironment::launch(std::string_view program, std::vector<std::string> args) const {
  const std::string search_path = search_path_from(working_folder);
  // The three line limits repeat those in `miktex_line_options`, so change both together.
  return {
      .program = bin / program,
      .args = std::move(args),
      .folder = working_folder,
      .environment = {{"TEXFORMATS", name_of(formats_folder) + std::string(path_list_separator)},
                      {"PATH", tool_path_env(bin)},
                      {"TEXINPUTS", search_path},
                      {"BIBINPUTS", search_path},
                      {"BSTINPUTS", search_path},
                      {"max_print_line", "10000"},
                      {"error_line", "254"},
                      {"half_error_line", "238"}}};
}

}  // namespace orvu

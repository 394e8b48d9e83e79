/*
 * Picks the source to build from by looking at the opening lines of the listed TeX files. Each
 * file is read only as far as needed and then scanned for a root directive or a class line,
 * whichever comes first. The first directive that leads to a listed file ends the search at once;
 * until then the best ranked file with a class line is kept as the answer.
 */
#include "project/main_file.h"

#include <algorithm>
#include <tuple>

#include "base/text.h"
#include "platform/files.h"
#include "project/paths.h"

namespace orvu {
namespace {

constexpr size_t max_lines = 200;
constexpr size_t read_size = 16 * 1024;

/// What the first lines of a source say about it.
struct Opening {
  std::optional<std::string> root_directive;
  bool declares_class = false;
};

/// At least the first `max_lines` lines of `file`, without reading all of a long one.
std::string read_start(const Path& file) {
  std::string start;
  // A failure ends the reading quietly, and what was read before it still counts.
  attempt([&] {
    InputFile input(file);
    size_t lines = 0;
    for (std::string piece; lines < max_lines && !(piece = input.read(read_size)).empty();) {
      lines += std::ranges::count(piece, '\n');
      start += piece;
    }
  });
  return start;
}

std::optional<std::string> parse_root_directive(std::string_view line) {
  // Blanks may stand before each word or be missing: "%!TEX root=a.tex" and "% !TEX root = a.tex"
  // both give "a.tex".
  for (const std::string_view word : {"%", "!TEX", "root", "="}) {
    line = trim_start(line);
    if (!consume_prefix(line, word)) return std::nullopt;
  }
  return std::string(trim(line));
}

Opening read_opening(const Path& file) {
  const std::string start = read_start(file);
  auto lines = split_lines(without_byte_order_mark(start));
  lines.resize(std::min(lines.size(), max_lines));
  for (const std::string_view line : lines) {
    // Text that isn't UTF-8 ends the scan, but the lines before it have had their say.
    if (!is_valid_utf8(line)) break;
    if (auto target = parse_root_directive(line)) return {.root_directive = std::move(target)};
    if (trim_start(line).starts_with("\\documentclass")) return {.declares_class = true};
  }
  return {};
}

std::optional<std::string> listed_target(const ProjectFile& source, const std::string& target,
                                         const std::vector<ProjectFile>& files) {
  // The target is relative to the file that names it: "../thesis.tex" in "ch/one.tex" becomes
  // "thesis.tex".
  const auto path =
      try_normalize_relative_path((Path(source.path).parent_path() / target).native());
  if (!path || std::ranges::count(files, path->native(), &ProjectFile::path) == 0) {
    return std::nullopt;
  }
  return path->native();
}

/// Smaller is likelier to be the main file.
auto rank(const std::string& path) {
  return std::tuple(Path(path).stem() != "main", std::ranges::count(path, '/'), path.size(),
                    std::string_view(path));
}

}  // namespace

std::optional<std::string> find_main_file(const Path& project,
                                          const std::vector<ProjectFile>& files) {
  std::optional<std::string> best;
  for (const ProjectFile& file : files) {
    if (file.kind != ProjectFileKind::Tex) continue;
    const Opening opening = read_opening(project / file.path);
    if (opening.root_directive) {
      if (auto target = listed_target(file, *opening.root_directive, files)) return target;
    } else if (opening.declares_class && (!best || rank(file.path) < rank(*best))) {
      best = file.path;
    }
  }
  return best;
}

}  // namespace orvu

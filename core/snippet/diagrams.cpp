/*
 * Creates diagram sources, finds those whose PDF is out of date, and writes the PDF from a drawn
 * SVG. Paths given by the caller go through `resolve_project_path` before any file is touched, so
 * a refused path leaves the project unchanged. Staleness rests on modification times alone.
 */
#include "snippet/diagrams.h"

#include <algorithm>

#include "platform/replace_file.h"
#include "platform/walk.h"
#include "project/paths.h"
#include "snippet/svg_to_pdf.h"

namespace orvu {
namespace {

constexpr int max_number = 999;
constexpr int max_diagram_depth = 6;

Path pdf_of(Path source) {
  return source.replace_extension(".pdf");
}

// A missing source is never stale, and equal times count as up to date.
bool is_stale(const Path& source, const Path& pdf) {
  const auto drawn = file_info(source);
  const auto exported = file_info(pdf);
  return drawn && (!exported || drawn->modified > exported->modified);
}

// Number 3 turns "d/flow.mmd" into "d/flow-3.mmd". Without a dot, `rfind` gives `npos`, which
// `min` turns into the length, so the number goes at the end. A lone final dot is dropped.
std::string numbered(const std::string& source, int number) {
  if (number == 1) return source;
  const size_t dot = std::min(source.rfind('.'), source.size());
  const std::string extension = source.substr(dot);
  return fmt::format("{}-{}{}", source.substr(0, dot), number, extension == "." ? "" : extension);
}

std::string free_name(const Path& project, const std::string& source) {
  for (int number = 1; number <= max_number; ++number) {
    const Path file = resolve_project_path(project, numbered(source, number));
    // The diagram's export would replace a PDF of the user's own.
    const bool pdf_taken = file.extension() == ".mmd" && entry_exists(pdf_of(file));
    if (!entry_exists(file) && !pdf_taken) return numbered(source, number);
  }
  throw FileError(source, "no free file name");
}

}  // namespace

std::string create_diagram(const Path& project, const std::string& source,
                           std::string_view contents, bool unique) {
  const std::string name = unique ? free_name(project, source) : source;
  const Path file = resolve_project_path(project, name);
  // Matters for a name that needn't be unique: the existing file keeps its contents and `contents`
  // is ignored.
  if (entry_exists(file)) return name;
  naming_file(name, [&] {
    create_folders(file.parent_path());
    create_file(file, contents);
  });
  return name;
}

bool is_diagram_stale(const Path& project, std::string_view source, std::string_view output) {
  const Path source_file = resolve_project_path(project, source);
  return is_stale(source_file, resolve_project_path(project, output));
}

std::vector<std::string> list_stale_diagrams(const Path& project) {
  std::vector<std::string> sources;
  walk_folder(project, [&](const Path& path, FileKind kind) {
    const std::string name = path.filename();
    // Answering false for a folder keeps the walk out of it.
    if (name.starts_with('.') || name == "node_modules") return false;
    if (kind == FileKind::File && name.ends_with(".mmd") &&
        is_stale(project / path, pdf_of(project / path))) {
      sources.push_back(path_to_slash_string(path));
    }
    // The path has one part per level, so "1/2/3/4/5/6" is still entered but a seventh folder
    // isn't.
    return std::ranges::distance(path) <= max_diagram_depth;
  });
  std::ranges::sort(sources);
  return sources;
}

void export_diagram(const Path& project, std::string_view output, std::string_view svg) {
  const Path file = resolve_project_path(project, output);
  std::string pdf;
  // Converting comes before any write, so a bad SVG leaves the old PDF in place. The error is
  // thrown again under the output's name.
  try {
    pdf = svg_to_pdf(svg);
  } catch (const Error& error) {
    throw FileError(output, error.what());
  }
  naming_file(output, [&] {
    create_folders(file.parent_path());
    replace_file(file, pdf, ".saving");
  });
}

}  // namespace orvu

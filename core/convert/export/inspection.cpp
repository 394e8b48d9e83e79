/*
 * Combines a walk over the Pandoc JSON tree, which yields counts and names, with lookups on disk
 * for figures, bibliographies and a reference document. inspect_export drives both and fills one
 * result: image targets go through locate_figure, which searches as LaTeX does, and bibliography
 * names through resolve_bibliographies. A file that is found counts as usable only once
 * stays_in_project has accepted it, and is then listed by its path within the project.
 */
#include "convert/export/inspection.h"

#include <set>

#include "base/encoding.h"
#include "base/text.h"
#include "convert/export/tree_rewrites.h"
#include "pandoc/phrases.h"
#include "pandoc/tree.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "project/paths.h"

namespace orvu {
namespace {

// The order is the search order in find_figure: with plot.pdf and plot.png in one folder, the
// target "plot" gives plot.pdf.
constexpr std::string_view figure_extensions[] = {"pdf", "png", "jpg", "jpeg", "eps", "svg", "gif"};

bool is_figure_extension(std::string_view extension) {
  return std::ranges::find(figure_extensions, extension) != std::end(figure_extensions);
}

struct NodeCounts {
  std::set<std::string> citation_ids;
  uint64_t equations = 0;
  uint64_t numbered_equations = 0;
  uint64_t tables = 0;
  uint64_t merged_tables = 0;
};

/// Whether a cell of the table spans more than one row or column. A cell is its attributes, its
/// alignment, its row span, its column span and its blocks.
bool has_merged_cells(const Json& table) {
  bool merged = false;
  visit_json(table, [&](const Json& value) {
    // Cells are told by their shape: [attributes, {"t": "AlignLeft"}, 1, 2, blocks] passes the
    // checks and sets `merged`, because its column span 2 exceeds 1. The test of `merged` keeps a
    // later cell from resetting it.
    if (merged || !value.is_array() || value.size() != 5) return;
    const Json &alignment = value[1], &rows = value[2], &columns = value[3];
    if (!node_type(alignment).starts_with("Align") || !rows.is_number_integer() ||
        !columns.is_number_integer())
      return;
    merged = rows.get<int64_t>() > 1 || columns.get<int64_t>() > 1;
  });
  return merged;
}

NodeCounts count_export_features(const Json& document) {
  NodeCounts counts;
  visit_json(document, [&](const Json& node) {
    const std::string& type = node_type(node);
    if (type == "Table") {
      ++counts.tables;
      if (has_merged_cells(node)) ++counts.merged_tables;
    } else if (type == "Cite") {
      // One Cite can hold several citations. The type of each entry is checked before it is read,
      // so a malformed one is passed over instead of throwing.
      const Json& citations = node_part(node, {0});
      if (!citations.is_array()) return;
      for (const Json& citation : citations) {
        if (citation.is_object() && citation.contains("citationId") &&
            citation["citationId"].is_string()) {
          counts.citation_ids.insert(citation["citationId"].get<std::string>());
        }
      }
    } else if (type == "Math") {
      ++counts.equations;
      const Json& tex = node_part(node, {1});
      if (tex.is_string() && parse_numbered_equation(tex.get_ref<const std::string&>()))
        ++counts.numbered_equations;
    }
  });
  return counts;
}

bool has_hand_bibliography(const Json& document) {
  bool found = false;
  visit_json(document, [&](const Json& node) { found = found || is_hand_bibliography(node); });
  return found;
}

/// The extension of the last name of `path`, lower-cased; empty for ".." and ".hidden".
std::string figure_extension(std::string_view path) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name. "img/v1.2/Plot.PDF" gives
  // "pdf"; the folder's dot plays no part.
  const std::string_view name = path.substr(path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") return {};
  return ascii_lower(name.substr(dot + 1));
}

std::optional<Path> first_file(std::initializer_list<Path> candidates) {
  for (const Path& candidate : candidates) {
    if (is_file(candidate)) return candidate;
  }
  return std::nullopt;
}

bool is_web_address(std::string_view target) {
  const std::string scheme = ascii_lower(target.substr(0, 8));
  return scheme.starts_with("http://") || scheme.starts_with("https://") ||
         scheme.starts_with("data:");
}

/// The file that Pandoc reads for a target that is no web address: the path of a "file:"
/// address, with its percent escapes undone.
std::string local_name(std::string_view target) {
  std::string_view name = target;
  if (ascii_lower(name.substr(0, 5)) == "file:") {
    name.remove_prefix(5);
    if (name.starts_with("//")) {
      const size_t slash = name.find('/', 2);
      name = slash == std::string_view::npos ? std::string_view{} : name.substr(slash);
    }
    name = name.substr(0, name.find_first_of("?#"));
  }
  return percent_decode_leniently(name);
}

/// The file that `target` names, as LaTeX looks for it: beside the main file or in the
/// `\graphicspath` folders, with a figure's extension added first.
std::optional<Path> find_figure(const PreparedExport& prepared, std::string_view target) {
  std::vector<Path> folders{prepared.main_folder};
  for (const std::string& folder : prepared.graphics_paths)
    folders.push_back(prepared.main_folder / folder);

  // "plot.v2" has no figure extension, so plot.v2.pdf and the like are tried before plot.v2
  // itself. One folder is tried with all spellings before the next is reached.
  const bool has_extension = is_figure_extension(figure_extension(target));
  for (const Path& folder : folders) {
    // An absolute target replaces `folder` here, so the file found may lie anywhere; callers have
    // to check it with stays_in_project.
    const Path written = folder / target;
    if (has_extension && is_file(written)) return written;
    for (const std::string_view extension : figure_extensions) {
      Path tried = written;
      tried += fmt::format(".{}", extension);
      if (is_file(tried)) return tried;
    }
    if (is_file(written)) return written;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> collect_image_targets(const Json& document) {
  std::vector<std::string> targets;
  visit_json(document, [&](const Json& node) {
    if (node_type(node) == "Image" && node_part(node, {2, 0}).is_string())
      targets.push_back(node_part(node, {2, 0}).get<std::string>());
  });
  return targets;
}

// Compares name by name, not as text, so "/a/proj" is no prefix of "/a/proj2/x.pdf", while
// "/a/proj/figs/x.pdf" becomes "figs/x.pdf". No links are resolved, so both paths must be spelled
// from the same root.
std::string display_project_path(const Path& project, const Path& path) {
  auto inner = path.begin();
  for (auto outer = project.begin(); outer != project.end(); ++outer, ++inner) {
    if (outer->empty()) continue;
    if (inner == path.end() || *inner != *outer) return lossy_utf8(path.native());
  }
  Path rest;
  for (; inner != path.end(); ++inner) rest /= *inner;
  return path_to_slash_string(rest);
}

bool stays_in_project(const PreparedExport& prepared, const Path& file) {
  // A project folder that cannot be resolved gives false, so every file then counts as outside.
  const auto project = try_canonical_path(prepared.project);
  return project && stays_inside(file, *project);
}

FigureTarget locate_figure(const PreparedExport& prepared, std::string_view target) {
  if (is_web_address(target)) return {FigureTarget::Web, {}};
  const std::string name = local_name(target);
  // The target as written goes first, so a file really called a%20b.png is preferred to "a b.png";
  // the decoded name is searched for only when it differs.
  auto file = find_figure(prepared, target);
  if (!file && name != target) file = find_figure(prepared, name);
  if (file) {
    if (stays_in_project(prepared, *file)) return {FigureTarget::Inside, *file};
    return {FigureTarget::Outside, {}};
  }
  // Pandoc reads whatever stands at the name, be it no regular file.
  for (const Path& tried : {prepared.main_folder / target, prepared.main_folder / name}) {
    if (entry_exists(tried) && !stays_in_project(prepared, tried))
      return {FigureTarget::Outside, {}};
  }
  return {FigureTarget::Missing, {}};
}

Bibliographies resolve_bibliographies(const PreparedExport& prepared) {
  Bibliographies bibliographies;
  for (const std::string& piece : meta_text_pieces(meta_value(prepared.document, "bibliography"))) {
    std::string name(trim(piece));
    if (!name.ends_with(".bib")) name += ".bib";
    const auto found = first_file({prepared.main_folder / name, prepared.project / name});
    if (!found) {
      bibliographies.missing.push_back(name);
    } else if (!stays_in_project(prepared, *found)) {
      add_once(bibliographies.outside, name);
    } else if (std::ranges::find(bibliographies.found, found->lexically_normal(),
                                 &Path::lexically_normal) == bibliographies.found.end()) {
      // Only a path that is new after normalising gets here: "refs" and "./refs" in one folder
      // count as one file, and the first spelling is kept.
      bibliographies.found.push_back(*found);
    }
  }
  return bibliographies;
}

ExportInspection inspect_export(const PreparedExport& prepared) {
  ExportInspection inspection;
  NodeCounts counts = count_export_features(prepared.document);
  inspection.citations = counts.citation_ids.size();
  inspection.equations = counts.equations;
  inspection.numbered_equations = counts.numbered_equations;
  inspection.merged_tables = counts.merged_tables;
  inspection.ruled_tables = prepared.inner_table_rules.tables;
  inspection.ruled_table_location = prepared.inner_table_rules.location;
  inspection.tables = counts.tables;

  for (const std::string& target : collect_image_targets(prepared.document)) {
    const FigureTarget figure = locate_figure(prepared, target);
    if (figure.kind == FigureTarget::Inside) {
      // Counts uses, while the lists below hold each path once: one PDF shown three times adds 3
      // here and one entry there.
      ++inspection.figures;
      // Taken from the file found, since the target may lack an extension: "plot" found as
      // plot.pdf is a PDF figure.
      const std::string extension = figure_extension(figure.file.native());
      if (extension == "pdf")
        add_once(inspection.pdf_figures, display_project_path(prepared.project, figure.file));
      if (extension == "eps")
        add_once(inspection.vector_figures, display_project_path(prepared.project, figure.file));
    } else if (figure.kind != FigureTarget::Web) {
      // Missing and Outside are reported together, by the target as written, as neither carries a
      // path. Web images are neither counted nor listed.
      add_once(inspection.missing_figures, target);
    }
  }

  const Bibliographies bibliographies = resolve_bibliographies(prepared);
  for (const Path& file : bibliographies.found)
    inspection.bibliography.push_back(display_project_path(prepared.project, file));
  // This assignment replaces the whole list, so it must come before the names from outside are
  // appended.
  inspection.missing_bibliography = bibliographies.missing;
  for (const std::string& name : bibliographies.outside)
    inspection.missing_bibliography.push_back(name);

  // Pandoc names what it skipped, with its place; a "Str" that begins with a backslash is the
  // writer's own text, such as \textbackslash{}section.
  inspection.lost = prepared.lost;

  const auto title = meta_text_pieces(meta_value(prepared.document, "title"));
  if (!title.empty() && !title.front().empty()) inspection.title = title.front();
  inspection.authors = meta_text_pieces(meta_value(prepared.document, "author"));

  // Earlier entries win: reference.docx in either folder goes before reference-doc.docx, and for
  // the same name the main folder goes before the project.
  const auto reference = first_file(
      {prepared.main_folder / "reference.docx", prepared.project / "reference.docx",
       prepared.main_folder / "reference-doc.docx", prepared.project / "reference-doc.docx"});
  // One that leads outside would only stop the export that chose it.
  if (reference && stays_in_project(prepared, *reference))
    inspection.reference_doc = display_project_path(prepared.project, *reference);
  inspection.hand_bibliography = has_hand_bibliography(prepared.document);
  return inspection;
}

}  // namespace orvu

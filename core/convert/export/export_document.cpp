/*
 * Takes a parsed document to its output file in one Pandoc run. `export_document` first changes
 * the tree in place, from equations over citations to images, and then writes it as JSON into the
 * work folder, next to the citation style and Word's reference document if they are needed. Pandoc
 * reads these and writes the output, from which one kind of Markdown then loses its citation
 * settings. What the user should know is gathered in `notes` on the way and returned with the
 * output's path.
 */
#include "convert/export/export_document.h"

#include "base/encoding.h"
#include "base/text.h"
#include "convert/export/citation_styles.h"
#include "convert/export/export_arguments.h"
#include "convert/export/inspection.h"
#include "convert/export/reference_doc.h"
#include "convert/export/tree_rewrites.h"
#include "convert/figure_copies.h"
#include "pandoc/phrases.h"
#include "pandoc/tree.h"
#include "pandoc/warnings.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/replace_file.h"
#include "project/paths.h"

namespace orvu {
namespace {

/// Pandoc reads an image's target as a URL, so "%20" in a file's name would name another file,
/// and Markdown readers end a target at a blank and cut it at "#" or "?".
std::string as_target(std::string_view path, ExportFormat format) {
  // The percent sign is in both sets, or a file named `a%20b.png` would be looked up as `a b.png`;
  // it becomes `a%2520b.png`. For Markdown, `my plot#1.png` becomes `my%20plot%231.png`, while the
  // other formats leave that name alone.
  const std::string_view escaped = format == ExportFormat::Markdown ? "% #?()" : "%";
  std::string target;
  for (const char c : path) {
    if (escaped.find(c) != std::string_view::npos) {
      target += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      target += c;
    }
  }
  return target;
}

bool is_numeric_style(CitationStyle style) {
  using enum CitationStyle;
  return style == Numeric || style == Ieee || style == Vancouver || style == Nature ||
         style == Ams || style == Acm || style == Alphabetic;
}

std::string mime_type_for(const Path& file) {
  const std::string extension = lower_extension(file);
  if (extension == "png") return "image/png";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "gif") return "image/gif";
  if (extension == "svg") return "image/svg+xml";
  return "application/octet-stream";
}

// One walk over the tree that gives the images targets fit for the output format. It holds
// references to the export and its options, so both must outlive it. The two lists are filled
// through `add_once` and become notes after the walk.
struct ImagePass {
  const PreparedExport& prepared;
  const ExportOptions& options;
  FigureCopies copies;
  std::string figures_name;
  std::vector<std::string> unconverted;
  std::vector<std::string> outside;

  /// The file to put in the place of `target`, which names `figure`.
  Path source_for(const std::string& target, const Path& figure) {
    const std::string relative = is_inside(figure, prepared.project)
                                     ? display_project_path(prepared.project, figure)
                                     : target;
    if (const auto raster = options.rasters.find(relative); raster != options.rasters.end()) {
      // A raster that is listed but no longer on disk counts as none, and the figure itself is
      // used.
      if (is_file(raster->second)) return Path(raster->second);
    }
    // Reached only when no raster took the figure's place, so a converted PDF isn't reported.
    if (is_one_of(lower_extension(figure), {"pdf", "eps"})) add_once(unconverted, relative);
    return figure;
  }

  std::string new_target(const Path& source) {
    switch (options.format) {
      case ExportFormat::Markdown: {
        const std::string name = source.has_filename() ? source.filename().string() : "figure";
        // The link uses the name that `copy` answers and is relative to the Markdown file, so the
        // file and its figures folder have to be moved together.
        return as_target(figures_name + "/" + copies.copy(source, name), options.format);
      }
      case ExportFormat::Html:
        // The picture goes into the page itself, which then needs no file beside it.
        return fmt::format("data:{};base64,{}", mime_type_for(source),
                           base64_encode(read_file(source)));
      default: return as_target(lossy_utf8(source.native()), options.format);
    }
  }

  void run(Json& document) {
    walk_json_values(document, [&](Json& node) {
      // Pandoc's Image holds its attributes, its description and a pair of target and title, so
      // the path {2, 0} leads to the target.
      if (node_type(node) != "Image" || !node_part(node, {2, 0}).is_string()) return;
      const std::string target = node_target(node);
      const FigureTarget figure = locate_figure(prepared, target);
      if (figure.kind == FigureTarget::Outside) {
        // Pandoc would read the target itself, so the picture gives way to its description.
        add_once(outside, target);
        // A Span takes just the attributes and the inline text, which are the image's first two
        // parts.
        node = pandoc_node("Span", Json::array({node_part(node, {0}), node_part(node, {1})}));
      } else if (figure.kind == FigureTarget::Inside) {
        // A target that is neither inside nor outside stays as it was written.
        set_node_target(node, new_target(source_for(target, figure.file)));
      }
    });
  }
};

// Cuts at the last dot, so `paper.v2.docx` gives "paper.v2". A name whose only dot comes first,
// such as `.docx`, stays whole.
std::string file_stem(const Path& output) {
  if (!output.has_filename()) return "document";
  const std::string name = lossy_utf8(output.filename().native());
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Repeats until no suffix is left: `paper.tex.tex` gives "paper".
std::string trim_tex_suffix(std::string_view name) {
  while (consume_suffix(name, ".tex")) {
  }
  return std::string(name);
}

// A path that can't be normalised gives the same error as a missing file. Being written as a
// relative path isn't enough, so the file's place is checked as well.
Path reference_document(const PreparedExport& prepared, const std::string& relative) {
  const auto path = try_normalize_relative_path(relative);
  if (!path || !is_file(prepared.project / *path)) {
    throw Error("The reference document is gone. Choose another one or use Orvu's styles.");
  }
  if (!stays_in_project(prepared, prepared.project / *path)) {
    throw Error(
        "The reference document leads outside the project. Choose another one or use Orvu's "
        "styles.");
  }
  return prepared.project / *path;
}

}  // namespace

// Drops the settings of citeproc from the front matter and keeps its other keys. Text that doesn't
// open with a `---` line, or never closes the block, comes back unchanged.
std::string strip_citation_front_matter(std::string_view text) {
  if (!text.starts_with("---\n")) return std::string(text);
  const size_t close = text.find("\n---\n", 3);
  if (close == std::string_view::npos) return std::string(text);

  std::string kept = "---\n";
  bool dropping = false;
  for (std::string_view line : split(text.substr(4, close - 4), "\n")) {
    consume_suffix(line, "\r");
    // The style file lay in the export's own folder, which is gone.
    const bool key = line.starts_with("bibliography:") || line.starts_with("link-citations:") ||
                     line.starts_with("reference-section-title:") || line.starts_with("csl:");
    // Indented lines and list items belong to the key above them, so after `bibliography:` the
    // line `- refs.bib` goes too. The first line of another kind ends the dropping.
    dropping = key || (dropping && (line.starts_with(' ') || line.starts_with('-')));
    if (!dropping) kept += fmt::format("{}\n", line);
  }
  // Starts behind the newline, so the closing `---` line is kept along with the body.
  kept += text.substr(close + 1);
  return kept;
}

ExportResult export_document(const PandocRun& run, PreparedExport prepared,
                             const ExportOptions& options, const Path& output,
                             const Path& work_folder) {
  create_folders(work_folder);
  const bool has_title = inspect_export(prepared).title.has_value();
  const Bibliographies bibliographies = resolve_bibliographies(prepared);
  // Keys can be kept only in Markdown; for the other formats the option has no effect. Keeping
  // them turns citeproc off even when bibliographies were found.
  const bool keep_keys = options.format == ExportFormat::Markdown && options.keep_citation_keys;
  const bool citeproc = !bibliographies.found.empty() && !keep_keys;
  std::vector<std::string> notes;

  number_equations(prepared.document);

  bool hand_bibliography = false;
  visit_json(prepared.document, [&](const Json& node) {
    hand_bibliography = hand_bibliography || is_hand_bibliography(node);
  });
  const bool numeric = is_numeric_style(options.citations);
  // Without a bibliography file there is nothing for citeproc to read, so the citations are
  // rewritten here from the `\bibitem` entries. The keys that come back have no entry there
  // either.
  if (bibliographies.found.empty()) {
    const auto missing = rewrite_citations(prepared.document, prepared.bib_items);
    if (!missing.empty()) {
      notes.push_back(
          fmt::format("No bibliography has an entry for {}. {}.",
                      join_names(std::vector<std::string>(missing.begin(), missing.end())),
                      word_for(missing.size(), "It shows as its key", "They show as their keys")));
    }
  }
  if (hand_bibliography) {
    // A single entry with a year is enough.
    const bool years = std::ranges::any_of(
        prepared.bib_items, [](const BibItem& item) { return item.year.has_value(); });
    add_references_heading(prepared.document, prepared.bib_items, !years || numeric);
  }

  const std::string stem = file_stem(output);
  const Path output_folder = output.has_parent_path() ? output.parent_path() : Path(".");
  ImagePass images{
      prepared, options, FigureCopies(output_folder / (stem + "-figures")), stem + "-figures", {}};
  images.run(prepared.document);
  // Only Markdown copies figures, so the count stays at zero for the other formats.
  if (images.copies.size() > 0) {
    notes.push_back(fmt::format("The figures are copied to {} next to the Markdown file.",
                                images.figures_name));
  }
  std::vector<std::string> outside = images.outside;
  for (const std::string& name : bibliographies.outside) outside.push_back(name);
  if (!outside.empty()) {
    notes.push_back(fmt::format("{} {} outside the project, so Orvu left {} out.",
                                join_names(outside), word_for(outside.size(), "leads", "lead"),
                                word_for(outside.size(), "it", "them")));
  }
  // Markdown is left out because it just links to the copied file, whatever its type.
  if (options.format != ExportFormat::Markdown && !images.unconverted.empty()) {
    notes.push_back(
        fmt::format("Orvu couldn't turn {} {}.", join_names(images.unconverted),
                    word_for(images.unconverted.size(), "into an image, so it may not show",
                             "into images, so they may not show")));
  }

  // Citeproc would also read the files named in the metadata, so the document's own list goes and
  // the resolved files reach Pandoc as arguments. When the keys are kept, the resolved list goes
  // back in, so that the Markdown still names the files its keys belong to.
  if (Json& meta = prepared.document["meta"]; meta.is_object()) {
    meta.erase("bibliography");
    if (keep_keys && !bibliographies.found.empty()) {
      Json files = Json::array();
      for (const Path& file : bibliographies.found)
        files.push_back(pandoc_node("MetaString", lossy_utf8(file.native())));
      meta["bibliography"] = pandoc_node("MetaList", std::move(files));
    }
  }

  const Path json_file = work_folder / "document.json";
  // The tree has to be final here, since Pandoc reads this file and later changes to
  // `prepared.document` wouldn't reach it.
  write_scratch_file(json_file, dump_json(prepared.document));

  std::optional<Path> csl;
  // The style is of use only to citeproc, so without it no file is written and `csl` stays empty.
  if (const auto style = citation_style_file(options.citations); style && citeproc) {
    csl = work_folder / style->name;
    write_scratch_file(*csl, style->bytes);
  }

  std::optional<Path> reference_doc;
  if (options.format == ExportFormat::Word) {
    // The font and its size apply only to the document made here; one chosen from the project
    // brings its own.
    reference_doc = options.reference_doc
                        ? reference_document(prepared, *options.reference_doc)
                        : make_reference_doc(run, work_folder, options.font.value_or("Cambria"),
                                             options.font_size.value_or(11));
  }

  std::optional<std::string> doc_title;
  // Metadata from the command line overrides the document's, so this stays empty when there is a
  // title. Otherwise the given fallback is used, or the main file's name: `thesis.tex` gives
  // "thesis".
  if (!has_title) doc_title = options.fallback_title.value_or(trim_tex_suffix(prepared.main_name));

  const PandocOutput written =
      run_pandoc(run,
                 export_pandoc_args(options,
                                    {
                                        .json_file = json_file,
                                        .output_file = output,
                                        .bibliographies = bibliographies.found,
                                        .csl = csl,
                                        .reference_doc = reference_doc,
                                        .doc_title = doc_title,
                                        .language = prepared.language,
                                        .citeproc = citeproc,
                                    }),
                 prepared.main_folder);

  // GitHub's Markdown isn't written as standalone and so gets no front matter from Pandoc. Without
  // citeproc the bibliography entry was put there on purpose and has to stay.
  if (options.format == ExportFormat::Markdown && citeproc &&
      options.flavor == MarkdownFlavor::Pandoc) {
    replace_file(output, strip_citation_front_matter(read_text_file(output)), ".orvu-export");
  }

  for (std::string& note : classify_pandoc_warnings(written.log)) notes.push_back(std::move(note));
  return {output, std::move(notes)};
}

}  // namespace orvu

/*
 * Finds what an import can't carry over and tells the user in sentences. `count_lost_content`
 * reads the tree without changing it. `describe_lost_content` works later from those counts and
 * the lists of left-out figures, and adds a note only for what did occur, in a fixed order.
 */
#include "convert/import/lost_content.h"

#include "base/text.h"
#include "pandoc/phrases.h"
#include "pandoc/tree.h"

namespace orvu {

LostContentCounts count_lost_content(const Json& document) {
  LostContentCounts counts;
  visit_json(document, [&](const Json& node) {
    const std::string& type = node_type(node);
    if (type.empty()) return;

    const Json& first = node_part(node, {0});
    if (type == "Math") ++counts.formulas;
    // A raw node holds its format before its text, so `first` is the format here. For a citation
    // it's the list of cited sources.
    if (is_one_of(type, {"RawBlock", "RawInline"}) && first == "html") ++counts.html;
    // `unwrap_plain_wrappers` drops a span without an id along with its style, so counting after
    // it would miss these.
    if (type == "Span" && node_attribute(node, "style")) ++counts.styled;
    // One node can cite several sources: `[@a; @b]` adds two. A source cited again is counted
    // again.
    if (type == "Cite" && first.is_array()) counts.citations += first.size();
  });
  return counts;
}

std::vector<std::string> describe_lost_content(const LostContentCounts& counts,
                                               const ImportFigures& figures, ImportSource source,
                                               bool has_bibliography) {
  std::vector<std::string> notes;
  if (const size_t n = counts.citations; n > 0 && !has_bibliography) {
    notes.push_back(
        fmt::format("The document cites {} but has no bibliography. Add the entries to {}.",
                    count_phrase(n, "source", "sources"), imported_bibliography_file));
  }
  // `n` is both the condition and the choice between singular and plural. `collect_figures` lists
  // each target once, so a picture used twice counts as one.
  if (const size_t n = figures.missing.size()) {
    notes.push_back(fmt::format("Orvu couldn't find {}, so {} left out.",
                                join_quoted_names(figures.missing),
                                word_for(n, "it is", "they are")));
  }
  if (const size_t n = figures.outside.size()) {
    notes.push_back(fmt::format("{} {} outside the document's folder, so {} left out.",
                                join_quoted_names(figures.outside), word_for(n, "lies", "lie"),
                                word_for(n, "it is", "they are")));
  }
  if (const size_t n = figures.web.size()) {
    notes.push_back(fmt::format("{0} from the web {1} left out. Download {2} into {3} to use {2}.",
                                count_phrase(n, "image", "images"), word_for(n, "is", "are"),
                                word_for(n, "it", "them"), imported_figures_folder));
  }
  if (const size_t n = counts.html) {
    notes.push_back(fmt::format("{} of HTML {} left out.", count_phrase(n, "piece", "pieces"),
                                word_for(n, "is", "are")));
  }
  // Markdown formulas are written in LaTeX math to begin with. Those from Word are converted, so
  // only they call for a check.
  if (const size_t n = counts.formulas; n > 0 && source == ImportSource::Word) {
    notes.push_back(fmt::format("{} became LaTeX math. Check {} in the preview.",
                                count_phrase(n, "equation", "equations"),
                                word_for(n, "it", "them")));
  }
  if (counts.styled > 0) notes.push_back("Text colours and highlights are left out.");
  return notes;
}

}  // namespace orvu

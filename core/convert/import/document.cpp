/*
 * Takes a Word or Markdown file through Pandoc to a tree, edits the tree, and has it written as
 * LaTeX. The edited tree is saved in the staging folder first, because both the LaTeX writer and
 * the bibliography import start from that file. Figures and the bibliography land in the same
 * folder, while the text parts and the notes travel back in the result. What was lost is counted
 * on the way and turned into notes at the end, once it is known whether there is a bibliography.
 */
#include "convert/import/document.h"

#include "base/text.h"
#include "convert/import/bibliography.h"
#include "convert/import/latex_writer.h"
#include "convert/import/lost_content.h"
#include "convert/import/needed_packages.h"
#include "convert/import/tree_edits.h"
#include "convert/import/word_parts.h"
#include "convert/work_folder.h"
#include "pandoc/phrases.h"
#include "pandoc/tree.h"
#include "pandoc/warnings.h"
#include "platform/folders.h"

namespace orvu {
namespace {

/// A document's tree, ready to be written as LaTeX, and what was seen on the way there.
struct EditedDocument {
  Json tree;
  LostContentCounts lost;
  ImportFigures figures;
  std::string log;
};

// Looks at the name alone, in lower case, so "Report.DOCX" is a Word file. A file named just
// ".docx" has no extension and is refused.
ImportSource source_of(const Path& input) {
  const std::string extension = lower_extension(input);
  if (extension == "docx") return ImportSource::Word;
  if (is_one_of(extension, {"md", "mkd", "txt", "mdown", "markdown"}))
    return ImportSource::Markdown;
  throw Error("{} isn't a Word document or a Markdown file.", input);
}

/// `input` is absolute, so that Pandoc can't take it for an option.
EditedDocument read_and_edit(const PandocRun& run, const Path& input, ImportSource source,
                             const Path& staging) {
  const bool is_word = source == ImportSource::Word;
  // Pandoc unpacks a Word file's pictures here. `collect_figures` has to run while this folder
  // stands, as it reads them from it.
  const WorkFolder media(staging / ".media");
  // Pandoc reads nothing but the input: a document's images are its own in a Word file, and
  // elsewhere they could name any file or address, which `collect_figures` judges instead.
  std::vector<std::string> args = {input, is_word ? "--from=docx+styles" : "--from=markdown",
                                   "--to=json", "--sandbox"};
  if (is_word) args.push_back("--extract-media=" + media.path().string());
  // The resource path is a list, which a ":" in the folder's own name would break.
  args.push_back("--resource-path=.");
  PandocOutput read = run_pandoc(run, args, input.parent_path());

  Json tree = parse_pandoc_document(read.output);
  if (is_word) extract_abstract(tree);
  const LostContentCounts lost = count_lost_content(tree);
  unwrap_plain_wrappers(tree);
  strip_heading_numbers(tree);
  ImportFigures figures =
      collect_figures(tree, source, is_word ? media.path() : input.parent_path(), staging);
  clear_unlinked_header_ids(tree);
  keep_closing_heading(tree);
  return {std::move(tree), lost, std::move(figures), std::move(read.log)};
}

// Keeps the order of the lists and drops repeats, such as a warning that both Pandoc runs give.
std::vector<std::string> merge_notes(std::initializer_list<std::vector<std::string>> lists) {
  std::vector<std::string> notes;
  for (const auto& list : lists) {
    for (const std::string& note : list) add_once(notes, note);
  }
  return notes;
}

// A name like " .md" has a blank stem and becomes "Imported".
std::string suggested_name(const Path& input) {
  const std::string stem = lossy_utf8(input.stem().native());
  return std::string(is_blank(stem) ? "Imported" : trim(stem));
}

}  // namespace

ImportResult import_document(const PandocRun& run, const Path& input, const Path& staging) {
  const ImportSource source = source_of(input);
  // A folder called "folder.md" passes the check of the extension and is stopped here.
  if (!is_file(input)) throw Error("{} doesn't exist anymore.", input);
  // Pandoc runs in the input's own folder, where a relative path would lead elsewhere.
  const Path file = std::filesystem::absolute(input);

  const EditedDocument edited = read_and_edit(run, file, source, staging);
  const Path tree_file = staging / ".document.json";
  write_scratch_file(tree_file, dump_json(edited.tree));
  const WrittenLatex latex = write_imported_latex(run, tree_file);

  const auto bibliography = import_bibliography(run, edited.tree, tree_file, file.parent_path());
  const bool has_bibliography = !bibliography.bibtex.empty();
  // The file is written under the same condition that sets `bibliography` in the result, so the
  // two agree.
  if (has_bibliography)
    write_scratch_file(staging / imported_bibliography_file, bibliography.bibtex);

  // A command that needs a package can stand in the title or the abstract as well as in the body,
  // so the packages are looked for in the parts together.
  const std::string all_latex =
      latex.title + join(latex.authors, "") + latex.date + latex.abstract + latex.body;
  return {
      .staging = staging,
      .source = source,
      .suggested_name = suggested_name(input),
      .body = latex.body,
      .preamble = needed_packages(all_latex, has_bibliography),
      .title = latex.title,
      .authors = latex.authors,
      .date = latex.date,
      .abstract = latex.abstract,
      .bibliography = has_bibliography,
      .figures = edited.figures.copied,
      .notes = merge_notes({
          source == ImportSource::Word ? inspect_docx_parts(file) : std::vector<std::string>(),
          bibliography.notes,
          describe_lost_content(edited.lost, edited.figures, source, has_bibliography),
          classify_pandoc_warnings(edited.log),
          classify_pandoc_warnings(latex.log),
      }),
  };
}

}  // namespace orvu

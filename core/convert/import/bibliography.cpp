/*
 * Builds one BibTeX text from the references inside a document and the bibliography files it
 * names. Embedded references come first, then the files in the order of their names in the
 * document; a file that is absent or of another format adds a note instead and doesn't stop the
 * rest.
 */
#include "convert/import/bibliography.h"

#include "base/text.h"
#include "convert/import/result.h"
#include "pandoc/tree.h"
#include "platform/files.h"

namespace orvu {
namespace {

std::string convert_to_bibtex(const PandocRun& run, const Path& file, const char* reader_option) {
  return lossy_utf8(
      run_pandoc(run, {file, reader_option, "--to=bibtex", "--standalone"}, file.parent_path())
          .output);
}

// `bibtex` is empty or ends in a line break, so the extra one leaves a single blank line between
// two sources. A blank source adds nothing.
void append_entries(std::string& bibtex, std::string_view entries) {
  if (is_blank(entries)) return;
  if (!bibtex.empty()) bibtex += '\n';
  bibtex.append(trim(entries)).append("\n");
}

}  // namespace

ImportedBibliography import_bibliography(const PandocRun& run, const Json& document,
                                         const Path& document_file, const Path& input_folder) {
  ImportedBibliography result;
  if (!meta_value(document, "references").is_null()) {
    // Pandoc reads the tree from the disk, so `document_file` must hold the same tree as
    // `document`.
    append_entries(result.bibtex, convert_to_bibtex(run, document_file, "--from=json"));
  }

  for (const std::string& name : meta_text_pieces(meta_value(document, "bibliography"))) {
    const Path file = input_folder / name;
    // The extension is compared in lower case, so "own.BIB" is read as BibTeX.
    const std::string extension = lower_extension(file);
    if (!is_file(file)) {
      result.notes.push_back(fmt::format(
          "The bibliography {} isn't next to the document, so its entries are missing from {}.",
          name, imported_bibliography_file));
    } else if (extension == "bib" || extension == "bibtex") {
      append_entries(result.bibtex, read_text_file(file));
    } else if (extension == "json") {
      append_entries(result.bibtex, convert_to_bibtex(run, file, "--from=csljson"));
    } else {
      result.notes.push_back(
          fmt::format("Orvu couldn't read the bibliography {}. Add its entries to {} by hand.",
                      name, imported_bibliography_file));
    }
  }
  return result;
}

}  // namespace orvu

#pragma once

#include <string>
#include <vector>

#include "base/record.h"

namespace orvu {

enum class ImportSource { Word, Markdown };
constexpr auto enum_names(ImportSource) {
  return std::array{"docx", "markdown"};
}

/// What a project takes over from an import's staging folder, under the same names.
inline constexpr const char* imported_bibliography_file = "refs.bib";
inline constexpr const char* imported_figures_folder = "figures";

/// A document as the parts of a LaTeX project. Body, title, authors, date and abstract are LaTeX.
struct ImportResult {
  Path staging;
  ImportSource source = ImportSource::Word;
  std::string suggested_name;
  std::string body;
  /// The lines that the LaTeX needs before it.
  std::vector<std::string> preamble;
  std::string title;
  std::vector<std::string> authors;
  std::string date;
  std::string abstract;
  /// Whether the staging folder holds a bibliography, and how many pictures.
  bool bibliography = false;
  size_t figures = 0;
  /// Sentences about what was lost or changed.
  std::vector<std::string> notes;

  static constexpr auto record() {
    using R = ImportResult;
    return Record{"ImportResult",
                  Field{"staging", &R::staging},
                  Field{"source", &R::source},
                  Field{"suggestedName", &R::suggested_name},
                  Field{"body", &R::body},
                  Field{"preamble", &R::preamble},
                  Field{"title", &R::title},
                  Field{"authors", &R::authors},
                  Field{"date", &R::date},
                  Field{"abstract", &R::abstract},
                  Field{"bibliography", &R::bibliography},
                  Field{"figures", &R::figures},
                  Field{"notes", &R::notes}};
  }
};

}  // namespace orvu

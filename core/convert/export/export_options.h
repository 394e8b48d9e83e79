#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"

namespace orvu {

enum class ExportFormat { Word, Markdown, Html, Epub };
constexpr auto enum_names(ExportFormat) {
  return std::array{"docx", "markdown", "html", "epub"};
}

enum class CitationStyle {
  AuthorYear,
  Apa,
  ChicagoAuthorDate,
  Harvard,
  Numeric,
  Ieee,
  Vancouver,
  Nature,
  Ams,
  Acm,
  ChicagoNotes,
  Alphabetic,
  Mla
};
constexpr auto enum_names(CitationStyle) {
  return std::array{"authorYear", "apa",  "chicagoAuthorDate", "harvard",
                    "numeric",    "ieee", "vancouver",         "nature",
                    "ams",        "acm",  "chicagoNotes",      "alphabetic",
                    "mla"};
}

enum class MathOutput { MathJax, MathMl };
constexpr auto enum_names(MathOutput) {
  return std::array{"mathjax", "mathml"};
}

enum class MarkdownFlavor { Pandoc, GitHub };
constexpr auto enum_names(MarkdownFlavor) {
  return std::array{"pandoc", "github"};
}

/// What the user chose for one export. Only the format is required.
struct ExportOptions {
  ExportFormat format = ExportFormat::Word;
  bool number_sections = false;
  bool toc = false;
  CitationStyle citations = CitationStyle::AuthorYear;
  MathOutput math = MathOutput::MathJax;
  MarkdownFlavor flavor = MarkdownFlavor::Pandoc;
  bool keep_citation_keys = false;
  /// Project-relative, as the inspection reported it.
  std::optional<std::string> reference_doc;
  std::optional<std::string> font;
  std::optional<float> font_size;
  /// From the project-relative path of a PDF figure to the staged picture that stands in for it.
  std::map<std::string, std::string> rasters;
  std::optional<std::string> fallback_title;

  static constexpr auto record() {
    using R = ExportOptions;
    return Record{"ExportOptions",
                  Field{"format", &R::format},
                  Field{"numberSections", &R::number_sections}.defaulted(),
                  Field{"toc", &R::toc}.defaulted(),
                  Field{"citations", &R::citations}.defaulted(),
                  Field{"math", &R::math}.defaulted(),
                  Field{"flavor", &R::flavor}.defaulted(),
                  Field{"keepCitationKeys", &R::keep_citation_keys}.defaulted(),
                  Field{"referenceDoc", &R::reference_doc},
                  Field{"font", &R::font},
                  Field{"fontSize", &R::font_size},
                  Field{"rasters", &R::rasters}.defaulted(),
                  Field{"fallbackTitle", &R::fallback_title}};
  }
};

/// A kind of construct that an export drops, and where it first stands ("{file}, line {n}").
struct LostConstruct {
  std::string label;
  uint64_t count = 0;
  std::optional<std::string> location;

  static constexpr auto record() {
    return Record{"LostConstruct", Field{"label", &LostConstruct::label},
                  Field{"count", &LostConstruct::count},
                  Field{"location", &LostConstruct::location}};
  }
};

/// What an export of the document would keep and lose. Paths are project-relative where they can
/// be.
struct ExportInspection {
  std::optional<std::string> title;
  std::vector<std::string> authors;
  std::vector<std::string> bibliography;
  std::vector<std::string> missing_bibliography;
  bool hand_bibliography = false;
  uint64_t citations = 0;
  uint64_t equations = 0;
  uint64_t numbered_equations = 0;
  uint64_t tables = 0;
  /// Tables with a cell that spans rows or columns, which Markdown can't hold.
  uint64_t merged_tables = 0;
  /// Tables with a rule between body rows or between columns, which no export draws.
  uint64_t ruled_tables = 0;
  /// Where the first of them begins, as "chapter.tex, line 12".
  std::optional<std::string> ruled_table_location;
  uint64_t figures = 0;
  std::vector<std::string> missing_figures;
  std::vector<std::string> pdf_figures;
  std::vector<std::string> vector_figures;
  std::vector<LostConstruct> lost;
  std::optional<std::string> reference_doc;

  static constexpr auto record() {
    using R = ExportInspection;
    return Record{"ExportInspection",
                  Field{"title", &R::title},
                  Field{"authors", &R::authors},
                  Field{"bibliography", &R::bibliography},
                  Field{"missingBibliography", &R::missing_bibliography},
                  Field{"handBibliography", &R::hand_bibliography},
                  Field{"citations", &R::citations},
                  Field{"equations", &R::equations},
                  Field{"numberedEquations", &R::numbered_equations},
                  Field{"tables", &R::tables},
                  Field{"mergedTables", &R::merged_tables},
                  Field{"ruledTables", &R::ruled_tables},
                  Field{"ruledTableLocation", &R::ruled_table_location},
                  Field{"figures", &R::figures},
                  Field{"missingFigures", &R::missing_figures},
                  Field{"pdfFigures", &R::pdf_figures},
                  Field{"vectorFigures", &R::vector_figures},
                  Field{"lost", &R::lost},
                  Field{"referenceDoc", &R::reference_doc}};
  }
};

struct ExportResult {
  Path output;
  /// Sentences on what the export changed or left out.
  std::vector<std::string> notes;

  static constexpr auto record() {
    return Record{"ExportResult", Field{"output", &ExportResult::output},
                  Field{"notes", &ExportResult::notes}};
  }
};

}  // namespace orvu

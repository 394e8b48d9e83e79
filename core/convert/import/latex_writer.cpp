/*
 * Gets the body and the title page of a document from a single run of Pandoc. A small template
 * prints the metadata as JSON, then a marker, then the body. `write_imported_latex` splits the
 * output at the marker and reads the fields out of the JSON half.
 */
#include "convert/import/latex_writer.h"

#include "base/json.h"
#include "base/text.h"
#include "convert/import/latex_tidy.h"
#include "platform/files.h"

namespace orvu {
namespace {

/// Parts the metadata from the body. No text can be mistaken for it, since Pandoc escapes "%".
constexpr std::string_view body_marker = "%%ORVU-BODY%%";

// A field can be a text, a list or an object, so lists are searched in depth and an object counts
// by its "name" alone. `["A", {"name": "B"}]` gives A and B, and blank texts give nothing.
void gather_texts(const Json& value, std::vector<std::string>& texts) {
  if (value.is_array()) {
    for (const Json& item : value) gather_texts(item, texts);
  } else if (value.is_object()) {
    gather_texts(json_member(value, "name"), texts);
  } else if (const std::string_view text = trim(json_text(value)); !text.empty()) {
    texts.push_back(tidy_imported_latex(text));
  }
}

std::vector<std::string> texts_of(const Json& metadata, std::string_view key) {
  std::vector<std::string> texts;
  gather_texts(json_member(metadata, key), texts);
  return texts;
}

std::string first_text_of(const Json& metadata, std::string_view key) {
  const std::vector<std::string> texts = texts_of(metadata, key);
  return texts.empty() ? "" : texts.front();
}

}  // namespace

WrittenLatex write_imported_latex(const PandocRun& run, const Path& document_file) {
  const Path folder = document_file.parent_path();
  const Path layout = folder / ".meta.latex";
  // Pandoc fills `$meta-json$` with values it has already written as LaTeX, so they need tidying
  // but no conversion.
  write_scratch_file(layout, fmt::format("$meta-json$\n{}\n$body$\n", body_marker));

  PandocOutput written = run_pandoc(
      run,
      {document_file, "--from=json", "--to=latex", "--natbib", "--wrap=none", "--standalone",
       "--template=" + layout.string(), "--top-level-division=section", "--no-highlight"},
      folder);
  const std::string text = lossy_utf8(written.output);
  const auto halves = split_once(text, body_marker);
  if (!halves) throw ConvertError::failed("its output didn't have the expected shape.");

  // A body without its title page is still worth having.
  Json metadata;
  // When the parse fails, `metadata` stays null and the fields below come out empty.
  attempt([&] { metadata = parse_json(halves->first); });

  return {.body = tidy_imported_latex(trim(halves->second)),
          .title = first_text_of(metadata, "title"),
          .authors = texts_of(metadata, "author"),
          .date = first_text_of(metadata, "date"),
          .abstract = join(texts_of(metadata, "abstract"), "\n\n"),
          .log = std::move(written.log)};
}

}  // namespace orvu

// The records that the page builds for the commands, read back as the commands read them.

#include <gtest/gtest.h>

#include <functional>

#include "compile/records.h"
#include "convert/export/export_options.h"
#include "git/change.h"
#include "submission/package.h"
#include "templates/project_from_template.h"
#include "testing/checks.h"

namespace orvu {
namespace {

/// The record read from `text` and written again, so that every field shows.
template <class T>
std::string reread(std::string_view text) {
  // Comparing the written text also pins the names and the order of the fields, and the values of
  // those that the input left out.
  return dump_json(encode_json(decode_json<T>(parse_json(text))));
}

// A record may come as an object or as a list of its fields in order, and an enum value as a
// string or as an object with a null inside.
TEST(ArgumentRecords, ExportOptionsNeedOnlyAFormat) {
  const std::string defaults =
      R"({"format":"docx","numberSections":false,"toc":false,"citations":"authorYear",)"
      R"("math":"mathjax","flavor":"pandoc","keepCitationKeys":false,"referenceDoc":null,)"
      R"("font":null,"fontSize":null,"rasters":{},"fallbackTitle":null})";
  // Four ways to say the same thing: just the required field, a list that stops after it, the
  // format in its object form, and optional fields set to null or empty outright.
  for (const char* text : {R"({"format":"docx"})", R"(["docx"])", R"({"format":{"docx":null}})",
                           R"({"format":"docx","fontSize":null,"rasters":{},"font":null})"}) {
    EXPECT_EQ(reread<ExportOptions>(text), defaults) << text;
  }
  const auto options = decode_json<ExportOptions>(parse_json(
      R"({"format":"html","fontSize":11,"citations":"mla","rasters":{"b.pdf":"2","a.pdf":"1"}})"));
  // The JSON holds the integer 11, which is accepted for a floating point field. 11 is exact as a
  // float, so comparing with equality is fine.
  EXPECT_EQ(options.font_size, 11.0F);
  EXPECT_EQ(options.citations, CitationStyle::Mla);
  // The rasters were sent with `b.pdf` first and come back sorted by key.
  EXPECT_EQ(dump_json(encode_json(options.rasters)), R"({"a.pdf":"1","b.pdf":"2"})");
}

TEST(ArgumentRecords, OnlyAnOldPathMayBeLeftOutOfAChange) {
  // The second text also has a `title`, which the record doesn't know. It is dropped and not
  // refused.
  for (const char* text : {R"({"path":"a.tex","kind":"modified"})",
                           R"({"path":"a.tex","oldPath":null,"kind":"modified","title":"x"})"}) {
    EXPECT_EQ(reread<git::Change>(text), R"({"path":"a.tex","oldPath":null,"kind":"modified"})")
        << text;
  }
}

TEST(ArgumentRecords, ACompileRequestComesWholeOrAsItsFourValues) {
  // The list form relies on this order of fields: project, root, engine, overlays. Reordering them
  // in the record would change the meaning of such lists.
  const char* expected = R"({"project":"/p","root":"main.tex","engine":"pdflatex","overlays":[]})";
  EXPECT_EQ(reread<CompileRequest>(R"(["/p","main.tex","pdflatex",[]])"), expected);
  // The keys arrive in the reverse order here, which makes no difference in an object.
  EXPECT_EQ(reread<CompileRequest>(
                R"({"overlays":[],"engine":"pdflatex","root":"main.tex","project":"/p"})"),
            expected);
  EXPECT_EQ(
      decode_json<CompileRequest>(
          parse_json(R"({"project":"/p","root":"a","engine":{"xelatex":null},"overlays":[]})"))
          .engine,
      Engine::Xelatex);
}

// The page may show these reasons, and `Arguments` puts them behind the key and the command, so
// the wording is pinned in full.
TEST(ArgumentRecords, RefusalsNameWhatIsWrong) {
  using Read = std::function<void(const Json&)>;
  // The readers throw the decoded value away, since only the error matters. Wrapping them in one
  // function type lets different records share a table.
  const Read export_options = [](const Json& json) { decode_json<ExportOptions>(json); };
  const Read compile = [](const Json& json) { decode_json<CompileRequest>(json); };
  const Read change = [](const Json& json) { decode_json<git::Change>(json); };
  const Read submission = [](const Json& json) { decode_json<SubmissionOptions>(json); };
  const Read template_files = [](const Json& json) {
    decode_json<std::vector<TemplateFile>>(json);
  };
  // Leaving a field out and setting it to null are different things: `toc` has a default when
  // absent, but null is refused because it isn't optional. A list is too short once a required
  // field is missing, so `[]` fails for the export options although `["docx"]` passes, and a
  // compile request needs its four values. Enum names are matched by case, so `XeLaTeX` isn't
  // `xelatex`. Faults inside nested records come out with the inner record's own reason, as for an
  // overlay with one element.
  const std::tuple<Read, std::string, std::string> cases[] = {
      {export_options, R"({"toc":true})", "missing field `format`"},
      {export_options, R"({"format":"pdf"})",
       "unknown variant `pdf`, expected one of `docx`, `markdown`, `html`, `epub`"},
      {export_options, R"({"format":"docx","fontSize":"11"})",
       "invalid type: string \"11\", expected a number"},
      {export_options, R"({"format":"docx","rasters":{"a.pdf":1}})",
       "invalid type: integer `1`, expected a string"},
      {export_options, R"({"format":"docx","rasters":null})", "invalid type: null, expected a map"},
      {export_options, R"({"format":"docx","toc":null})", "invalid type: null, expected a boolean"},
      {export_options, R"({"format":"docx","math":null})",
       "invalid type: null, expected string or map"},
      {export_options, "[]", "invalid length 0, expected struct ExportOptions with 12 elements"},
      {export_options, R"("docx")", "invalid type: string \"docx\", expected struct ExportOptions"},
      {change, R"({"path":"a.tex"})", "missing field `kind`"},
      {change, R"(["a.tex",null])", "invalid length 2, expected struct Change with 3 elements"},
      {submission, R"({"flatten":true,"includeBbl":false})", "missing field `stripComments`"},
      {submission, R"([true,false])",
       "invalid length 2, expected struct SubmissionOptions with 3 elements"},
      {compile, R"({"project":"/p","root":"a","engine":"pdflatex"})", "missing field `overlays`"},
      {compile, R"({"project":"/p","root":"a","engine":"pdflatex","overlays":null})",
       "invalid type: null, expected a sequence"},
      {compile, R"(["/p","main.tex","pdflatex"])",
       "invalid length 3, expected struct CompileRequest with 4 elements"},
      {compile, R"({"project":"/p","root":"a","engine":"XeLaTeX","overlays":[]})",
       "unknown variant `XeLaTeX`, expected one of `pdflatex`, `xelatex`, `lualatex`"},
      {compile, R"(["/p","a","pdflatex",[["a.tex"]]])",
       "invalid length 1, expected struct Overlay with 2 elements"},
      {template_files, R"([{"path":"main.tex","contents":""},{"path":"refs.bib"}])",
       "missing field `contents`"},
      {template_files, R"([["main.tex"]])",
       "invalid length 1, expected struct TemplateFile with 2 elements"},
  };
  for (const auto& [read, text, reason] : cases) {
    // Parsing happens inside the guarded call too, but these texts are valid JSON, so the reason
    // comes from decoding.
    EXPECT_EQ(failure_of([&] { read(parse_json(text)); }), reason) << text;
  }
}

}  // namespace
}  // namespace orvu

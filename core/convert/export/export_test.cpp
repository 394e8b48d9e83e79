/*
 * Checks the export from both ends: first the pieces that read text alone, such as the Pandoc log,
 * table rules, graphics folders, arguments and front matter, then whole LaTeX projects run through
 * the installed Pandoc. The project tests share a fixture that writes a small project into a
 * temporary folder; a test adds its main file, prepares the project and either inspects it or
 * exports it. Preparing comes first in both cases, because inspection and export take its result.
 * Packaged outputs are unzipped and their parts read, so those tests need `unzip`, and one also
 * needs `pdflatex` and `pdftotext`.
 */
#include <gmock/gmock.h>

#include <regex>

#include "base/encoding.h"
#include "base/text.h"
#include "convert/export/export_arguments.h"
#include "convert/export/export_document.h"
#include "convert/export/inspection.h"
#include "convert/export/reference_doc.h"
#include "convert/export/table_rules.h"
#include "convert/export/tree_rewrites.h"
#include "pandoc/testing/real_pandoc.h"
#include "platform/process.h"
#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Gives the same bytes on each call, so a test can look for this exact picture in an output. Tests
// append a word to make a second picture that differs in content and can be told apart from the
// first.
std::string png() {
  return *base64_decode(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNoAAAAggCBd81ytgAAAABJRU5ErkJggg"
      "==");
}

TEST(LostConstructs, CountsEachKindOnceAPlaceAndNamesWhereItFirstStands) {
  const std::string log =
      "[INFO] Could not load include file graphicx.sty at main.tex line 2 column 30\n"
      "[WARNING] Could not load include file missing.tex at main.tex line 3 column 16\n"
      "[INFO] Skipped '\\foo{x}' at main.tex line 4 column 8\n"
      "[INFO] Skipped '\\foo{x}' at main.tex line 4 column 8\n"
      "[INFO] Skipped '\\foo ' at ch.tex line 9 column 1\n"
      "[INFO] Skipped '\\begin{tikzpicture}\\draw;' at main.tex line 5 column 1\n"
      "[INFO] Skipped '\\begin{axis}' at main.tex line 7\n"
      "[INFO] Skipped '\\end{tikzpicture}' at main.tex line 6 column 1\n"
      "[INFO] Skipped '\\begin{thebibliography}' at main.tex line 8 column 1\n"
      "[INFO] Skipped '\\end{thebibliography}' at main.tex line 9 column 1\n"
      "[INFO] Skipped '\\begin{multicols}'\n"
      "[INFO] Skipped '\\maketitle' at main.tex line 2 column 1\n"
      "[INFO] Skipped '\\,' at main.tex line 2 column 1\n"
      "[INFO] Skipped '\\%' at main.tex line 2 column 1\n";
  // The result keeps the order in which the kinds first appear in the log, and the `ElementsAre`
  // below depends on that.
  const auto lost = collect_lost_constructs(log);
  std::vector<std::string> read;
  for (const LostConstruct& item : lost) {
    // A message without a place, as the one for `multicols` here, leaves the location empty, which
    // the dash makes visible.
    read.push_back(fmt::format("{} {} {}", item.label, item.count, item.location.value_or("-")));
  }
  EXPECT_THAT(read, ElementsAre("included files Orvu couldn't find 1 main.tex, line 3",
                                "\\foo 2 main.tex, line 4", "TikZ pictures 2 main.tex, line 5",
                                "multicols environments 1 -", "\\% 1 main.tex, line 2"));
}

// The function returns the line on which each table with an inner rule begins, not the line of the
// rule. A rule counts as inner when it has body rows on both sides or columns on both sides; the
// outer frame and the line under the header don't count.
TEST(InnerTableRules, OnlyRulesBetweenBodyRowsOrBetweenColumnsAreNamed) {
  struct Case {
    std::string_view table;
    bool named;
  };
  const Case cases[] = {
      // Outer rules and the header's line are drawn.
      {"\\begin{tabular}{|l|}\\hline a \\\\ \\hline b \\\\ c \\\\ \\hline\\end{tabular}", false},
      {"\\begin{tabular}{ll}\\toprule a & b \\\\ \\midrule c & d \\\\ e & f \\\\ \\bottomrule"
       "\\end{tabular}",
       false},
      {"\\begin{tabular}{||c@{}c||} a & b \\end{tabular}", false},
      // Between body rows, however the rule is written.
      {"\\begin{tabular}{l} a \\\\ \\hline b \\\\ \\hline c \\end{tabular}", true},
      {"\\begin{tabular}{ll} a & b \\\\ c & d \\\\[2pt] \\cline{1-2} e & f \\\\ \\end{tabular}",
       true},
      {"\\begin{tabular}{ll}\\toprule a & b \\\\ \\midrule c & d \\\\ \\cmidrule(lr){1-2} e & f"
       "\\\\ \\bottomrule\\end{tabular}",
       true},
      {"\\begin{longtable}[c]{ll} a & b \\\\ \\hline \\endhead c & d \\\\ \\midrule e & f"
       "\\end{longtable}",
       true},
      // A long table's caption is no row, and its repeated head and its foot are drawn on the
      // pages after the first.
      {"\\begin{longtable}{ll}\\caption{T}\\label{t} \\\\ \\toprule A & B \\\\ \\midrule"
       "\\endfirsthead \\toprule A & B \\\\ \\midrule \\endhead \\bottomrule \\endfoot"
       " a & b \\\\ c & d \\\\ \\end{longtable}",
       false},
      {"\\begin{longtable}{ll}\\caption{T} \\\\ A & B \\\\ \\endhead a & b \\\\ \\hline c & d"
       "\\end{longtable}",
       true},
      // Between columns, also where a repetition or a width puts it.
      {"\\begin{tabular}{l|r} a & b \\end{tabular}", true},
      {"\\begin{tabular}{*{2}{c|}} a & b \\end{tabular}", true},
      {"\\begin{tabularx}{\\linewidth}{|X|p{2cm}|} a & b \\end{tabularx}", true},
      {"\\begin{tabular}{>{\\bfseries}l!{x}r} a & b \\end{tabular}", false},
      // A row that begins with a group is a row all the same.
      {"\\begin{tabular}{l} a \\\\ b \\\\ \\hline {c} \\end{tabular}", true},
      {"\\begin{tabular}{l} a \\\\ \\hline b \\\\[1pt] {c} \\\\ \\hline \\end{tabular}", false},
      // A merged cell draws its own vertical rules, inner or outer.
      {"\\begin{tabular}{ll} \\multicolumn{1}{c|}{a} & b \\end{tabular}", true},
      {"\\begin{tabular}{ll} a & \\multicolumn{1}{|c}{b} \\end{tabular}", true},
      {"\\begin{tabular}{ll} \\multicolumn{2}{|c|}{a} \\\\ b & \\multicolumn{1}{c|}{c} "
       "\\end{tabular}",
       false},
      // A row break or rule inside a cell's braces is the cell's own.
      {"\\begin{tabular}{l} a \\\\ \\shortstack{b\\\\ \\hline c} \\\\ d \\end{tabular}", false},
  };
  // A case holds one table, so the list has one line or none. How many rules the table has inside
  // makes no difference to its size.
  for (const Case& test : cases) {
    EXPECT_EQ(lines_of_tables_with_inner_rules(test.table).size(), test.named ? 1u : 0u)
        << test.table;
  }
  // A table in a cell is one of its own, on its own line.
  EXPECT_THAT(lines_of_tables_with_inner_rules("\\begin{tabular}{l}\n"
                                               "a \\\\ \\begin{tabular}{l|l} x & y \\end{tabular}\n"
                                               "\\\\ b \\end{tabular}\n"),
              ElementsAre(2));
}

// The files refer to each other in circles: a.tex inputs itself and b.tex inputs main.tex. A file
// that was already read has to be passed over, or the search would never end and tables would be
// counted twice.
TEST(InnerTableRules, TheBodyAndWhatItReadsAreReadOnceInTheirOrder) {
  const std::string_view ruled = "\\begin{tabular}{l|l} a & b \\end{tabular}\n";
  // The table inside `\grid` stands before `\begin{document}`, so it belongs to a definition and
  // not to the body. `ruled` goes in twice, once there and once after the `\include`.
  const std::string main = fmt::format(
      "\\newcommand{{\\grid}}{{{}}}\\begin{{document}}\n\\include{{a}}\n{}"
      "\\end{{document}}\n",
      ruled, ruled);
  const TempFolder project{{"main.tex", main},
                           {"a.tex", fmt::format("\\input{{b}}\n\\input{{a}}\n{}", ruled)},
                           {"b.tex", fmt::format("x\n{}\\input{{main}}", ruled)}};
  // The main text is handed over as a string besides its name, so the last check below can pass a
  // different text under the same name without touching the file on disk.
  const InnerTableRules found = find_inner_table_rules(project.path(), "main.tex", main);
  EXPECT_EQ(found.tables, 3u);
  EXPECT_EQ(found.location, "b.tex, line 2");

  // A file without a document of its own is body throughout.
  EXPECT_EQ(find_inner_table_rules(project.path(), "main.tex", ruled).tables, 1u);
}

// A `\graphicspath` behind a percent sign is skipped, and the first live one wins over any later
// one. Blanks inside a folder's braces are trimmed, so `{ img/ }` gives `img/`.
TEST(GraphicsPaths, ReadsTheFirstListOutsideComments) {
  EXPECT_THAT(read_graphics_paths("% \\graphicspath{{old/}}\n\\graphicspath{{figures/}{ img/ }}"
                                  "\\graphicspath{{later/}}"),
              ElementsAre("figures/", "img/"));
  // Without a brace group directly after the command there is no list to read, and the result is
  // empty instead of the next group that happens to follow.
  EXPECT_THAT(read_graphics_paths("\\graphicspath x{{a/}}"), IsEmpty());
}

// `ElementsAre` fixes the order of the arguments as well as their presence, so an added or moved
// argument has to be entered here too.
TEST(ExportArguments, FollowTheFormat) {
  ExportInputs inputs{.json_file = "d.json", .output_file = "out", .bibliographies = {"r.bib"}};
  ExportOptions options{.format = ExportFormat::Markdown, .number_sections = true, .toc = true};
  options.flavor = MarkdownFlavor::GitHub;
  // Section numbers are asked for and a bibliography is given, yet neither leaves an argument:
  // this Markdown list has no section numbering, and the bibliography stays out as long as
  // `citeproc` is false.
  EXPECT_THAT(export_pandoc_args(options, inputs),
              ElementsAre("d.json", "--from=json", "--to=gfm", "--wrap=none", "--toc",
                          "--toc-depth=3", "--output=out"));

  // The assignment puts each option not named here back to its default, so the contents list and
  // the GitHub flavor are gone. `inputs` is carried on and only added to.
  options = {.format = ExportFormat::Epub, .math = MathOutput::MathJax};
  inputs.doc_title = "A: b";
  inputs.language = "de-AT";
  inputs.citeproc = true;
  // An EPUB gets MathML even though the options ask for MathJax. The title's own colon needs no
  // escape, since Pandoc splits a metadata argument at the first separator and takes the rest as
  // the value.
  EXPECT_THAT(export_pandoc_args(options, inputs),
              ElementsAre("d.json", "--from=json", "--to=epub3", "--mathml",
                          "--metadata=title:A: b", "--metadata=lang:de-AT", "--citeproc",
                          "--bibliography=r.bib", "--metadata=link-citations:true",
                          "--metadata=reference-section-title:References", "--output=out"));
}

// In Word's format a theme colour overrides the plain `w:val`, so changing the value alone would
// leave the heading blue. The theme attributes therefore go too, tint and shade included. The
// `w:shd` element holds a blue as well but stays as it is, because it is shading and not the
// colour of text.
TEST(ReferenceDocument, TurnsTheBlueTextColoursBlackEvenUnderAThemeColour) {
  EXPECT_EQ(blacken_colours("<w:color w:val=\"0F4761\" w:themeColor=\"accent1\" "
                            "w:themeShade=\"BF\" /><w:shd w:val=\"365f91\"/>"
                            "<w:color w:val=\"2F5496\" w:themeTint=\"99\"/>"),
            "<w:color w:val=\"1D1D1B\" /><w:shd w:val=\"365f91\"/><w:color w:val=\"1D1D1B\"/>");
}

// Works on the styles of the installed Pandoc and not on a fixed sample, so the test fails if that
// Pandoc writes a heading colour in a form the rewrite doesn't cover.
TEST(ReferenceDocument, EveryHeadingLikeStyleOfPandocsIsDarkWithoutAThemeColour) {
  const TempFolder work;
  const Path reference = make_reference_doc(real_pandoc(), work.path(), "Cambria", 11);
  const TempFolder parts;
  ASSERT_TRUE(run_process({"unzip", {"-q", reference}, parts.path()}).succeeded());
  const std::string styles = parts.read("word/styles.xml");
  // `[\s\S]` is used because a dot doesn't match a line break in this regex grammar, and the lazy
  // `*?` ends a match at the nearest closing tag, so one match is one style. The raw string needs
  // its `x` delimiter because the pattern contains a closing parenthesis followed by a quote.
  const std::regex style(R"x(<w:style [^>]*w:styleId="([^"]+)"[\s\S]*?</w:style>)x");
  const std::regex colour(R"(<w:color [^>]*>)");
  std::vector<std::string> headings;
  for (auto found = std::sregex_iterator(styles.begin(), styles.end(), style);
       found != std::sregex_iterator(); ++found) {
    const std::string id = (*found)[1];
    // `regex_match` has to cover the whole id, so a longer id such as `Heading1Char` is not taken
    // for a heading.
    if (!std::regex_match(id, std::regex("Title|Subtitle|AbstractTitle|TOCHeading|Heading[1-9]")))
      continue;
    headings.push_back(id);
    // The block is copied to a named string because the iterator below keeps pointing into it; a
    // temporary would be gone after the first step.
    const std::string block = (*found)[0];
    for (auto tag = std::sregex_iterator(block.begin(), block.end(), colour);
         tag != std::sregex_iterator(); ++tag) {
      // Compares the whole tag, so a leftover theme attribute fails the test just as a wrong value
      // does. A style without a colour tag passes.
      EXPECT_EQ(tag->str(), "<w:color w:val=\"1D1D1B\" />") << id;
    }
  }
  // Guards the loop above: if the pattern matched no style at all, its checks would never run and
  // the test would pass for nothing.
  EXPECT_THAT(headings, AllOf(Contains("Title"), Contains("AbstractTitle"), Contains("Heading9")));
}

// A key goes together with the indented lines that belong to it, so both entries of the
// `bibliography` list disappear with it. Other keys keep their order and their text, as does
// everything after the closing fence.
TEST(FrontMatter, LosesTheKeysOfTheExportsOwnFiles) {
  EXPECT_EQ(strip_citation_front_matter("---\ntitle: X\nbibliography:\n  - a.bib\n  - b.bib\n"
                                        "link-citations: true\ncsl: /tmp/x/ieee.csl\n"
                                        "reference-section-title: References\nlang: en\n---\n\nT"),
            "---\ntitle: X\nlang: en\n---\n\nT");
  // When no key is left, the two fences stay; the front matter is emptied and not removed.
  EXPECT_EQ(strip_citation_front_matter("---\nbibliography: a.bib\n---\nT"), "---\n---\nT");
  // An opening line that ends in a carriage return isn't taken for a fence, so the text comes back
  // unchanged, with its bibliography key.
  EXPECT_EQ(strip_citation_front_matter("---\r\nbibliography: a\n---\n"),
            "---\r\nbibliography: a\n---\n");
}

// There are two ways to be numbered. An `equation` environment is, unless it has `\nonumber` or
// `\notag`. Otherwise an empty `\label{}` at the front marks the equation as numbered, also in a
// starred environment; a label with a name, or an empty one further back, doesn't.
TEST(NumberedEquations, AreOneEquationEnvironmentWithoutNumberSuppressed) {
  const std::pair<const char*, bool> cases[] = {
      {" \\begin{equation}\\label{a} x = y\\end{equation} ", true},
      {"\\begin{equation} x = y \\nonumber \\end{equation}", false},
      {"\\begin{equation}x = y\\notag\\end{equation}", false},
      {"\\begin{equation*} x = y + z \\end{equation*}", false},
      {"\\label{} x = y", true},
      {"\\begin{equation*}\\label{} x = y\\end{equation*}", true},
      {"\\label{} x = y \\nonumber", false},
      {"\\label{eq:a} x = y", false},
      {"x = y \\label{}", false},
  };
  for (const auto& [tex, numbered] : cases) {
    EXPECT_EQ(parse_numbered_equation(tex).has_value(), numbered) << tex;
  }
  // Labels are taken out of the body, wherever they stand, and the first one gives the name, with
  // the blanks around it trimmed. The second label, `two`, is dropped.
  const auto equation =
      parse_numbered_equation("\\begin{equation} a \\label{ one }= b\\label{two} \\end{equation}");
  ASSERT_TRUE(equation);
  EXPECT_EQ(equation->body, "a = b");
  EXPECT_EQ(equation->label, "one");
  // The empty label is a mark and not a name, so the search for the name goes on to the next
  // label.
  EXPECT_EQ(parse_numbered_equation("\\label{}\\label{two} c")->label, "two");
}

// GoogleTest builds a new fixture for each test, so a test starts with fresh folders and may
// overwrite any project file without affecting another.
class ExportProject : public testing::Test {
 protected:
  // Writes what main files can refer to, but no main file: a test has to write `main.tex` before
  // it prepares or exports. `chart.pdf` is a bare header, enough to be found as a PDF figure but
  // not to be drawn.
  ExportProject() {
    project.write("chapters/intro.tex",
                  "\\section{Intro}\nSee \\eqref{eq:one} and \\cite{knuth}.\n");
    project.write("figures/plot.png", png());
    project.write("figures/chart.pdf", "%PDF-1.4\n");
    project.write("refs.bib", "@book{knuth, author={Donald Knuth}, title={TeX}, year={1984}}\n");
  }

  void write_main(std::string_view body) {
    project.write("main.tex", fmt::format("\\documentclass{{article}}\\usepackage{{graphicx}}\n"
                                          "\\title{{The Paper}}\\author{{Ada \\and Bob}}\n"
                                          "\\graphicspath{{{{figures/}}}}\n"
                                          "\\begin{{document}}\n\\maketitle\n{}\n"
                                          "\\bibliography{{refs}}\n\\end{{document}}\n",
                                          body));
  }

  // Prepares the project anew for each export, so changes to the project between two calls take
  // effect. The same folder has to go to both steps, and it is deleted on return, which means that
  // the output may not depend on anything left in it.
  ExportResult export_to(const Path& output, ExportOptions options) {
    const TempFolder work;
    return export_document(real_pandoc(), prepare(work / "export"), options, output,
                           work / "export");
  }

  // Stops after the first step, for tests that inspect the project or look at the prepared
  // document itself. The scratch folder belongs to the caller and has to outlive the use of the
  // result.
  PreparedExport prepare(const Path& scratch, std::string_view root = "main.tex") {
    return prepare_export(real_pandoc(), project.path(), root, scratch);
  }

  // The project and the outputs lie in separate folders, so a finished export can't be found as a
  // project file, and a listing of `out` shows just what exports and the test itself put there.
  TempFolder project;
  TempFolder out;
};

// Puts one of each kind into a document: a chapter that exists and one that doesn't, a labelled
// equation, a table, figures with and without an extension, and a drawing.
TEST_F(ExportProject, InspectionSaysWhatTravelsAndWhatDoesNot) {
  write_main(
      "\\input{chapters/intro}\n\\input{chapters/gone}\n"
      "\\begin{equation}\\label{eq:one} a = b + c \\end{equation}\n"
      "\\begin{tabular}{ll} a & b \\end{tabular}\n"
      "\\includegraphics{plot}\\includegraphics{chart}\\includegraphics{chart.pdf}"
      "\\includegraphics{lost.png}\n"
      "\\begin{tikzpicture}\\draw (0,0) -- (1,1);\\end{tikzpicture}\n");
  // The content is no real Word document. Inspection only has to find the file by its name; it
  // isn't opened as a document here.
  project.write("reference.docx", "styles");

  const TempFolder scratch;
  const ExportInspection inspection = inspect_export(prepare(scratch.path()));
  EXPECT_EQ(inspection.title, "The Paper");
  EXPECT_THAT(inspection.authors, ElementsAre("Ada", "Bob"));
  EXPECT_THAT(inspection.bibliography, ElementsAre("refs.bib"));
  EXPECT_EQ(inspection.citations, 1u);
  EXPECT_EQ(inspection.equations, 1u);
  EXPECT_EQ(inspection.tables, 1u);
  EXPECT_EQ(inspection.merged_tables, 0u);
  // Counts uses whose file was found: `plot`, `chart` and `chart.pdf` make 3, while `lost.png` is
  // listed as missing instead. The two uses of the chart lead to one file, so the PDF list names
  // it once.
  EXPECT_EQ(inspection.figures, 3u);
  EXPECT_THAT(inspection.pdf_figures, ElementsAre("figures/chart.pdf"));
  EXPECT_THAT(inspection.missing_figures, ElementsAre("lost.png"));
  EXPECT_EQ(inspection.reference_doc, "reference.docx");
  std::vector<std::string> lost;
  for (const LostConstruct& item : inspection.lost) lost.push_back(item.label);
  EXPECT_THAT(lost, ElementsAre("included files Orvu couldn't find", "TikZ pictures"));
}

// `\textbackslash{}section` is the writer's visible backslash followed by a word. It must neither
// be read again as a command nor be reported as a loss.
TEST_F(ExportProject, WordsThatShowABackslashReachEveryFormatAndOnlyRealLossesAreListed) {
  write_main(
      "Type \\textbackslash{}section to start, or \\textbackslash{}emph{x} for stress.\n\n"
      "Then \\unknowncmd{gone} ends it.\n");
  const TempFolder scratch;
  const ExportInspection inspection = inspect_export(prepare(scratch.path()));
  std::vector<std::string> lost;
  for (const LostConstruct& item : inspection.lost) {
    lost.push_back(fmt::format("{} {}", item.label, item.location.value_or("-")));
  }
  EXPECT_THAT(lost, ElementsAre("\\unknowncmd main.tex, line 8"));

  const struct {
    ExportFormat format;
    const char* name;
    const char* part;  // the file inside a packaged format
    const char* words;
  } outputs[] = {
      {ExportFormat::Markdown, "paper.md", "", "Type \\section to start, or \\emph"},
      {ExportFormat::Html, "paper.html", "", "Type \\section to start, or \\emph"},
      {ExportFormat::Word, "paper.docx", "word/document.xml", "\\section to start, or \\emph"},
      {ExportFormat::Epub, "paper.epub", "EPUB/text/ch001.xhtml",
       "Type \\section to start, or \\emph"},
  };
  for (const auto& [format, name, part, words] : outputs) {
    SCOPED_TRACE(name);
    export_to(out / name, {.format = format, .flavor = MarkdownFlavor::GitHub});
    std::string text = out.read(name);
    // An empty part marks a plain text output. The packaged formats are zip archives, whose
    // compressed bytes can't be searched, so the part with the text is unpacked first.
    if (*part != '\0') {
      const TempFolder parts;
      ASSERT_TRUE(run_process({"unzip", {"-q", out / name}, parts.path()}).succeeded());
      text = parts.read(part);
    }
    EXPECT_THAT(text, AllOf(HasSubstr(words), HasSubstr("for stress")));
  }
}

TEST_F(ExportProject, TheLanguageThatBabelOrPolyglossiaSetsIsTheExportsWhateverTheLocale) {
  // Pandoc runs in a neutral locale, which an EPUB would otherwise take for its language.
  const char* const locale = getenv("LC_ALL");
  // Copied into a string because the pointer from `getenv` may no longer hold the old value after
  // `setenv`. The optional keeps a variable that isn't set apart from one that is set to nothing.
  const std::optional<std::string> kept =
      locale ? std::optional<std::string>(locale) : std::nullopt;
  setenv("LC_ALL", "C", 1);
  // Babel takes its language from its own options, where `main=` wins over the rest, or else from
  // the class options, as with `french`. Polyglossia names it in a command, with the variant
  // deciding `en-GB`. A class option without either package sets nothing, and an unknown language
  // doesn't either, so both give `en`. The commented `french` shows that comments are skipped.
  const struct {
    const char* class_options;
    const char* preamble;
    const char* tag;
  } cases[] = {
      {"", "\\usepackage[ngerman]{babel}", "de"},
      {"", "\\usepackage[german,main=british]{babel} % \\usepackage[french]{babel}", "en-GB"},
      {"[a4paper,french]", "\\usepackage[T1]{fontenc}\\usepackage{babel}", "fr"},
      {"", "\\usepackage{polyglossia}\\setmainlanguage[variant=british]{english}", "en-GB"},
      {"", "\\usepackage{polyglossia}\\setdefaultlanguage{portuguese}", "pt"},
      {"[german]", "\\usepackage[T1]{fontenc}", "en"},
      {"", "\\usepackage[klingon]{babel}", "en"},
  };
  for (const auto& [class_options, preamble, tag] : cases) {
    SCOPED_TRACE(preamble);
    project.write("main.tex", fmt::format("\\documentclass{}{{article}}{}\n\\title{{T}}"
                                          "\\begin{{document}}\\maketitle Text.\\end{{document}}\n",
                                          class_options, preamble));
    export_to(out / "paper.epub", {.format = ExportFormat::Epub});
    const TempFolder parts;
    ASSERT_TRUE(run_process({"unzip", {"-q", out / "paper.epub"}, parts.path()}).succeeded());
    EXPECT_THAT(parts.read("EPUB/content.opf"),
                HasSubstr(fmt::format("<dc:language>{}</dc:language>", tag)));
  }
  // These two exports use the main file of the last case, with the unknown language, so HTML and
  // Word are checked for the same fallback to `en`.
  export_to(out / "paper.html", {.format = ExportFormat::Html});
  EXPECT_THAT(out.read("paper.html"), HasSubstr("lang=\"en\""));
  export_to(out / "paper.docx", {.format = ExportFormat::Word});
  const TempFolder parts;
  ASSERT_TRUE(run_process({"unzip", {"-q", out / "paper.docx"}, parts.path()}).succeeded());
  EXPECT_THAT(parts.read("word/styles.xml"), testing::ContainsRegex("<w:lang [^>]*w:val=\"en\""));
  kept ? setenv("LC_ALL", kept->c_str(), 1) : unsetenv("LC_ALL");
}

// The cell that spans two columns makes the first table a merged one; the second has the same
// shape without a span and adds only to the total.
TEST_F(ExportProject, TablesWithMergedCellsAreCountedForTheFormatsThatSplitThem) {
  write_main(
      "\\begin{tabular}{ll} a & b \\\\ \\multicolumn{2}{c}{wide} \\\\ c & d \\end{tabular}\n\n"
      "\\begin{tabular}{ll} e & f \\\\ g & h \\end{tabular}\n");
  const TempFolder scratch;
  const ExportInspection inspection = inspect_export(prepare(scratch.path()));
  EXPECT_EQ(inspection.tables, 2u);
  EXPECT_EQ(inspection.merged_tables, 1u);
}

// The arguments of `\cline` and `\cmidrule` are column ranges, not words. Looking for `1-2`
// anywhere in the text shows whether one slipped into a cell, and the cells after the rules must
// still begin their rows.
TEST_F(ExportProject, RulesBetweenRowsLeaveNoColumnNumbersInTheText) {
  write_main(
      "\\begin{tabular}{ll} a & b \\\\ \\cline{1-2} c & d \\\\ \\cmidrule(lr){1-2} e & f "
      "\\end{tabular}\n");
  export_to(out / "paper.md", {.format = ExportFormat::Markdown, .flavor = MarkdownFlavor::GitHub});
  const std::string text = out.read("paper.md");
  EXPECT_THAT(text, AllOf(HasSubstr("| c "), HasSubstr("| e "), Not(HasSubstr("1-2"))));
}

TEST_F(ExportProject, ThePreamblesSetupIsNoLossButWhatItsTitlePageSaysIs) {
  // Pandoc skips most packages' settings; they shape the PDF's pages and hold no words.
  project.write("house.sty",
                "\\ProvidesPackage{house}\n\\RequirePackage{geometry}\n"
                "\\geometry{margin=1in}\n\\newcommand{\\hello}{Hello}\n");
  project.write("main.tex",
                "\\documentclass{article}\\usepackage{house,polyglossia,tikz}\n"
                "\\geometry{margin=1in}\\usetikzlibrary{arrows}\n"
                "\\makeatletter\\def\\x{\\relax}\\makeatother\n"
                "\\setotherlanguages{german,french}\n"
                "\\title{The \\frob{x} Paper}\n"
                "\t\\urlstyle{same}\\author{\xC3\x9Cmit \\blah}\n"
                "\\begin{document}\\textlangle{}\n\\maketitle\n\\hello{} \\gone{x}.\n"
                "\\end{document}\n");
  const TempFolder scratch;
  std::vector<std::string> lost;
  for (const LostConstruct& item : inspect_export(prepare(scratch.path())).lost) {
    lost.push_back(fmt::format("{} {}", item.label, item.location.value_or("-")));
  }
  // `\hello` isn't listed, since its definition is read from `house.sty` in the project.
  EXPECT_THAT(lost, ElementsAre("\\frob main.tex, line 5", "\\blah main.tex, line 6",
                                "\\textlangle main.tex, line 7", "\\gone main.tex, line 9"));
}

TEST_F(ExportProject, SettingsThatThePreambleInputsAreNoLossAndStillApply) {
  // A preamble kept in files of its own: what they set shapes the PDF and holds no words, but
  // their language and figure folders are the document's.
  project.write("settings.tex",
                "\\usepackage{geometry}\\geometry{margin=1in}\\usepackage{xcolor}\n"
                "\\definecolor{brand}{RGB}{10,20,30}\n\\newcommand{\\hello}{Hello}\n"
                "\\usepackage[ngerman]{babel}\\graphicspath{{figures/}}\n"
                "\\input{\"./setup/more\"}\n\\title{The \\frob{x} Paper}\n");
  project.write("setup/more.tex", "\\urlstyle{same}\\usetikzlibrary{arrows}\n");
  project.write("main.tex",
                "\\documentclass{article}\n\\input{settings}\n\\begin{document}\n\\maketitle\n"
                "\\hello{} \\gone{x}.\n\\includegraphics{plot}\n\\input{chapters/more}\n"
                "\\end{document}\n");
  // A file that the body reads holds the writer's text.
  project.write("chapters/more.tex", "Words \\urlstyle{rm} here.\n");
  const TempFolder scratch;
  // Kept in a variable because the language is read from the prepared export, while the losses and
  // figures come from inspecting it.
  const PreparedExport prepared = prepare(scratch.path());
  EXPECT_EQ(prepared.language, "de");
  const ExportInspection inspection = inspect_export(prepared);
  std::vector<std::string> lost;
  for (const LostConstruct& item : inspection.lost) {
    lost.push_back(fmt::format("{} {}", item.label, item.location.value_or("-")));
  }
  // Both inputs are called `more.tex`, so a place has to carry the folder to be clear.
  EXPECT_THAT(lost, ElementsAre("\\frob settings.tex, line 6", "\\gone main.tex, line 5",
                                "\\urlstyle chapters/more.tex, line 1"));
  // `plot` is found only through the `figures/` folder that `settings.tex` sets, since this main
  // file has no `\graphicspath` of its own.
  EXPECT_EQ(inspection.figures, 1u);
  EXPECT_THAT(inspection.missing_figures, IsEmpty());
}

// Of the three tables that count, the first has just its header line and outer rules. The one in
// the chapter has a rule between columns and the last one a rule between body rows, which gives 2.
// The commented table is neither counted nor named.
TEST_F(ExportProject, TablesWithRulesInsideAreNamedWithTheFirstOnesPlace) {
  project.write("chapters/results.tex",
                "Results.\n\n"
                "\\begin{tabular}{l|r}\n a & 1 \\\\\n b & 2\n\\end{tabular}\n");
  write_main(
      "\\begin{tabular}{ll}\\toprule a & b \\\\ \\midrule c & d \\\\ e & f \\\\ \\bottomrule"
      "\\end{tabular}\n\n"
      "% \\begin{tabular}{l|l} a & b \\end{tabular}\n"
      "\\input{chapters/results}\n\n"
      "\\begin{tabular}{ll}\n a & b \\\\\n c & d \\\\ \\hline\n e & f\n\\end{tabular}\n");
  const TempFolder scratch;
  const ExportInspection inspection = inspect_export(prepare(scratch.path()));
  EXPECT_EQ(inspection.tables, 3u);
  EXPECT_EQ(inspection.ruled_tables, 2u);
  // The chapter is read at the point of its `\input`, before the main file's own ruled table, so
  // the first place lies in the chapter.
  EXPECT_EQ(inspection.ruled_table_location, "chapters/results.tex, line 3");
}

// Pandoc reads `-L` as the option that loads a Lua filter, so the bare name would be taken for an
// argument and not for the document. A root that leads out of the project fails with a message
// that begins with the path.
TEST_F(ExportProject, AMainFileThatLooksLikeAnOptionIsReadAsAFile) {
  project.write("-Lx.tex", "\\documentclass{article}\\begin{document}Plain\\end{document}");
  const TempFolder scratch;
  EXPECT_THAT(dump_json(prepare(scratch.path(), "-Lx.tex").document), HasSubstr("Plain"));
  EXPECT_THAT(failure_of([&] { prepare(scratch.path(), "../x.tex"); }), HasSubstr("../x.tex: "));
}

// The reference to the equation comes from the chapter, which stands before the equation, so
// numbers have to be known before the text that uses them is written.
TEST_F(ExportProject, WordHoldsBothPicturesAndTheReferences) {
  write_main(
      "\\input{chapters/intro}\n\\begin{equation}\\label{eq:one} a = b \\end{equation}\n"
      "\\includegraphics{plot}\\includegraphics{chart}");
  // The added word makes the bytes differ from `plot.png`, so the two pictures can't be merged
  // into one and the count of two media files means that both arrived.
  const Path staged = out.write("staged/chart.png", png() + "other");
  // The raster's key is the project-relative path of the PDF figure, although the document writes
  // just `chart`. Word stores sizes in half points, so 10.25 points is 20.5 of them, which is
  // rounded to the 21 expected below.
  ExportOptions options{.format = ExportFormat::Word,
                        .font = "Times New Roman",
                        .font_size = 10.25,
                        .rasters = {{"figures/chart.pdf", staged}}};
  const Path output = out / "The Paper.docx";
  const ExportResult result = export_to(output, options);
  EXPECT_EQ(result.output, output);

  const TempFolder parts;
  ASSERT_TRUE(run_process({"unzip", {"-q", output}, parts.path()}).succeeded());
  // One file is `plot.png` and the other the staged picture that takes the place of the PDF.
  EXPECT_THAT(parts.files("word/media"), testing::SizeIs(2));
  // The equation carries its number, and the reference in the text names it.
  EXPECT_THAT(parts.read("word/document.xml"),
              AllOf(HasSubstr("Knuth"), HasSubstr("References"), HasSubstr("See (1) and")));
  const std::string styles = parts.read("word/styles.xml");
  EXPECT_THAT(styles, testing::ContainsRegex("Heading1.*<w:color w:val=\"1D1D1B\" />"));
  EXPECT_THAT(styles, testing::ContainsRegex("<w:rPrDefault>.*<w:sz w:val=\"21\""));
  // Headings and text can take their font from the theme, so the chosen font has to replace the
  // theme's own typeface as well.
  EXPECT_THAT(parts.read("word/theme/theme1.xml"),
              AllOf(HasSubstr("<a:latin typeface=\"Times New Roman\""),
                    Not(HasSubstr("<a:latin typeface=\"Aptos"))));
}

// The folder takes its name from the output without the extension, so two exports with different
// names don't share one. The blank in the name is written as `%20` in the link, because a Markdown
// link target can't hold a bare blank.
TEST_F(ExportProject, MarkdownShowsItsPicturesFromAFolderBesideIt) {
  write_main("\\includegraphics{plot}\\includegraphics{chart}");
  const Path output = out / "My Paper.md";
  const ExportResult result =
      export_to(output, {.format = ExportFormat::Markdown, .flavor = MarkdownFlavor::GitHub});
  EXPECT_THAT(out.files(), Contains("My Paper-figures/plot.png"));
  EXPECT_THAT(out.read("My Paper.md"), HasSubstr("](My%20Paper-figures/plot.png)"));
  EXPECT_THAT(result.notes, Contains("The figures are copied to My Paper-figures next to the "
                                     "Markdown file."));
}

// No raster is given for the chart, so the export goes through and names it in a note instead of
// failing, while `plot.png` is embedded in the page itself.
TEST_F(ExportProject, HtmlCarriesItsPicturesAndNamesTheUnconverted) {
  write_main("\\includegraphics{plot}\\includegraphics{chart}");
  const ExportResult result = export_to(out / "paper.html", {.format = ExportFormat::Html});
  EXPECT_THAT(out.read("paper.html"), HasSubstr("src=\"data:image/png;base64,"));
  EXPECT_THAT(result.notes, Contains("Orvu couldn't turn figures/chart.pdf into an image, so it "
                                     "may not show."));
  EXPECT_THAT(out.read("paper.html"), Not(HasSubstr("\\cite")));
}

// What decides is where a path ends up, not how it looks. `leak` is a link inside the project
// whose target lies outside, so it is left out; `linked` is a link to a neighbour, so it stays.
// `scan` has no extension and is carried all the same.
TEST_F(ExportProject, CarriesNoFileFromOutsideTheProject) {
  // Each outside file contains the word SECRET, so one search tells whether any of them got
  // through. `keys.bib` uses the same citation key as the project's own bibliography and would
  // show its title in the references if it were read.
  const TempFolder outside{{"secret.png", png() + "SECRET"},
                           {"other.png", png() + "SECRET"},
                           {"notes.txt", "SECRET notes"},
                           {"id_key", "SECRET key"},
                           {"keys.bib", "@misc{knuth, title={SECRET}}\n"}};
  project.link("figures/leak.png", outside / "secret.png");
  project.link("figures/linked.png", "plot.png");
  project.write("figures/scan", png() + "SCAN");
  project.link("private.bib", outside / "keys.bib");
  const std::string address = fmt::format("file://{}", (outside / "secret.png").native());
  write_main(
      fmt::format("\\cite{{knuth}} "
                  "\\includegraphics{{leak}}\\includegraphics{{linked}}\\includegraphics{{plot}}"
                  "\\includegraphics{{scan}}\\includegraphics{{{}}}\\includegraphics{{{}}}"
                  "\\includegraphics{{{}}}\\includegraphics{{{}}}\\bibliography{{private}}",
                  (outside / "other.png").native(), (outside / "notes.txt").native(),
                  (outside / "id_key").native(), address));
  const std::string left_out =
      fmt::format("leak, {}, {} and 3 more lead outside the project, so Orvu left them out.",
                  (outside / "other.png").native(), (outside / "notes.txt").native());

  const TempFolder scratch;
  const ExportInspection inspection = inspect_export(prepare(scratch.path()));
  // The three are `linked`, `plot` and `scan`. Figures that lead outside are reported as missing,
  // under the text the document uses for them.
  EXPECT_EQ(inspection.figures, 3u);
  EXPECT_THAT(inspection.missing_figures,
              ElementsAre("leak", outside / "other.png", outside / "notes.txt", outside / "id_key",
                          address));
  EXPECT_THAT(inspection.missing_bibliography, ElementsAre("private.bib"));

  const ExportResult html = export_to(out / "paper.html", {.format = ExportFormat::Html});
  EXPECT_THAT(html.notes, Contains(left_out));
  const std::string page = out.read("paper.html");
  // Whole files are compared in their encoded form, since embedded pictures appear in the page as
  // base64.
  EXPECT_THAT(page, AllOf(HasSubstr(fmt::format("data:image/png;base64,{}", base64_encode(png()))),
                          HasSubstr(base64_encode(png() + "SCAN"))));
  // The word is looked for twice because base64 hides it: a picture would show up in the encoded
  // search, plain text such as the notes or the bibliography in the other. The outside folder's
  // path must not appear either.
  EXPECT_THAT(page, AllOf(Not(HasSubstr(base64_encode(png() + "SECRET"))), Not(HasSubstr("SECRET")),
                          Not(HasSubstr(outside.path().native()))));

  const ExportResult markdown = export_to(out / "paper.md", {.format = ExportFormat::Markdown});
  EXPECT_THAT(markdown.notes, Contains(left_out));
  // Copies keep the names that the document's paths lead to, so the link gives `linked.png` and
  // `scan` stays without an extension.
  EXPECT_THAT(out.files("paper-figures"), ElementsAre("linked.png", "plot.png", "scan"));
  EXPECT_THAT(out.read("paper.md"),
              AllOf(Not(HasSubstr("SECRET")), Not(HasSubstr(outside.path().native()))));

  // Pandoc itself would put a target that is left alone into these.
  for (const auto& [format, name, media] :
       {std::tuple{ExportFormat::Word, "paper.docx", "word/media"},
        std::tuple{ExportFormat::Epub, "paper.epub", "EPUB/media"}}) {
    SCOPED_TRACE(name);
    EXPECT_THAT(export_to(out / name, {.format = format}).notes, Contains(left_out));
    const TempFolder parts;
    ASSERT_TRUE(run_process({"unzip", {"-q", out / name}, parts.path()}).succeeded());
    // Names inside the package are Pandoc's choice, so the pictures are recognised by their
    // content.
    std::vector<std::string> pictures;
    for (const std::string& file : parts.files(media))
      pictures.push_back(parts.read(Path(media) / file));
    EXPECT_THAT(pictures,
                AllOf(Contains(png()), Contains(png() + "SCAN"), Each(Not(HasSubstr("SECRET")))));
  }
}

// Sorts a target by its kind and by the place it leads to, without running Pandoc. Filling in the
// two folders is enough for that; no main file is prepared.
TEST(FigureTargets, ReadAnyTargetButAWebAddressAsAFile) {
  const TempFolder project{{"main/plot.png", png()}, {"main/scan", png()}};
  const TempFolder outside{{"a b.png", png()}};
  // Makes `main/out` a way out of the project that looks like an ordinary subfolder, which the two
  // `out/` cases use.
  project.link("main/out", outside.path());
  PreparedExport prepared;
  prepared.project = project.path();
  prepared.main_folder = project / "main";
  const std::string there = (outside / "a b.png").native();
  // Schemes are matched in any case, so `HTTP:` is a web address and `FILE:` a file. `ftp` is not
  // treated as web and just isn't found. File addresses are decoded, so `%20` is a blank, and a
  // host of `localhost`, a query and a fragment are dropped. `../..` starts from the main folder,
  // so it ends one level above the project.
  const struct {
    std::string target;
    FigureTarget::Kind kind;
  } cases[] = {
      {"https://example.org/plot.png", FigureTarget::Web},
      {"HTTP://example.org/plot", FigureTarget::Web},
      {"data:image/png;base64,AAAA", FigureTarget::Web},
      {"plot", FigureTarget::Inside},
      {"scan", FigureTarget::Inside},
      {fmt::format("file://{}", (project / "main/plot.png").native()), FigureTarget::Inside},
      {"gone.png", FigureTarget::Missing},
      {"ftp://example.org/plot.png", FigureTarget::Missing},
      {"out/a b.png", FigureTarget::Outside},
      {"out/a%20b.png", FigureTarget::Outside},
      {there, FigureTarget::Outside},
      {fmt::format("file://localhost{}?x#y", percent_encode(there, "/-_.~")),
       FigureTarget::Outside},
      {fmt::format("FILE:{}", there), FigureTarget::Outside},
      {"/dev/zero", FigureTarget::Outside},
      {"../..", FigureTarget::Outside},
  };
  for (const auto& [target, kind] : cases) {
    EXPECT_EQ(locate_figure(prepared, target).kind, kind) << target;
  }
  // The file is given with the extension that was found for it, not as the document wrote it.
  EXPECT_EQ(locate_figure(prepared, "plot").file, project / "main/plot.png");
}

// An entry's number is its position in the list and not the order of citing: `b` is 1, `a` is 2
// and `c` is 3, with the commented entry not counted. So `\cite{a}` shows 2 and `\cite{b,c}` shows
// 1 and 3.
TEST_F(ExportProject, HandWrittenEntriesNumberTheCitationsThatNameThem) {
  const std::string entries =
      "\\bibitem{b} Bob, Book.\n% \\bibitem{x} Dropped.\n\\bibitem{a} Ada, Notes.\n"
      "\\bibitem{c} Cy, Paper.\n";
  // A blank line after the environment's opening begins a new paragraph in LaTeX, so the entries
  // are tried both with and without one; the output has to be the same.
  for (const std::string_view gap : {"\n\n", "\n"}) {
    project.write("main.tex",
                  fmt::format("\\documentclass{{article}}\\begin{{document}}\n"
                              "See \\cite{{a}}, \\cite{{b,c}} and \\cite{{zed}}.\n"
                              "\\begin{{thebibliography}}{{9}}{}{}\\end{{thebibliography}}\n"
                              "\\end{{document}}\n",
                              gap, entries));
    const ExportResult result = export_to(
        out / "paper.md", {.format = ExportFormat::Markdown, .flavor = MarkdownFlavor::GitHub});
    const std::string text = out.read("paper.md");
    // Markdown escapes the brackets so that they aren't read as a link. A key without an entry is
    // shown in place of a number, and a note says so.
    EXPECT_THAT(text, HasSubstr("See \\[2\\], \\[1, 3\\] and \\[zed\\].")) << text;
    EXPECT_THAT(text, HasSubstr("\\[3\\] Cy, Paper.")) << text;
    EXPECT_THAT(text, Not(HasSubstr("Dropped")));
    EXPECT_THAT(result.notes,
                Contains("No bibliography has an entry for zed. It shows as its key."));
  }
}

// Takes the PDF as the measure: each expected phrase has to be in the text of the PDF and in the
// export. An entry with its own label doesn't use up a number, so in the first case `b` is 1 and
// `d` is 2, though `d` is the fourth entry.
TEST_F(ExportProject, HandWrittenLabelsShowAsTheyDoInThePdf) {
  const struct {
    const char* preamble;
    const char* entries;
    const char* text;
    std::vector<const char*> shown;  // as pdftotext reads the PDF and GitHub Markdown writes it
  } cases[] = {
      {"",
       "\\bibitem[Al]{a} Ada.\n\\bibitem{b} Bob.\n\\bibitem[Zed]{z} Zoe.\n\\bibitem{d} Dan.\n"
       "\\bibitem[{[x]}]{x} Xia.\n",
       "See \\cite{a}, \\cite{b,z} and \\cite{d}; \\cite{x}.",
       {"See [Al], [1, Zed] and [2]; [[x]].", "[Al] Ada.", "[1] Bob.", "[Zed] Zoe.", "[2] Dan.",
        "[[x]] Xia."}},
      // The full author list after the year is what natbib's own styles write for three or more.
      {"\\usepackage{natbib}",
       "\\bibitem[Cy and Dee(2001)]{c} Cy and Dee.\n"
       "\\bibitem[Jones et~al.(1990)Jones, Baker, and Williams]{j} Jones.\n"
       "\\bibitem[{Ames (Jr.)}(1999)]{m} Ames.\n",
       "As \\citet{c} and \\citep{c} say, and \\citet{j} and \\citep{m}.",
       {"As Cy and Dee (2001) and (Cy and Dee, 2001) say, and Jones et al. (1990) and (Ames (Jr.), "
        "1999).",
        "Jones."}},
  };
  for (const auto& [preamble, entries, text, shown] : cases) {
    SCOPED_TRACE(entries);
    project.write("main.tex",
                  fmt::format("\\documentclass{{article}}{}\\begin{{document}}\n{}\n"
                              "\\begin{{thebibliography}}{{9}}\n{}\\end{{thebibliography}}\n"
                              "\\end{{document}}\n",
                              preamble, text, entries));
    // LaTeX writes the citation labels to its auxiliary file in the first pass and reads them back
    // in the second, so one pass alone would show question marks.
    for (int pass = 0; pass < 2; ++pass) {
      run_process({"pdflatex", {"-interaction=nonstopmode", "main.tex"}, project.path()});
    }
    const std::string pdf =
        collapse_whitespace(run_process({"pdftotext", {"main.pdf", "-"}, project.path()}).output);
    // Labels written by hand win over the chosen style, so an author-year and a numeric style must
    // give the same words.
    for (const CitationStyle style : {CitationStyle::AuthorYear, CitationStyle::Numeric}) {
      export_to(
          out / "paper.md",
          {.format = ExportFormat::Markdown, .citations = style, .flavor = MarkdownFlavor::GitHub});
      // Takes back Markdown's escapes of brackets, so that the same phrase fits both texts.
      // Whitespace is collapsed on both sides because the PDF breaks its lines at other places.
      const std::string markdown = replace_all(out.read("paper.md"), "\\[", "[");
      const std::string exported = collapse_whitespace(replace_all(markdown, "\\]", "]"));
      for (const char* words : shown) {
        EXPECT_THAT(pdf, HasSubstr(words));
        EXPECT_THAT(exported, HasSubstr(words));
      }
    }
  }
}

// Cites one book in each style. The table has a row for each value of `CitationStyle`, but nothing
// enforces that, so a new style has to be added here by hand.
TEST_F(ExportProject, EveryCitationStyleFormatsTheCitationsItsWay) {
  write_main("As \\cite{knuth} shows.");
  const std::pair<CitationStyle, const char*> expected[] = {
      {CitationStyle::AuthorYear, "As (Knuth 1984) shows."},
      {CitationStyle::Apa, "As (Knuth, 1984) shows."},
      {CitationStyle::ChicagoAuthorDate, "As (Knuth 1984) shows."},
      {CitationStyle::Harvard, "As (Knuth, 1984) shows."},
      {CitationStyle::Numeric, "As \\[1\\] shows."},
      {CitationStyle::Ieee, "As \\[1\\] shows."},
      {CitationStyle::Vancouver, "As (1) shows."},
      {CitationStyle::Nature, "As<sup>1</sup> shows."},
      {CitationStyle::Ams, "As \\[1\\] shows."},
      {CitationStyle::Acm, "As \\[1\\] shows."},
      {CitationStyle::ChicagoNotes, "As[^1] shows."},
      {CitationStyle::Alphabetic, "As \\[Knut84\\] shows."},
      {CitationStyle::Mla, "As (Knuth) shows."},
  };
  for (const auto& [style, citation] : expected) {
    const ExportResult result = export_to(
        out / "paper.md",
        {.format = ExportFormat::Markdown, .citations = style, .flavor = MarkdownFlavor::GitHub});
    // Citations link to their entries; the text of the link is what a reader sees.
    const std::string text =
        std::regex_replace(out.read("paper.md"), std::regex(R"(\[(.*?)\]\(#ref-knuth\))"), "$1");
    // The title shows that the entry itself was written and not just the citation. Empty notes
    // mean that the key was found and nothing was changed or left out.
    EXPECT_THAT(text, AllOf(HasSubstr(citation), HasSubstr("TeX"))) << text;
    EXPECT_THAT(result.notes, IsEmpty()) << text;
  }
}

// The suppressed equation and the `\[ \]` display don't take a number, so `w = 4` is the second
// although it is the fourth in the text. The number is written into the formula itself, which is
// why the label must be gone from it.
TEST_F(ExportProject, EquationsAreNumberedInTheirOrderWithOrWithoutALabel) {
  write_main(
      "\\begin{equation} x = 1 \\end{equation}\n"
      "\\begin{equation} y = 2 \\nonumber \\end{equation}\n"
      "\\[ z = 3 \\]\n"
      "\\begin{equation}\\label{eq:w} w = 4 \\end{equation}\n"
      "See \\eqref{eq:w}.");
  const TempFolder scratch;
  EXPECT_EQ(inspect_export(prepare(scratch.path())).numbered_equations, 2u);
  export_to(out / "paper.md", {.format = ExportFormat::Markdown, .flavor = MarkdownFlavor::GitHub});
  const std::string text = out.read("paper.md");
  EXPECT_THAT(text, AllOf(HasSubstr("x = 1 \\qquad (1)"), HasSubstr("w = 4 \\qquad (2)"),
                          HasSubstr("See (2)."), Not(HasSubstr("\\label")), Not(HasSubstr("(3)"))))
      << text;
}

// A chosen document that can't be used stops the export with a message instead of quietly falling
// back to other styles. The path is followed through links, whether the file itself or a folder on
// the way is one.
TEST_F(ExportProject, AReferenceDocumentThatIsGoneOrLeadsOutsideStopsTheExport) {
  const TempFolder outside{{"private.docx", "SECRET styles"}};
  project.link("styles.docx", outside / "private.docx");
  project.link("styles", outside.path());
  write_main("Text");
  const std::string gone =
      "The reference document is gone. Choose another one or use Orvu's styles.";
  const std::string away =
      "The reference document leads outside the project. Choose another one or use Orvu's "
      "styles.";
  for (const auto& [reference, message] :
       {std::pair{"../r.docx", gone}, {"styles.docx", away}, {"styles/private.docx", away}}) {
    SCOPED_TRACE(reference);
    EXPECT_EQ(failure_of([&] {
                export_to(out / "a.docx",
                          {.format = ExportFormat::Word, .reference_doc = reference});
              }),
              message);
    // The check comes before anything is written, so a refused export leaves no file behind.
    EXPECT_THAT(out.files(), IsEmpty());
  }

  // Nor is one that leads outside offered, where it would only stop the export.
  project.link("reference.docx", outside / "private.docx");
  const TempFolder scratch;
  EXPECT_EQ(inspect_export(prepare(scratch.path())).reference_doc, std::nullopt);
}

}  // namespace
}  // namespace orvu

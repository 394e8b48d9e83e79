/*
 * Runs whole imports through the real Pandoc and compares the LaTeX, the copied files and the
 * notes. The fixture keeps two folders apart: tests write documents into `source`, and `import`
 * fills `staging`, whose file list then shows what an import leaves behind. Word files are made by
 * Pandoc from Markdown and, where a test needs content that Pandoc doesn't write, unpacked,
 * changed and packed again. Some tests also typeset the result with pdflatex, so they need that
 * program, and the Word ones need zip and unzip.
 */
#include "convert/import/document.h"

#include <gmock/gmock.h>

#include "base/text.h"
#include "pandoc/testing/real_pandoc.h"
#include "platform/process.h"
#include "testing/checks.h"
#include "testing/stand_in.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

/// One grey pixel. PNG readers ignore what follows the picture, which makes files differ.
std::string picture(std::string_view difference) {
  return *base64_decode(
             "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNoAAAAggCBd81ytgAAAABJRU5Er"
             "kJggg==") +
         std::string(difference);
}

class ImportDocument : public testing::Test {
 protected:
  // `name` is relative to `source` or the full path that `source.write` answers, as joining an
  // absolute path replaces what stands before it.
  ImportResult import(const Path& name) {
    return import_document(real_pandoc(), source / name, staging.path());
  }

  // A second call in one test overwrites the same document and uses the same staging folder, so
  // tests that call it twice look at the bodies alone.
  ImportResult import_markdown(std::string_view text) {
    return import(source.write("my_notes.md", text));
  }

  // A failed program fails the test but doesn't end it, and both of its output streams are
  // printed.
  void run(const Path& folder, const Path& program, std::vector<std::string> args) {
    const RunResult result = run_process({program, std::move(args), folder});
    EXPECT_TRUE(result.succeeded()) << result.output << result.errors;
  }

  /// Typesets the import after the packages that every layout loads.
  void expect_to_build(const ImportResult& result) {
    // The main file goes into `staging`, so that paths such as "figures/plot.png" in the body
    // resolve from there.
    staging.write("main.tex",
                  join(
                      std::vector<std::string>{
                          "\\documentclass{article}\\usepackage{amsmath,graphicx,hyperref}",
                          join(result.preamble, "\n"), "\\begin{document}", result.title,
                          result.abstract, result.body, "\\end{document}"},
                      "\n"));
    run(staging.path(), "pdflatex", {"-interaction=nonstopmode", "-halt-on-error", "main.tex"});
  }

  /// Adds to the Word file "Report.DOCX" what Pandoc can't write.
  void add_word_content(std::string_view paragraph, std::string_view footer) {
    // A Word file is a zip archive. Only its "word" folder is packed again: zip replaces the parts
    // of the same name, adds the footer and keeps the rest of the archive.
    const TempFolder parts;
    run(parts.path(), "unzip", {"-q", source / "Report.DOCX"});
    const std::string text = parts.read("word/document.xml");
    parts.write("word/document.xml",
                replace_all(text, "</w:body>", fmt::format("<w:p>{}</w:p></w:body>", paragraph)));
    parts.write("word/footer1.xml", footer);
    run(parts.path(), "zip", {"-qr", source / "Report.DOCX", "word"});
  }

  TempFolder source;
  TempFolder staging;
};

TEST_F(ImportDocument, AWordFileBuildsAtOnceAndSaysWhatItLost) {
  // The two pictures differ in their last byte alone. "a.png" is used twice below, yet two figures
  // are expected, not three.
  source.write("a.png", picture("a"));
  source.write("b.png", picture("b"));
  source.write("report.md", R"(---
title: Fish & Chips
author: [Ada Lovelace, Emmy Noether]
date: May 2024
---
# 1 Introduction

::: {custom-style="Abstract Title"}
Summary
:::

::: {custom-style="Abstract"}
We count ~~cod~~ fish.
:::

![](a.png) ![](b.png) ![](a.png) and $x^2$.

# 2. Results

+-----+-----+
| tall| one |
|     +-----+
|     | two |
+-----+-----+
)");
  run_pandoc(real_pandoc(), {"report.md", "--to=docx", "--output=Report.DOCX"}, source.path());
  // The charts and the SmartArt stand inside an XML comment, which Pandoc passes over. They are
  // still expected in the notes, so the parts are searched as raw text.
  add_word_content(
      R"(<w:r><w:commentReference w:id="1"/></w:r><w:ins w:id="2" w:author="A"><w:r><w:t>Added</w:t></w:r></w:ins>)"
      R"(<!-- <c:chart /><c:chart /><dgm:relIds/> -->)",
      "<w:ftr><w:t>Page</w:t></w:ftr>");

  const ImportResult result = import("Report.DOCX");
  EXPECT_EQ(result.source, ImportSource::Word);
  EXPECT_EQ(result.suggested_name, "Report");
  EXPECT_EQ(result.title, "Fish \\& Chips");
  EXPECT_THAT(result.authors, ElementsAre("Ada Lovelace", "Emmy Noether"));
  EXPECT_EQ(result.date, "May 2024");
  EXPECT_EQ(result.abstract, "We count \\st{cod} fish.");
  // Both headings have typed numbers, so both lose them. The cell over two rows needs `\multirow`,
  // and the abstract with its title must have left the body.
  EXPECT_THAT(result.body,
              AllOf(HasSubstr("\\section{Introduction}\n"), HasSubstr("\\section{Results}\n"),
                    HasSubstr("\\multirow"), HasSubstr("Added"), Not(HasSubstr("Summary")),
                    Not(HasSubstr("We count"))));
  EXPECT_EQ(result.figures, 2u);
  // Neither the folder of unpacked pictures nor a "refs.bib" may remain: the first is temporary,
  // and the document has no references.
  EXPECT_THAT(staging.files(), ElementsAre(".document.json", ".meta.latex", "figures/figure-1.png",
                                           "figures/figure-2.png"));
  EXPECT_EQ(staging.read("figures/figure-2.png"), picture("b"));
  // The order is part of the check: what the Word parts reveal comes before what was counted in
  // the tree.
  EXPECT_THAT(
      result.notes,
      ElementsAre("1 comment from Word is left out.", "Tracked changes are accepted as they stand.",
                  "2 charts are left out because Word keeps them as data, not as images.",
                  "1 SmartArt graphic is left out.",
                  "Headers and footers are left out. The layout sets its own.",
                  "1 equation became LaTeX math. Check it in the preview."));
  expect_to_build(result);
}

// Of three tables, the first stays plain, the second gets a shaded cell and the third a coloured
// style, so the note has to say two.
TEST_F(ImportDocument, OnlyATableWhoseColoursAreLostIsNamed) {
  source.write("tables.md", R"(| plain | one |
|-------|-----|
| a     | b   |

| shaded | two |
|--------|-----|
| c      | d   |

| styled | three |
|--------|-------|
| e      | f     |
)");
  run_pandoc(real_pandoc(), {"tables.md", "--to=docx", "--output=Tables.docx"}, source.path());
  const TempFolder parts;
  run(parts.path(), "unzip", {"-q", source / "Tables.docx"});
  // Shading in a cell of the second table; the third takes its colour from a table style.
  std::string text = parts.read("word/document.xml");
  // Searching from the end of one table finds the start of the next.
  const size_t second = text.find("<w:tbl>", text.find("</w:tbl>"));
  const size_t third = text.find("<w:tbl>", text.find("</w:tbl>", second));
  // The count of 10 is the length of the replaced tag, `<w:tcPr />`, and the 28 below is that of
  // the style tag.
  text.replace(text.find("<w:tcPr />", second), 10,
               R"(<w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="FFFF00" /></w:tcPr>)");
  // The text has grown since `third` was measured, so that position now lies a little before the
  // third table. It is still past the second table's own style tag, so the next match is the right
  // one.
  text.replace(text.find(R"(<w:tblStyle w:val="Table" />)", third), 28,
               R"(<w:tblStyle w:val="Stripes" />)");
  parts.write("word/document.xml", text);
  // The style must be defined as well, since its colour stands in "styles.xml" and the table
  // merely names it.
  parts.write(
      "word/styles.xml",
      replace_all(parts.read("word/styles.xml"), "</w:styles>",
                  R"(<w:style w:type="table" w:styleId="Stripes"><w:name w:val="Stripes" />)"
                  R"(<w:tcPr><w:shd w:val="clear" w:color="auto" w:themeFill="accent1" />)"
                  R"(</w:tcPr></w:style></w:styles>)"));
  run(parts.path(), "zip", {"-qr", source / "Tables.docx", "word"});

  EXPECT_THAT(import("Tables.docx").notes,
              ElementsAre("2 tables kept their text but not their colours."));
  // Markdown tables hold nothing that LaTeX can't keep.
  EXPECT_THAT(import("tables.md").notes, testing::IsEmpty());
}

TEST_F(ImportDocument, MarkdownWithoutABibliographyBuildsAtOnce) {
  // Two pictures from different folders end up wanting the name "chart.png", as the extension is
  // put in lower case. The first keeps it and the second becomes "chart-2.png".
  source.write("img/chart.PNG", picture("a"));
  source.write("old/chart.png", picture("b"));
  source.write("my photo (1).png", picture("c"));
  const ImportResult result = import_markdown(R"(
# 1 Linked {#linked}

# Plain

See [above](#linked), [@knuth; @lamport], @knuth, [red]{style="color:red"} $x$ <hr>.

- [x] done
- open

![](img/chart.PNG) ![](old/chart.png) ![](<my photo (1).png>) ![Gone](gone.png)
)");
  EXPECT_EQ(result.title, "");
  EXPECT_FALSE(result.bibliography);
  // One heading in two has a typed number, too few for it to be removed. The heading that a link
  // points to keeps its label, and "Plain" gets none.
  EXPECT_THAT(result.body, AllOf(HasSubstr("\\section{1 Linked}\\label{linked}"),
                                 HasSubstr("\\section{Plain}\n"), HasSubstr("\\item open"),
                                 HasSubstr("{figures/chart-2.png}")));
  EXPECT_THAT(staging.files("figures"), ElementsAre("chart-2.png", "chart.png", "my-photo--1.png"));
  // The formula brings no note here, unlike in the Word test.
  EXPECT_THAT(
      result.notes,
      ElementsAre(
          "The document cites 3 sources but has no bibliography. Add the entries to refs.bib.",
          "Orvu couldn't find \"gone.png\", so it is left out.", "1 piece of HTML is left out.",
          "Text colours and highlights are left out."));
  expect_to_build(result);
}

// Six of the seven pictures must stay out: a full path, two ways up through "..", two links and a
// web address.
TEST_F(ImportDocument, TakesPicturesFromTheDocumentsFolderAlone) {
  StandIn site("web-site");
  site.call("serve", "/a.png", Json{{"body", picture("web")}});
  const Path secret = source.write("secret.png", picture("secret"));
  source.write("notes/figs/plot.png", picture("own"));
  // These two paths look as if they lay inside "notes", but the links lead out of it, so the
  // written path alone can't settle the question.
  source.link("notes/figs/away.png", secret);
  source.link("notes/up", source.path());
  const ImportResult result = import(source.write(
      "notes/paper.md", fmt::format("![](figs/plot.png) ![one]({}) ![two](../secret.png) "
                                    "![three](figs/../../secret.png) ![four](figs/away.png) "
                                    "![five](up/secret.png) ![six]({}/a.png)",
                                    secret, site.text("http"))));
  EXPECT_EQ(result.figures, 1u);
  EXPECT_THAT(staging.files(), ElementsAre(".document.json", ".meta.latex", "figures/plot.png"));
  // An empty list of requests shows that the web picture wasn't even asked for.
  EXPECT_EQ(site.call("requests"), Json::array());
  // A picture that is left out leaves its description in the text.
  EXPECT_THAT(result.body, AllOf(HasSubstr("{figures/plot.png}"), HasSubstr("{one} {two} {three}"),
                                 Not(HasSubstr("secret"))));
  // Five pictures lie outside: three are named and the other two are counted.
  EXPECT_THAT(result.notes,
              ElementsAre(fmt::format("\"{}\", \"../secret.png\", \"figs/../../secret.png\" and 2 "
                                      "more lie outside the document's folder, so they are left "
                                      "out.",
                                      secret),
                          "1 image from the web is left out. Download it into figures to use it."));
  expect_to_build(result);
}

TEST_F(ImportDocument, GathersEveryBibliographyItCanRead) {
  // The capital extension and the blank lines around the entry check that the case is ignored and
  // the text trimmed.
  source.write("own.BIB", "\n@book{own, title = {Own}}\n\n");
  // A blank file adds neither an entry nor a note.
  source.write("blank.bib", " \n");
  source.write("csl.json", R"([{"id": "csl", "type": "book", "title": "From JSON"}])");
  source.write("other.ris");
  const ImportResult result = import_markdown(R"(---
references: [{ id: embedded, type: book, title: Embedded }]
bibliography: [own.BIB, blank.bib, gone.bib, other.ris, csl.json]
---
[@own])");
  EXPECT_TRUE(result.bibliography);
  EXPECT_THAT(result.preamble, ElementsAre());
  // The embedded entry comes first although the files are named after it, and one blank line parts
  // the sources.
  EXPECT_THAT(staging.read("refs.bib"),
              AllOf(testing::StartsWith("@book{embedded,"), testing::EndsWith("}\n"),
                    HasSubstr("}\n\n@book{own, title = {Own}}\n\n@book{csl,")));
  EXPECT_THAT(
      result.notes,
      ElementsAre(
          "The bibliography gone.bib isn't next to the document, so its entries are missing from "
          "refs.bib.",
          "Orvu couldn't read the bibliography other.ris. Add its entries to refs.bib by hand."));
}

TEST_F(ImportDocument, TypedNumbersGoOnlyWhenFourHeadingsInFiveHaveOne) {
  // Four of these five headings have a typed number, which is just enough. "1984" doesn't count as
  // one and stays in its heading.
  const std::string numbered = "# 1 A\n\n# 2.1 B\n\n# 3. C\n\n# 4 D\n\n# 1984 E\n\n";
  EXPECT_THAT(import_markdown(numbered).body,
              AllOf(HasSubstr("\\section{B}"), HasSubstr("\\section{1984 E}")));
  // A sixth heading makes it four in six, below the limit, so "2.1" stays.
  EXPECT_THAT(import_markdown(numbered + "# A.1 F").body, HasSubstr("\\section{2.1 B}"));
}

TEST_F(ImportDocument, AClosingHeadingStaysUnlessItHeadsTheReferenceList) {
  EXPECT_EQ(import_markdown("Text\n\n# Outlook").body, "Text\n\n\\section{Outlook}");
  // Naming a bibliography is enough for the closing "References" to go; "a.bib" doesn't exist
  // here.
  EXPECT_EQ(import_markdown("---\nbibliography: a.bib\n---\nText\n\n# References").body, "Text");
}

TEST_F(ImportDocument, OddNamesAreOnlyNames) {
  // The colon would split a list of resource paths, and "--version.txt" could pass for an option.
  // Finding the picture shows that neither happened.
  source.write("a: b/plot.png", picture(""));
  EXPECT_EQ(import(source.write("a: b/--version.txt", "![](plot.png)")).figures, 1u);
}

TEST_F(ImportDocument, RefusesWhatIsNoDocument) {
  // The first two names have no extension at all, as a leading dot doesn't start one, and the
  // third has one that isn't accepted.
  for (const char* name : {".docx", "README", "paper.pdf"}) {
    EXPECT_EQ(failure_of([&] { import(source.write(name)); }),
              fmt::format("{} isn't a Word document or a Markdown file.", source / name));
  }
  EXPECT_EQ(failure_of([&] { import(source.folder("folder.md")); }),
            fmt::format("{} doesn't exist anymore.", source / "folder.md"));
  // The right extension on the wrong content gets past the first checks, so the failure comes from
  // Pandoc.
  EXPECT_THAT(failure_of([&] { import(source.write("text.docx", "no archive")); }),
              testing::StartsWith("Pandoc couldn't convert the document: "));
}

}  // namespace
}  // namespace orvu

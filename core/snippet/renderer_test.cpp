/*
 * Builds small pictures with the TeX that is installed and checks the status, the route, the cache
 * flag and the problems that come back. The fixture's fields are the request: a test changes
 * `preamble`, `engine` or `project`, and the next `render` picks that up. All calls within a test
 * share one `SnippetState`, unless they pass another, so the order of the calls matters wherever a
 * test is about what is remembered.
 */
#include "snippet/renderer.h"

#include <gmock/gmock.h>

#include <future>

#include "platform/folders.h"
#include "snippet/cache.h"
#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

std::string picture(std::string_view content) {
  return fmt::format("\\begin{{tikzpicture}}\n{}\n\\orvureport{{a}}\\end{{tikzpicture}}", content);
}

class Pictures : public testing::Test {
 protected:
  // The slot is the same for every call, so a call overtakes one that is still running on the same
  // state.
  SnippetResult render(std::string_view content, SnippetState& state) {
    return state.render(locator, {project, "main.tex", engine, "slot", preamble, picture(content)},
                        {});
  }
  SnippetResult render(std::string_view content) { return render(content, snippets); }

  // A failure is shown as its problems in JSON, so a failed comparison with "svg" prints what TeX
  // complained about.
  static std::string outcome(const SnippetResult& result) {
    if (result.status == SnippetStatus::Rendered) return result.svg ? "svg" : "pdf";
    return dump_json(encode_json(result.errors));
  }

  TempFolder home;
  // Spaces and a percent sign, which starts a comment in TeX, make this a hard path for anything
  // that is handed to TeX.
  Path project = home.folder("My thesis 100%");
  Engine engine = Engine::Pdflatex;
  // Has no \begin{document}, so all of it is taken as the preamble. main.tex is never created; the
  // text in the request stands in for it.
  std::string preamble = "\\documentclass{article}\\usepackage{tikz}";
  TexLocator locator;
  SnippetState snippets;
};

TEST_F(Pictures, EveryEngineDrawsWithTheProjectsMacrosAndReportsMarks) {
  create_file(project / "macros.tex", "\\def\\word{Heat}");
  // \oops is undefined and comes after \begin{document}, so the pictures only draw if the text
  // from there on is cut off.
  preamble += "\\input{macros}\\begin{document}\\oops";
  for (const Engine each : {Engine::Pdflatex, Engine::Xelatex, Engine::Lualatex}) {
    engine = each;
    const SnippetResult result = render("\\node (a) at (0,0) {\\word};");
    ASSERT_EQ(outcome(result), "svg") << name_of(engine);
    EXPECT_THAT(*result.svg, StartsWith("<svg"));
    EXPECT_THAT(result.marks, testing::IsSupersetOf({"o:0,0", "n:a:c:0,0"}));
  }
  EXPECT_THAT(list_folder(snippets_folder(project) / "work"), testing::IsEmpty());
}

TEST_F(Pictures, APictureThatLoopsSaysItRanOutOfTime) {
  const auto tex = locator.detect_tex();
  ASSERT_TRUE(tex);
  // Made directly, because `SnippetState` leaves the time limit at its default. The macro \x
  // expands to itself, so TeX would never end by itself.
  SnippetRenderer renderer(tex->bin_dir, std::chrono::seconds(2));
  const SnippetResult result = renderer.render_snippet(
      {project, "main.tex", engine, "slot", preamble, picture("\\def\\x{\\x}\\x")});
  EXPECT_EQ(result.status, SnippetStatus::Failed);
  EXPECT_TRUE(result.timed_out);
  EXPECT_THAT(outcome(result), HasSubstr("The picture ran out of time after 2 s"));
  EXPECT_THAT(dump_json(encode_json(result)), HasSubstr(R"("timedOut":true)"));
}

TEST_F(Pictures, TheCacheOutlivesARestartButNotAChangedInput) {
  create_file(project / "macros.tex", "\\def\\word{Heat}");
  preamble += "\\input{macros}";
  const SnippetResult first = render("\\node {\\word};");
  // A new state remembers nothing, so a cached answer can only come from the disk.
  SnippetState restarted;
  const SnippetResult again = render("\\node {\\word};", restarted);
  EXPECT_TRUE(!first.cached && again.cached);
  EXPECT_EQ(again.svg, first.svg);

  // Preamble and body keep their text; only the file that the preamble reads changes. The key must
  // therefore cover that file's content too.
  write_scratch_file(project / "macros.tex", "\\def\\word{Cold}");
  EXPECT_NE(render("\\node {\\word};").svg, first.svg);
}

TEST_F(Pictures, WhatTheSvgRouteCannotDrawComesAsPdf) {
  const std::string pdf_picture = "\\documentclass{amsart}\\usepackage{tikz}";
  for (const std::string& each :
       {pdf_picture, preamble + "\\usepackage{fancyhdr}\\pagestyle{fancy}",
        std::string("\\documentclass{beamer}\\usepackage{tikz}")}) {
    preamble = each;
    // Either route will do here. What must not come back is a list of problems.
    EXPECT_THAT(outcome(render("\\node {A};")), testing::AnyOf("svg", "pdf")) << preamble;
  }
  preamble = pdf_picture;
  const SnippetResult image = render("\\node {\\includegraphics[width=1cm]{example-image.png}};");
  ASSERT_EQ(outcome(image), "pdf");
  EXPECT_THAT(read_file(project / ".orvu/build" / *image.pdf), StartsWith("%PDF"));
}

// Which way an image in a node needs says nothing of the pictures without one.
TEST_F(Pictures, AnImageLeavesTheWayOfThePreambleAsItWas) {
  const std::string image = "\\node {\\includegraphics[width=1cm]{example-image.png}};";
  // The image has to come first: were its PDF route remembered for the preamble, the plain picture
  // after it would come as PDF too.
  EXPECT_EQ(outcome(render(image)), "pdf");
  EXPECT_EQ(outcome(render("\\node {A};")), "svg");
}

TEST_F(Pictures, AFormatThatWasDeletedIsMadeAgain) {
  const Path formats = snippets_folder(project) / "formats";
  ASSERT_EQ(outcome(render("\\node {A};")), "svg");
  ASSERT_THAT(list_folder(formats), testing::Not(testing::IsEmpty()));
  remove_dir_all_retrying(formats);
  // Draws B, since A would come from the cache without needing a format.
  EXPECT_EQ(outcome(render("\\node {B};")), "svg");
  EXPECT_THAT(list_folder(formats), testing::Not(testing::IsEmpty()));
}

TEST_F(Pictures, ProblemsAreToldApartByWhereTheyLie) {
  EXPECT_EQ(outcome(render("\n\\node {\\foo};")),
            R"([{"line":3,"message":"Undefined control sequence.","context":"\\node {\\foo",)"
            R"("preamble":false}])");
  EXPECT_TRUE(render("\n\\node {\\foo};").cached);

  preamble += "\\usepackage{mine}\n";
  EXPECT_THAT(outcome(render("")),
              HasSubstr(R"("line":null,"message":"File `mine.sty' not found.")"));
  // A missing package isn't remembered as a failure, because the file may turn up, as it does on
  // the next line.
  EXPECT_FALSE(render("").cached);
  create_file(project / "mine.sty", std::string(50, '\n') + "\\broken");
  EXPECT_THAT(outcome(render("")), testing::MatchesRegex(R"(.*"line":null.*"preamble":true.*)"));

  EXPECT_THAT(outcome(snippets.render(locator, {project, "../x.tex", engine, "s", preamble}, {})),
              HasSubstr("The main file is outside the project."));
}

// Only a newer request of the slot may answer "cancelled": the page waits for nothing else.
TEST_F(Pictures, WhatCannotRunOrBeWrittenFailsInsteadOfBeingCancelled) {
  SnippetRenderer without_programs(home.folder("empty-bin"));
  const SnippetRequest request{project, "main.tex", engine, "s", preamble, picture("\\node {A};")};
  const SnippetResult missing = without_programs.render_snippet(request);
  EXPECT_EQ(missing.status, SnippetStatus::Failed);
  EXPECT_THAT(outcome(missing), HasSubstr("The picture didn't build."));

  project = home.folder("blocked");
  create_folders(project / ".orvu/build");
  // A file where the folder should be makes every attempt to create something below it fail.
  create_file(snippets_folder(project), "in the way");
  EXPECT_THAT(outcome(render("\\node {A};")),
              HasSubstr("Orvu couldn't write the picture's build files."));
}

TEST_F(Pictures, ACorrectionEndsAPictureThatLoops) {
  auto stuck = std::async(std::launch::async, [&] { return render("\\def\\x{\\x}\\x"); });
  // Waits until the first build has begun its work and so holds the slot. Otherwise the correction
  // could come first and be stopped by the looping picture.
  ASSERT_TRUE(
      eventually([&] { return !try_list_folder(snippets_folder(project) / "work").empty(); }));
  EXPECT_EQ(outcome(render("\\node {A};")), "svg");
  EXPECT_EQ(stuck.get().status, SnippetStatus::Cancelled);
}

}  // namespace
}  // namespace orvu

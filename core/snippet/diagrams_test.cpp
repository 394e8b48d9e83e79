/*
 * Runs the diagram functions on temporary projects, covering names, paths, staleness and export.
 * The export test reads its PDF back with the programs pdftotext and pdfinfo, which have to be
 * installed.
 */
#include "snippet/diagrams.h"

#include <gmock/gmock.h>

#include "platform/files.h"
#include "platform/process.h"
#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

TEST(Diagrams, ANewOneTakesNoNameOfTheUsers) {
  // The source takes the plain name and the lone PDF blocks number 2, so the first free number is
  // 3.
  const TempFolder project{{"d/flow.mmd", "mine"}, {"d/flow-2.pdf", "mine"}};
  EXPECT_EQ(create_diagram(project.path(), "d/flow.mmd", "new", true), "d/flow-3.mmd");
  // Without `unique` the same call answers the taken name, and the file still reads "mine" below.
  EXPECT_EQ(create_diagram(project.path(), "d/flow.mmd", "new", false), "d/flow.mmd");
  EXPECT_EQ(project.read("d/flow-3.mmd"), "new");
  EXPECT_EQ(project.read("d/flow.mmd"), "mine");
}

TEST(Diagrams, PathsStayInTheProject) {
  const TempFolder project;
  const std::pair<const char*, const char*> cases[] = {
      {"../flow.mmd", "the path points outside the project"},
      {".cache/flow.mmd", "names that start with a dot are hidden from the project"},
      {"", "the path is empty"},
  };
  for (const auto& [source, message] : cases) {
    EXPECT_EQ(failure_of([&] { create_diagram(project.path(), source, "x", true); }), message);
    // The SVG is never looked at here, since the path is resolved first and its message is the one
    // that arrives.
    EXPECT_EQ(failure_of([&] { export_diagram(project.path(), source, "<svg/>"); }), message);
  }
  EXPECT_THAT(project.files(), testing::IsEmpty());
}

TEST(Diagrams, StaleOnesAreThoseWithoutANewerPdf) {
  const TempFolder project;
  // Files are written in this order, so "fresh.pdf" is no older than its source. "A.MMD" is passed
  // over because the suffix is compared by case.
  for (const char* file :
       {"a.mmd", "B.mmd", "B.pdf", "fresh.mmd", "fresh.pdf", ".git/x.mmd", "1/2/3/4/5/6/x.mmd",
        "1/2/3/4/5/6/7/x.mmd", "node_modules/x.mmd", "A.MMD"}) {
    project.write(file);
  }
  const TempFolder outside{{"x.mmd", ""}};
  // Neither a linked folder nor a linked file may add a source to the list.
  project.link("linked", outside.path());
  project.link("linked.mmd", outside / "x.mmd");
  // Dating this PDF to the clock's epoch makes it older than "B.mmd", which puts that source on
  // the list.
  set_modified_time(project / "B.pdf", SystemTime());
  // Six folders above a source are still within the depth limit, seven are not. Capitals sort
  // before small letters.
  EXPECT_THAT(list_stale_diagrams(project.path()),
              testing::ElementsAre("1/2/3/4/5/6/x.mmd", "B.mmd", "a.mmd"));
  EXPECT_FALSE(is_diagram_stale(project.path(), "gone.mmd", "gone.pdf"));
}

TEST(Diagrams, ExportGivesSelectableTextOrLeavesTheOldPdf) {
  const TempFolder project;
  export_diagram(project.path(), "d/flow.pdf",
                 R"(<svg xmlns="http://www.w3.org/2000/svg" width="100%" viewBox="0 0 400 300">)"
                 R"(<text x="10" y="50">Start here</text></svg>)");
  // The good PDF from above is already there, so each failure has something to spoil. The checks
  // after the loop show that it survived.
  for (const char* broken : {"", "not svg", R"(<svg width="0" height="0"/>)"}) {
    EXPECT_THAT(failure_of([&] { export_diagram(project.path(), "d/flow.pdf", broken); }),
                StartsWith("d/flow.pdf: The diagram isn't valid SVG: "));
  }
  const std::string pdf = project / "d/flow.pdf";
  EXPECT_THAT(run_process({"pdftotext", {pdf, "-"}}).output, HasSubstr("Start here"));
  // The width of 100% gives no absolute size, so the page takes its 400 by 300 from the view box.
  EXPECT_THAT(run_process({"pdfinfo", {pdf}}).output, HasSubstr("400 x 300 pts"));
}

// A project may come from a clone that planted the temporary as a link.
TEST(Diagrams, ExportWritesThroughNoPlantedLink) {
  const TempFolder home{{"precious", "keep"}};
  const Path project = home.folder("project");
  // This is the temporary name that the export uses for "flow.pdf". Writing through the link would
  // overwrite "precious".
  home.link("project/d/.flow.pdf.saving", home / "precious");
  export_diagram(project, "d/flow.pdf",
                 R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="3"/>)");
  EXPECT_EQ(home.read("precious"), "keep");
  EXPECT_THAT(home.read("project/d/flow.pdf"), StartsWith("%PDF"));
  // The temporary must be gone as well, leaving only the PDF.
  EXPECT_THAT(home.files("project/d"), testing::ElementsAre("flow.pdf"));
}

}  // namespace
}  // namespace orvu

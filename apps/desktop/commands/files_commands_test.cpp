/*
 * Sends file commands to a temporary project and checks the answers and the files on disk. Imports
 * are sent as raw calls with headers, the other commands with JSON arguments.
 */
#include "commands/files_commands.h"

#include "base/encoding.h"
#include "base/hash.h"
#include "commands/testing/command_test.h"
#include "platform/process.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

class FilesCommands : public CommandTest {
 protected:
  FilesCommands() { add_files_commands(commands); }

  // The name header must stay last, because a test removes it with `pop_back`.
  Call figure_import(std::string bytes) {
    return {.command = "files_import_figure",
            .body = std::move(bytes),
            .is_raw = true,
            .headers = {{"x-orvu-project", percent_encode(project.path().native())},
                        {"x-orvu-name", "My%20Photo%20(1).PNG"}}};
  }

  // Results and failures are both JSON text, so this serves for either; it doesn't tell which one
  // came.
  Json send(Call request) { return parse_json(answer(std::move(request)).body); }

  TempFolder project;
};

TEST_F(FilesCommands, ALargeFigureArrivesWholeAndTexIncludesIt) {
  const std::string pixel = *base64_decode(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNgAAAAAgABSK+kcQAAAABJRU5ErkJggg="
      "=");
  const std::string photo = pixel + random_bytes(30'000'000);
  // The same name is sent twice. "My Photo (1).PNG" is stored as "My-Photo-1.png", and the second
  // copy gets "-2" instead of replacing the first.
  for (const char* stored : {"figures/My-Photo-1.png", "figures/My-Photo-1-2.png"}) {
    EXPECT_EQ(send(figure_import(photo)), stored);
    // Comparing inside `EXPECT_TRUE` keeps a mismatch from printing some 30 MB.
    EXPECT_TRUE(project.read(stored) == photo);
  }
  project.write("main.tex", R"(\documentclass{article}\usepackage{graphicx}\begin{document}
    \includegraphics{figures/My-Photo-1.png}\includegraphics{figures/My-Photo-1-2.png}
    \end{document})");
  const RunResult tex = run_process({"pdflatex", {"-halt-on-error", "main.tex"}, project.path()});
  EXPECT_TRUE(tex.succeeded()) << tex.output;
}

TEST_F(FilesCommands, AnImportNeedsItsHeadersAndRawBytes) {
  Call request = figure_import("{}");
  request.is_raw = false;
  EXPECT_EQ(send(request), "expected the image bytes");
  // The body is still not raw, so this also shows that headers are checked first.
  request.headers.pop_back();
  EXPECT_EQ(send(request), "missing x-orvu-name");
}

TEST_F(FilesCommands, TheTreeShowsWhatWasMadeAndMoved) {
  const std::string folder = project.path();
  call("files_create", {{"project", folder}, {"path", "art"}, {"folder", true}});
  call("files_create", {{"project", folder}, {"path", "a.tex"}, {"folder", false}});
  call("files_rename", {{"project", folder}, {"from", "a.tex"}, {"to", "art/b.tex"}});
  // The tree includes folders, while the list below holds files only.
  EXPECT_EQ(answer("files_tree", {{"project", folder}}).body,
            R"([{"path":"art","folder":true},{"path":"art/b.tex","folder":false}])");
  EXPECT_EQ(answer("files_list", {{"project", folder}}).body,
            R"([{"path":"art/b.tex","kind":"tex"}])");
  // The rename moved this file into `art`, so its old path must be gone.
  EXPECT_EQ(failure("files_reveal", {{"project", folder}, {"path", "a.tex"}}),
            "path doesn't exist");
}

}  // namespace
}  // namespace orvu

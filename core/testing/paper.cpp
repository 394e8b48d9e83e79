/*
 * Builds LaTeX projects in a temporary folder with the real compiler and reads back the result.
 * Each build takes its compiler from the same slot, and the text checks run on the preview PDF, so
 * they need a build before them.
 */
#include "testing/paper.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "platform/folders.h"
#include "testing/checks.h"

namespace orvu {

std::string article(std::string_view body, std::string_view preamble) {
  return fmt::format("\\documentclass{{article}}\n{}\n\\begin{{document}}\n{}\n\\end{{document}}\n",
                     preamble, body);
}

CompileOutcome Paper::build(std::vector<Overlay> overlays) {
  return slot.compiler(locator)->compile_project({folder(), root, engine, std::move(overlays)},
                                                 false, [&] { ++reference_phases; });
}

std::string Paper::typeset(std::vector<Overlay> overlays) {
  const CompileOutcome outcome = build(std::move(overlays));
  EXPECT_EQ(outcome.status, BuildStatus::Success) << outcome.console;
  return preview_text();
}

// Each attempt is a whole build, so `reference_phases` may rise here too.
bool Paper::warm_up() {
  return eventually([&] { return build().warm; });
}

std::string Paper::preview_text() const {
  const Path preview = BuildPaths(folder(), root).job_file(".preview.pdf");
  return collapse_whitespace(run_process({"pdftotext", {preview, "-"}}).output);
}

// Reads Linux's /proc, where a folder named by a number is a process. One whose working folder
// can't be resolved, for instance because it has just ended, is left out.
std::vector<int> Paper::processes() const {
  std::vector<int> ids;
  for (const FolderEntry& entry : list_folder("/proc")) {
    const auto id = parse_number<int>(entry.name);
    if (!id) continue;
    const auto working_folder = try_canonical_path(Path("/proc") / entry.name / "cwd");
    if (working_folder && is_inside(*working_folder, folder())) ids.push_back(*id);
  }
  return ids;
}

}  // namespace orvu

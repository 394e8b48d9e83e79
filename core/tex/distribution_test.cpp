/*
 * Checks the order of the candidate folders and the remembering of a successful probe, using
 * temporary folders and a PATH of their own.
 */
#include "tex/distribution.h"

#include <gmock/gmock.h>

#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

TEST(Distribution, PathComesFirstThenTheNewestYear) {
  const TempFolder root{
      {"2024/bin/x86/latexmk", ""}, {"2025/bin/x86/latexmk", ""}, {"2025-old/bin/x86/latexmk", ""}};
  // The relative and the empty entry must vanish, "/opt//tex/" must be tidied, and the 2024
  // folder, found both ways, must appear once.
  const ScopedVariable path("PATH", fmt::format("relative::/opt//tex/:{}/", root / "2024/bin/x86"));
  EXPECT_THAT(tex_bin_candidates(root.path()),
              testing::ElementsAre("/opt/tex", root / "2024/bin/x86", root / "2025/bin/x86"));
}

TEST(Distribution, CountsOnlyWhenLatexmkRunsAndIsProbedOnce) {
  const TempFolder bin{{"miktex", ""}, {"xelatex", ""}};
  const ScopedVariable path("PATH", bin.path());
  TexLocator locator;
  bin.write_script("latexmk", "exit 1");
  EXPECT_FALSE(locator.detect_tex());

  // Each run adds a line beside the script, so a single line after two detections proves a single
  // probe.
  bin.write_script("latexmk", "echo probed >> \"$0.log\"");
  locator.detect_tex();
  const TexInstall tex = locator.detect_tex().value();
  EXPECT_EQ(tex.name, "MiKTeX");
  EXPECT_TRUE(tex.xelatex && !tex.pdflatex && !tex.biber);
  EXPECT_EQ(bin.read("latexmk.log"), "probed\n");
}

}  // namespace
}  // namespace orvu

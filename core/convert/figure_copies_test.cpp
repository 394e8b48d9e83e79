/*
 * Checks with real files that `FigureCopies` gives different sources different names, and that it
 * leaves a source alone that already lies in the target folder.
 */
#include "convert/figure_copies.h"

#include <gmock/gmock.h>

#include "testing/temp_folder.h"

namespace orvu {
namespace {

TEST(FigureCopies, CopiesEachFileOnceUnderANameOfItsOwn) {
  // The stale "plot-2.png" must give way to the second picture.
  const TempFolder folder{{"a/plot.png", "a"}, {"A/plot.png", "A"}, {"out/plot-2.png", "stale"}};
  FigureCopies copies(folder / "out");
  EXPECT_EQ(copies.copy(folder / "a/plot.png", "plot.png"), "plot.png");
  EXPECT_EQ(copies.copy(folder / "A/plot.png", "plot.png"), "plot-2.png");
  // The doubled slash makes no new source, so the wanted "other.png" is ignored.
  EXPECT_EQ(copies.copy(folder / "a//plot.png", "other.png"), "plot.png");
  EXPECT_EQ(copies.size(), 2u);
  EXPECT_EQ(folder.read("out/plot.png") + folder.read("out/plot-2.png"), "aA");
}

TEST(FigureCopies, NeverCopiesAFileOntoItself) {
  const TempFolder folder{{"out/plot.png", "precious"}};
  // Through the link, source and target are one file under two paths.
  folder.link("alias", "out");
  EXPECT_EQ(FigureCopies(folder / "out").copy(folder / "alias/plot.png", "plot.png"), "plot.png");
  EXPECT_EQ(folder.read("out/plot.png"), "precious");
}

}  // namespace
}  // namespace orvu

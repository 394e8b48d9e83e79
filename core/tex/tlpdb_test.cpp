/*
 * Checks which package database find_tlpdb picks for a program folder, using trees of files and
 * links in a temporary folder.
 */
#include "tex/tlpdb.h"

#include <gmock/gmock.h>

#include "testing/temp_folder.h"

namespace orvu {
namespace {

TEST(Tlpdb, IsFoundAboveTheProgramsThatLinksLeadTo) {
  const TempFolder root;
  const Path bin = root.folder("texlive/2024/bin/x86_64-linux");
  const Path database = root.write("texlive/2024/tlpkg/texlive.tlpdb", "name a\n");
  root.write_script("texlive/2024/bin/x86_64-linux/kpsewhich", "");
  root.link("usr/bin/kpsewhich", bin / "kpsewhich");
  // The folder itself is never searched.
  root.write("texlive/2024/bin/x86_64-linux/tlpkg/texlive.tlpdb");
  EXPECT_EQ(find_tlpdb(bin), database);
  EXPECT_EQ(find_tlpdb(root / "usr/bin"), database);

  // From loose/a/b, loose is two levels up and its tlpkg answers; from loose/a/b/c/bin it is four
  // levels up, one too many.
  root.write("loose/tlpkg/texlive.tlpdb");
  EXPECT_EQ(find_tlpdb(root / "loose/a/b"), root / "loose/tlpkg/texlive.tlpdb");
  EXPECT_EQ(find_tlpdb(root / "loose/a/b/c/bin"), std::nullopt) << "three levels at most";
}

}  // namespace
}  // namespace orvu

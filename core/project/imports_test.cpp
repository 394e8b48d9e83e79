/*
 * Imports files into a temporary project and checks the names they get, the bytes stored and the
 * texts of refusals.
 */
#include "project/imports.h"

#include <gmock/gmock.h>

#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

TEST(Imports, GetAFreeNameThatWorks) {
  const TempFolder project{{"archive.tar.gz", "old"}, {"notes-2.txt", "old"}};
  // A link whose target is missing still takes its name: the import must move on to "trap-2.txt"
  // and not write through the link.
  project.link("trap.txt", "elsewhere.txt");
  // The rows build on each other: the first stores "notes.txt", and with "notes-2.txt" there from
  // the start, the second must get number 3.
  const std::pair<const char*, const char*> cases[] = {
      {"notes.txt", "notes.txt"},
      {"notes.txt", "notes-3.txt"},
      {"archive.tar.gz", "archive.tar-2.gz"},
      {"trap.txt", "trap-2.txt"},
      {".latexmkrc", "latexmkrc"},
      {"report.", "report"},
      {"My Scan.tiff", "My Scan.tiff"},
      {"../../home/me/plot.final.pdf", "plot-final.pdf"},
      {"My Photo (1).JPEG", "My-Photo-1.jpeg"},
      {"Größe.jpg", "Gr-e.jpg"},
      {"__x- y__.svg", "x-y.svg"},
      {".png", "figure.png"},
  };
  for (const auto& [name, stored] : cases) {
    // The name doubles as the content, so reading the stored file shows which import wrote it. The
    // blank folder stands for the project's own.
    EXPECT_EQ(import_file(project.path(), " ", name, name), stored);
    EXPECT_EQ(project.read(stored), name);
  }
  EXPECT_EQ(project.read("archive.tar.gz"), "old");
  EXPECT_EQ(import_figure(project.path(), "", "a.eps", ""), "figures/a.eps");
  EXPECT_EQ(import_figure(project.path(), " part/art ", "a.eps", ""), "part/art/a.eps");
}

TEST(Imports, SayWhyTheyAreRefused) {
  const TempFolder project{{"file", ""}};
  // Both import functions have the same signature, so one pointer type holds either.
  const struct {
    decltype(&import_file) store;
    const char* folder;
    std::string name;
    const char* message;
  } cases[] = {
      {import_file, "", "....", "The name is empty."},
      {import_file, "", "a/..", "The name is empty."},
      {import_file, "", "a:b", "\"a:b\" contains a character that isn't allowed in file names."},
      {import_file, "../x", "a.txt", "../x: the path points outside the project"},
      {import_file, "file/x", "a.txt", "file/x: Not a directory (os error 20)"},
      {import_figure, "../x", "scan.tiff", "scan.tiff isn't an image LaTeX can include."},
  };
  // In the last row both folder and name are wrong; the name is reported, as it is checked first.
  for (const auto& [store, folder, name, message] : cases) {
    EXPECT_EQ(failure_of([&] { store(project.path(), folder, name, "bytes"); }), message);
  }
  EXPECT_THAT(project.files(), testing::ElementsAre("file"));
}

}  // namespace
}  // namespace orvu

/*
 * Checks the shared file work of the templates against real folders on disk. Each case builds a
 * temporary folder, runs one operation on it and compares the paths, bytes or failure text that
 * come back. `walked` turns the walk's result into plain strings, so the expectations pin the
 * order as well as the selection.
 */
#include "templates/template_files.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;

std::vector<std::string> walked(const Path& root, const FolderSkip& skip) {
  std::vector<std::string> paths;
  for (const FolderFile& file : collect_folder_files(root, skip)) {
    paths.push_back(path_to_slash_string(file.path));
  }
  return paths;
}

TEST(TemplateFiles, WalkRegularFilesEightFoldersDeep) {
  // "a/1/2/3/4/5/6/7" is eight folders deep and its file is found; the folder "8" below it is the
  // ninth and is not entered. By bytes "B" comes before "_", and "_" before "a", while "a" comes
  // before "a.tex".
  const TempFolder folder{{"B.tex", ""},
                          {"a/1/2/3/4/5/6/7/deep.tex", ""},
                          {"a/1/2/3/4/5/6/7/8/deeper.tex", ""},
                          {".github/x.yml", ""},
                          {".git/config", ""},
                          {"_minted-main/x", ""},
                          {"a.tex", ""}};
  // The link leads to a folder with a file in it, so following it would show up as an extra path.
  folder.link("inside", folder / "a");
  mkfifo((folder / "pipe").c_str(), 0600);
  EXPECT_THAT(walked(folder.path(), skip_project_folder),
              ElementsAre(".github/x.yml", "B.tex", "a/1/2/3/4/5/6/7/deep.tex", "a.tex"));
  EXPECT_THAT(walked(folder.path(), skip_kit_folder),
              ElementsAre("B.tex", "_minted-main/x", "a/1/2/3/4/5/6/7/deep.tex", "a.tex"));
}

TEST(TemplateFiles, StopAfterTenThousandFiles) {
  const TempFolder folder;
  for (int file = 0; file < 10'001; ++file) folder.write(fmt::format("s/{:05}", file));
  EXPECT_EQ(walked(folder.path(), skip_no_folder).size(), 10'001);
  folder.write("t");
  EXPECT_EQ(failure_of([&] { walked(folder.path(), skip_no_folder); }),
            fmt::format("{} holds more than 10000 files. Pick a smaller folder.", folder.path()));
}

TEST(TemplateFiles, TellBuildOutputsBySuffixAndTopLevelPdfs) {
  const std::vector<std::string> stems{"main", "Notes"};
  // Suffixes match in any case, and a name that is nothing but a suffix counts too.
  for (const char* made : {"main.aux", "Notes.LOG", "x.synctex(busy)", ".DS_Store", ".ds_store",
                           "sub/.toc", "main.pdf", "main.PDF", "Notes.pdf"}) {
    EXPECT_TRUE(is_build_artifact(made, stems)) << made;
  }
  // The stem of a PDF must match exactly: "main.PDF" belongs to "main", but "Main.pdf" doesn't.
  for (const char* kept : {"figures/main.pdf", "logo.pdf", "main.tex.bak", "Main.pdf"}) {
    EXPECT_FALSE(is_build_artifact(kept, stems)) << kept;
  }
}

TEST(TemplateFiles, ReadFiveMegabytesAndCopyWritably) {
  const TempFolder folder;
  folder.write("fits.tex", std::string(5 * 1024 * 1024, 'a'));
  folder.write("bad.tex", "caf\xE9");
  folder.write("big.tex", std::string(5 * 1024 * 1024 + 1, 'a'));
  EXPECT_EQ(read_text_limited(folder / "fits.tex").size(), 5 * 1024 * 1024);
  EXPECT_EQ(read_text_limited(folder / "bad.tex"), "caf\uFFFD");
  EXPECT_EQ(failure_of([&] { read_text_limited(folder / "big.tex"); }),
            "big.tex is larger than 5 MB. Pick a smaller file.");

  // A read-only source shows that the copy doesn't take over its mode. The copy also keeps the raw
  // byte E9, which `read_text_limited` replaces.
  chmod((folder / "bad.tex").c_str(), 0444);
  copy_file_into(folder / "bad.tex", folder / "copy/into/bad.tex");
  EXPECT_EQ(folder.read("copy/into/bad.tex"), "caf\xE9");
  struct stat copied {};
  ASSERT_EQ(stat((folder / "copy/into/bad.tex").c_str(), &copied), 0);
  EXPECT_TRUE(copied.st_mode & S_IWUSR);
}

}  // namespace
}  // namespace orvu

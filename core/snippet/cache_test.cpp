/*
 * Checks the picture cache against real temporary folders: which files pruning spares, and which
 * entries on disk count as a miss.
 */
#include "snippet/cache.h"

#include <gmock/gmock.h>

#include "platform/files.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;

// A higher age is an older file: age 0 is dated 1000 hours after the clock's epoch, age 100 only
// 900.
void write_aged(const TempFolder& folder, const std::string& name, int age) {
  set_modified_time(folder.write(name), SystemTime() + std::chrono::hours(1000 - age));
}

TEST(PictureCache, KeepsTheNewestFilesOnly) {
  const TempFolder formats;
  for (int age = 0; age < 7; ++age) write_aged(formats, fmt::format("{}.fmt", age), age);
  // This file and the next are older than all the numbered ones, so they survive only because
  // neither counts as a match.
  write_aged(formats, ".fmt", 100);
  write_aged(formats, "x.FMT", 100);
  keep_newest_files(formats.path(), ".fmt", 6);
  EXPECT_THAT(formats.files(),
              ElementsAre(".fmt", "0.fmt", "1.fmt", "2.fmt", "3.fmt", "4.fmt", "5.fmt", "x.FMT"));

  // An empty suffix matches every name, so just the oldest of the 401 goes.
  const TempFolder cache;
  for (int age = 0; age < 401; ++age) write_aged(cache, fmt::format("{:03}.json", age), age);
  keep_newest_files(cache.path(), "", 400);
  EXPECT_EQ(cache.files().size(), 400);
  EXPECT_FALSE(cache.has("400.json"));
}

TEST(PictureCache, ADamagedEntryOrAMissingPdfIsAMiss) {
  const TempFolder project;
  const Path folder = snippets_folder(project.path()) / "cache";
  const SnippetResult drawn{.status = SnippetStatus::Rendered, .marks = {"o:0,0"}};
  write_cache_entry(project.path(), "k", drawn, "%PDF-1.5");
  const auto kept = read_cache_entry(project.path(), "k");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->pdf, "snippets/cache/k.pdf");
  EXPECT_TRUE(kept->cached);
  EXPECT_THAT(kept->marks, ElementsAre("o:0,0"));

  remove_file(folder / "k.pdf");
  EXPECT_FALSE(read_cache_entry(project.path(), "k"));
  // In turn: an object that is never closed, one without marks, and one that gives its marks
  // twice.
  for (const char* damaged : {R"({"svg":"<svg/>","pdf":false)", R"({"svg":"<svg/>","pdf":false})",
                              R"({"pdf":false,"marks":[],"marks":[]})"}) {
    write_scratch_file(folder / "k.json", damaged);
    EXPECT_FALSE(read_cache_entry(project.path(), "k")) << damaged;
  }
  // A missing SVG and an unknown field do no harm.
  write_scratch_file(folder / "k.json", R"({"marks":["a"],"other":1,"pdf":false})");
  EXPECT_THAT(read_cache_entry(project.path(), "k")->marks, ElementsAre("a"));
}

}  // namespace
}  // namespace orvu

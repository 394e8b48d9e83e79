/*
 * Checks the reading of Git's unified output on a fixed string, then the diffs made from temporary
 * repositories. Each test with a repository changes its work tree or settings, asks diff_change or
 * diff_commit_file for a FileDiff and checks its fields. Calls that have to be refused run inside
 * failure_kind, whose answer is compared with "failed".
 */
#include "git/diff.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "testing/repository.h"

namespace orvu::git {
namespace {

// One JSON string covers all fields at once, and an absent optional shows as null.
std::string dump(const FileDiff& diff) {
  return dump_json(encode_json(diff));
}

TEST(Diff, ReadsGitsSectionsWithTheirNumbers) {
  // Four sections in four shapes: a deletion, a rename without hunks, a path quoted with octal
  // escapes, and a binary file. "--- two" looks like a file header, but the hunk "-1,2" still
  // expects a second old line, so it is the removed line "-- two".
  const auto entries = parse_unified_diff(
      "diff --git a/gone.tex b/gone.tex\n"
      "deleted file mode 100644\n"
      "--- a/gone.tex\n"
      "+++ /dev/null\n"
      "@@ -1,2 +0,0 @@\n"
      "-one\r\n"
      "--- two\n"
      "\\ No newline at end of file\n"
      "diff --git a/old.tex b/new.tex\n"
      "similarity index 100%\n"
      "rename from old.tex\n"
      "rename to new.tex\n"
      "diff --git \"a/caf\\303\\251.tex\" \"b/caf\\303\\251.tex\"\n"
      "--- \"a/caf\\303\\251.tex\"\n"
      "+++ \"b/caf\\303\\251.tex\"\t\n"
      "@@ -5 +5,2 @@ \\section{Intro}\n"
      " same\n"
      "+added\n"
      "diff --git a/a.png b/a.png\n"
      "Binary files a/a.png and b/a.png differ\n");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(dump(entries[0]),
            R"({"path":"gone.tex","oldPath":null,"binary":false,"truncated":false,"hunks":[)"
            R"({"oldStart":1,"oldLines":2,"newStart":0,"newLines":0,"lines":[)"
            R"({"kind":"removed","text":"one","old":1,"new":null},)"
            R"({"kind":"removed","text":"-- two","old":2,"new":null}]}]})");
  EXPECT_EQ(entries[1].path, "new.tex");
  EXPECT_EQ(entries[1].old_path, "old.tex");
  EXPECT_EQ(entries[2].path, "café.tex");
  // Both headers name the same file, so no old path is given.
  EXPECT_EQ(entries[2].old_path, std::nullopt);
  const DiffHunk& hunk = entries[2].hunks.at(0);
  // A range without a count means one line: "-5 +5,2" gives 5,1 and 5,2.
  EXPECT_EQ(std::tuple(hunk.old_start, hunk.old_lines, hunk.new_start, hunk.new_lines),
            std::tuple(5u, 1u, 5u, 2u));
  // The context line is number 5 on both sides, so the added line after it is 6 on the new side.
  EXPECT_EQ(hunk.lines.at(1).new_number, 6u);
  EXPECT_TRUE(entries[3].binary);
  // A start that isn't a number gives 0, and an empty count gives 1.
  EXPECT_EQ(parse_hunk_range("x,"), std::pair(0u, 1u));
}

TEST(Diff, ShowsANewFileWholeAndALinkAsItsTarget) {
  const TestRepository work({{"main.tex", "one\n"}});
  // The last line break ends line "c" and doesn't begin a fourth line.
  work.write("new.tex", "a\r\nb\r\nc\r\n");
  const FileDiff added = diff_change(work.repo(), {"new.tex", std::nullopt, ChangeKind::Untracked});
  ASSERT_EQ(added.hunks.size(), 1u);
  EXPECT_EQ(added.hunks[0].new_lines, 3u);
  EXPECT_EQ(added.hunks[0].lines[2].text, "c");

  std::string lines;
  // Counting from 0 through 20,000 writes 20,001 lines, one more than most_diff_lines, so exactly
  // one has to be left out.
  for (int line = 0; line <= 20'000; ++line) lines += "x\n";
  work.write("long.tex", lines);
  const FileDiff long_one =
      diff_change(work.repo(), {"long.tex", std::nullopt, ChangeKind::Untracked});
  EXPECT_TRUE(long_one.truncated);
  EXPECT_EQ(long_one.hunks[0].lines.size(), 20'000u);

  // The zero byte is the last of 8,000, so a check of fewer leading bytes would take the file for
  // text.
  work.write("zero.bin", std::string(7999, 'a') + '\0');
  EXPECT_TRUE(diff_change(work.repo(), {"zero.bin", std::nullopt, ChangeKind::Untracked}).binary);

  // A link's content is the path that it holds, as Git stores it; the file it points to isn't
  // shown.
  std::filesystem::create_symlink("/etc/passwd", work.path() / "link");
  const FileDiff link = diff_change(work.repo(), {"link", std::nullopt, ChangeKind::Untracked});
  EXPECT_EQ(link.hunks.at(0).lines.at(0).text, "/etc/passwd");
  for (const char* path : {"../outside.tex", "/etc/passwd", ".git/config"}) {
    EXPECT_EQ(failure_kind([&] {
                diff_change(work.repo(), {path, std::nullopt, ChangeKind::Untracked});
              }),
              "failed")
        << path;
  }
}

TEST(Diff, ComparesWithTheLastCommitDespiteOtherPrefixesInTheSettings) {
  const TestRepository work({{"main.tex", "one\ntwo\n"}});
  // With this setting Git leaves "a/" and "b/" out of its headers, yet the path has to come out
  // whole.
  work.git({"config", "diff.noprefix", "true"});
  work.write("main.tex", "one\n2\n");
  const FileDiff diff = diff_change(work.repo(), {"main.tex", std::nullopt, ChangeKind::Modified});
  EXPECT_EQ(diff.path, "main.tex");
  ASSERT_EQ(diff.hunks.size(), 1u);
  EXPECT_EQ(diff.hunks[0].lines.back().text, "2");
}

TEST(Diff, AChangedImageInACommitIsBinaryUnderItsPath) {
  // The length is given because a view made from the bare literal would end at the zero byte.
  const TestRepository work({{"a.png", std::string_view("PNG\0a", 5)}});
  const std::string id = work.commit({{"a.png", std::string_view("PNG\0b", 5)}});
  const FileDiff diff = diff_commit_file(work.repo(), id, "a.png", std::nullopt);
  EXPECT_EQ(diff.path, "a.png");
  EXPECT_TRUE(diff.binary);
  // As an option, this text would make Git write its output to a file "x"; it has to be refused as
  // a revision, and no such file may appear.
  EXPECT_EQ(
      failure_kind([&] { diff_commit_file(work.repo(), "--output=x", "a.png", std::nullopt); }),
      "failed");
  EXPECT_FALSE(std::filesystem::exists(work.path() / "x"));
}

TEST(Diff, ShowsTheTextItselfAndRunsNoProgramThatTheRepositoryNames) {
  const TestRepository work(
      {{"main.tex", "one\ntwo\n"}, {".gitattributes", "*.tex diff=own filter=own\n"}});
  // Committed before the programs are configured, so a run can only come from the two diffs below.
  const std::string id = work.commit({{"main.tex", "one\n2\n"}});
  const TempFolder tools;
  const Path mark = tools.write_script("mark", R"(touch "${0%/*}/ran"; echo converted)");
  for (const char* key : {"diff.own.textconv", "filter.own.clean", "core.fsmonitor"}) {
    work.git({"config", key, mark.string()});
  }
  work.write("main.tex", "one\n3\n");

  const FileDiff change =
      diff_change(work.repo(), {"main.tex", std::nullopt, ChangeKind::Modified});
  // This compares the commit with its parent, so its last line is "2" and not the "3" of the work
  // tree.
  const FileDiff committed = diff_commit_file(work.repo(), id, "main.tex", std::nullopt);
  ASSERT_EQ(change.hunks.size(), 1u);
  EXPECT_EQ(change.hunks[0].lines.back().text, "3");
  ASSERT_EQ(committed.hunks.size(), 1u);
  EXPECT_EQ(committed.hunks[0].lines.back().text, "2");
  EXPECT_FALSE(tools.has("ran"));
}

}  // namespace
}  // namespace orvu::git

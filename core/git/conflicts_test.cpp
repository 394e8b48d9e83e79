/*
 * Checks the conflict functions on merges that Git has really left unfinished, plus one
 * handwritten index listing. Most tests start a merge, read the conflict through its JSON form,
 * and compare kinds and texts. The settling tests then look at the work tree and the status again,
 * because a path may be settled only once and the whole merge must still be open to aborting.
 */
#include "git/conflicts.h"

#include <gmock/gmock.h>

#include "git/status.h"
#include "testing/repository.h"

namespace orvu::git {
namespace {

// Going through JSON also covers the encoded field names and turns a missing version into null.
Json conflict_of(const TestRepository& work, const std::string& path) {
  return encode_json(read_conflict(work.repo(), path));
}

TEST(Conflicts, ReadsTheStagesOfGitsListing) {
  // The length of 20 takes in the written NUL and the literal's own terminator. This leaves an
  // empty record between the entries, which is skipped for want of a tab. The last record has an
  // unreadable stage and no NUL at its end.
  const std::string listing = std::string("100644 aaa 1\ta.tex\0", 20) +
                              std::string("100644 bbb 2\ta.tex\0", 20) +
                              std::string("100644 ccc 3\ta.tex\0", 20) + "100644 ddd x\ta.tex";
  const ConflictStages stages = parse_unmerged_stages(listing);
  EXPECT_EQ(stages.base, "aaa");
  EXPECT_EQ(stages.ours, "bbb");
  EXPECT_EQ(stages.theirs, "ccc");
  EXPECT_FALSE(parse_unmerged_stages("100644 eee 4\ta.tex").any());
}

TEST(Conflicts, GivesTheThreeVersionsTheFileAndTheIncomingCommit) {
  const TestRepository work({{"a.tex", "one\ntwo\n"}});
  work.start_merge({{"a.tex", "one\nours\n"}}, {{"a.tex", "one\ntheirs\n"}});
  const Json conflict = conflict_of(work, "a.tex");
  EXPECT_EQ(conflict["kind"], "text");
  EXPECT_EQ(conflict["base"], "one\ntwo\n");
  EXPECT_EQ(conflict["ours"], "one\nours\n");
  EXPECT_EQ(conflict["theirs"], "one\ntheirs\n");
  EXPECT_THAT(conflict["working"].get<std::string>(), testing::HasSubstr("<<<<<<< "));
  EXPECT_EQ(conflict["incoming"]["author"], "Ada Lovelace");
  EXPECT_EQ(conflict["incoming"]["summary"], "Their edit");
  // A time in seconds would be about a thousand times smaller, so this also checks the unit.
  EXPECT_GT(conflict["incoming"]["time"].get<uint64_t>(), 1'600'000'000'000u);
}

TEST(Conflicts, TellsOfASignedIncomingCommitWithoutTheSignatureProgramThatTheRepositoryNames) {
  const TestRepository work({{"a.tex", "one\ntwo\n"}});
  work.start_merge({{"a.tex", "one\nours\n"}}, {{"a.tex", "one\ntheirs\n"}});
  // The merge now points to a signed copy of the incoming commit, so Git would have a signature to
  // check.
  work.write(".git/MERGE_HEAD", work.signed_copy("MERGE_HEAD") + "\n");
  const TempFolder tools;
  // The script leaves a file named "ran" in its own folder, which shows afterwards whether it was
  // started.
  const Path mark = tools.write_script("mark", R"(touch "${0%/*}/ran"; echo "Good signature")");
  work.git({"config", "log.showSignature", "true"});
  work.git({"config", "gpg.program", mark.string()});

  EXPECT_EQ(conflict_of(work, "a.tex")["incoming"]["summary"], "Their edit");
  EXPECT_FALSE(tools.has("ran"));
}

// The explicit length of 6 keeps the NUL and the byte behind it, where a plain literal would end
// at the NUL.
TEST(Conflicts, ABinaryFileGivesNoTexts) {
  const TestRepository work({{"a.png", std::string_view("\x89PNG\0a", 6)}, {"b.tex", "base"}});
  work.start_merge({{"a.png", std::string_view("\x89PNG\0b", 6)}, {"b.tex", "ours"}},
                   {{"a.png", std::string_view("\x89PNG\0c", 6)}});
  const Json binary = conflict_of(work, "a.png");
  EXPECT_EQ(binary["kind"], "binary");
  EXPECT_EQ(binary["ours"], nullptr);
  EXPECT_EQ(binary["working"], nullptr);
}

TEST(Conflicts, KeepingASideOrMarkingSettlesThePathOnce) {
  const TestRepository work({{"a.tex", "base"}, {"b.tex", "base"}});
  work.start_merge({{"a.tex", "ours"}, {"b.tex", "ours"}},
                   {{"a.tex", "theirs"}, {"b.tex", "theirs"}});
  resolve_side(work.repo(), "a.tex", ConflictSide::Theirs);
  EXPECT_EQ(work.read("a.tex"), "theirs");
  // Deleting is refused as well: the path has no stages left, and the file now holds settled work
  // that must survive.
  for (const auto side : {ConflictSide::Ours, ConflictSide::Theirs, ConflictSide::Delete}) {
    EXPECT_EQ(failure_kind([&] { resolve_side(work.repo(), "a.tex", side); }), "failed");
  }
  EXPECT_EQ(work.read("a.tex"), "theirs");
  try {
    read_conflict(work.repo(), "a.tex");
    FAIL();
  } catch (const GitError& error) {
    EXPECT_STREQ(error.what(), "a.tex has no conflicts anymore.");
  }

  work.write("b.tex", "combined");
  mark_resolved(work.repo(), "b.tex");
  EXPECT_TRUE(require_git_status(work.repo()).conflicted_paths().empty());
  abort_merge(work.repo());
  // Aborting restores our version even though the path was already marked with other content.
  EXPECT_EQ(work.read("b.tex"), "ours");
  EXPECT_EQ(failure_kind([&] { abort_merge(work.repo()); }), "failed");
}

TEST(Conflicts, AFileThatBothSidesRenamedCanStillBeDeleted) {
  const TestRepository work({{"a.tex", "text\n"}});
  work.git({"switch", "--create", "theirs"});
  work.git({"mv", "a.tex", "theirs.tex"});
  work.commit({}, "Their rename");
  work.git({"switch", "main"});
  work.git({"mv", "a.tex", "ours.tex"});
  work.commit({}, "Our rename");
  // The merge stops with a conflict, which is the state wanted here, so its result isn't looked
  // at. The index then holds a.tex with only a base, and each new name as an entry of its own.
  run_git(work.repo(), {"merge", "--no-commit", "theirs"});

  const Json conflict = conflict_of(work, "a.tex");
  EXPECT_EQ(conflict["kind"], "deletedByUs");
  EXPECT_EQ(conflict["ours"], nullptr);
  EXPECT_EQ(conflict["theirs"], nullptr);
  resolve_side(work.repo(), "a.tex", ConflictSide::Delete);
  const auto conflicted = require_git_status(work.repo()).conflicted_paths();
  EXPECT_THAT(conflicted, testing::Not(testing::Contains("a.tex")));
}

}  // namespace
}  // namespace orvu::git

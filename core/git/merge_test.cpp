/*
 * Merges branches in real repositories and compares the results as JSON, which checks the encoded
 * names along with the outcome.
 */
#include "git/merge.h"

#include <gmock/gmock.h>

#include "testing/repository.h"

namespace orvu::git {
namespace {

std::string merge(const TestRepository& work, const std::string& name) {
  return dump_json(encode_json(merge_branch(work.repo(), name)));
}

TEST(Merge, MergesOnceAndThenIsUpToDate) {
  const TestRepository work({{"a.tex", "base"}});
  work.start_merge({{"b.tex", "ours"}}, {{"a.tex", "theirs"}});
  // Ends the merge but leaves both branches in place, ready for the calls under test.
  work.git({"merge", "--abort"});

  // An uncommitted edit to a file that the merge would change makes Git refuse, and the edit must
  // survive.
  work.write("a.tex", "edited");
  EXPECT_EQ(failure_kind([&] { merge(work, "theirs"); }), "wouldOverwrite");
  EXPECT_EQ(work.read("a.tex"), "edited");

  work.write("a.tex", "base");
  EXPECT_EQ(merge(work, "theirs"), R"({"kind":"merged"})");
  EXPECT_EQ(work.read("a.tex"), "theirs");
  EXPECT_EQ(merge(work, "theirs"), R"({"kind":"upToDate"})");
}

TEST(Merge, ListsOnlyTheConflictedFilesAndSurvivesASecondAttempt) {
  const TestRepository work({{"a.tex", "base"}});
  work.start_merge({{"a.tex", "ours"}}, {{"a.tex", "theirs"}, {"clean.tex", "new"}});
  work.git({"merge", "--abort"});

  constexpr auto conflicts = R"({"kind":"conflicts","files":["a.tex"]})";
  EXPECT_EQ(merge(work, "theirs"), conflicts);
  // Taken as an option, this name would end the merge under way; the next line shows that it goes
  // on.
  EXPECT_EQ(failure_kind([&] { merge(work, "--abort"); }), "invalidBranch");
  // Git refuses a second merge meanwhile, but the status still lists a.tex, so the answer is the
  // same.
  EXPECT_EQ(merge(work, "theirs"), conflicts);
  EXPECT_EQ(failure_kind([&] { merge_branch(GitFolder().repo(), "main"); }), "notRepository");
}

}  // namespace
}  // namespace orvu::git

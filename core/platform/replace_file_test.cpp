/*
 * Checks that replacing files is all or nothing: a target ends up with the whole new text or keeps
 * its old one, whether the write fails, meets other writers or is killed midway. Contents are
 * mostly one letter repeated, so a mix of two writes or a cut file shows up by comparing with the
 * first letter. Folder listings reveal temporaries that stayed behind. Limits that would harm the
 * test process itself are set in a child, which reports through its exit code.
 */
#include "platform/replace_file.h"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <random>
#include <thread>

#include "testing/checks.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

/// Saves in a child process that `restrict` has limited, and expects the failure `reason`.
void expect_failed_save(const Path& target, void (*restrict)(), const std::string& reason) {
  // EXPECT_EXIT runs this in a child process, so a lowered limit or a changed user doesn't touch
  // the tests that follow. The exit code is 0 only if the message matched exactly.
  const auto save = [&] {
    restrict();
    const auto failure =
        failure_of([&] { replace_file(target, std::string(9000, 'x'), ".saving"); });
    _exit(failure == fmt::format("{}: {}", target, reason) ? 0 : 1);
  };
  EXPECT_EXIT(save(), testing::ExitedWithCode(0), "");
}

TEST(ReplaceFile, KeepsTheMode) {
  const TempFolder folder;
  const Path script = folder.write_script("build.sh", "old");
  // The new text arrives in another file that takes the old one's place, so the executable bit has
  // to be carried over.
  replace_file(script, "new", ".saving");
  EXPECT_EQ(folder.read("build.sh"), "new");
  EXPECT_TRUE(is_executable_file(script));
}

TEST(ReplaceFile, WritesThroughNoLink) {
  const TempFolder folder{{"precious", "keep"}};
  // Both the temporary's name and the target are links to "precious". Writing through either of
  // them would change it.
  folder.link("project/.a.tex.saving", folder / "precious");
  replace_file(folder.link("project/a.tex", folder / "precious"), "new", ".saving");
  EXPECT_EQ(folder.read("precious"), "keep");
  EXPECT_EQ(folder.read("project/a.tex"), "new");
  EXPECT_THAT(folder.files("project"), ElementsAre("a.tex"));
}

TEST(ReplaceFile, WritesOfOneTargetTakeTurns) {
  const TempFolder folder;
  const size_t size = 200'000;
  std::vector<std::jthread> writers;
  for (const char letter : {'a', 'b', 'c', 'd'}) {
    writers.emplace_back([&, letter] {
      for (int i = 0; i < 5; ++i) {
        replace_file(folder / "a.tex", std::string(size, letter), ".saving");
        const std::string seen = folder.read("a.tex");
        // A reader between two writes must find 200,000 equal letters. Which writer's letter it is
        // doesn't matter.
        EXPECT_TRUE(seen == std::string(size, seen[0]));
      }
    });
  }
}

// Three cases meet here: an old-looking temporary still being written, a fresh leftover, and an
// old leftover. Only the last may go.
TEST(ReplaceFile, ALeftTemporaryGoesOnlyWhenNoWriterOfThisProcessHoldsIt) {
  const TempFolder folder;
  const Path target = folder / "a.tex";
  const auto long_ago = [&] {
    set_modified_time(folder / ".a.tex.saving", std::chrono::system_clock::now() - 1h);
  };
  // However old its file looks, a write under way keeps its temporary.
  replace_file_with(target, ".saving", [&](OutputFile& file) {
    file.write("new");
    // An hour is well past the ten minutes of `idle`, so age alone would let the temporary be
    // removed.
    long_ago();
    remove_left_temporary(target, ".saving", 10min);
  });
  EXPECT_EQ(folder.read("a.tex"), "new");

  folder.write(".a.tex.saving", "cut short");
  remove_left_temporary(target, ".saving", 10min);
  // It was written a moment ago, so another process might still be at it.
  EXPECT_TRUE(folder.has(".a.tex.saving"));
  long_ago();
  remove_left_temporary(target, ".saving", 10min);
  EXPECT_THAT(folder.files(), ElementsAre("a.tex"));
}

TEST(ReplaceFileDeathTest, RunningOutOfRoomLeavesTheOldTextAndNoTemporary) {
  const TempFolder folder{{"a.tex", "old"}};
  const auto limit_file_size = [] {
    // By default SIGXFSZ kills the process. Ignored, it lets the write past 4096 of the 9000 bytes
    // fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  expect_failed_save(folder / "a.tex", limit_file_size, "File too large (os error 27)");
  EXPECT_EQ(folder.read("a.tex"), "old");
  EXPECT_THAT(folder.files(), ElementsAre("a.tex"));
}

TEST(ReplaceFileDeathTest, RefusesAReadOnlyFile) {
  const TempFolder folder{{"a.tex", "old"}};
  // Any user may now create and rename files in the folder, so that alone wouldn't stop the save.
  // The refusal has to come from the mode of the file.
  chmod(folder.path().c_str(), 0777);
  chmod((folder / "a.tex").c_str(), 0444);
  // Root may write to a read-only file. For an ordinary user the call fails, which is fine because
  // the mode already applies.
  const auto give_up_root = [] { std::ignore = setuid(65534); };
  expect_failed_save(folder / "a.tex", give_up_root, "Permission denied (os error 13)");
  EXPECT_EQ(folder.read("a.tex"), "old");
}

std::vector<std::exception_ptr> replace_all(std::span<const Replacement> files) {
  // One slot for each file, all null, which marks them as not yet failed.
  std::vector<std::exception_ptr> failures(files.size());
  replace_files(files, ".saving", failures);
  return failures;
}

TEST(ReplaceFiles, ReplacesEachInTurnAndAnswersWhatFailedInItsPlace) {
  const TempFolder folder{{"a.md", "old a"}, {"b.md", "old b"}};
  const Path script = folder.write_script("c.sh", "old c");
  // "a.md" comes twice, so the later bytes must win. The second file has no folder to go to, and
  // its failure must not hold up those after it.
  const std::vector<Replacement> files = {{folder / "a.md", "new a"},
                                          {folder / "missing/b.md", "lost"},
                                          {script, "new c"},
                                          {folder / "a.md", "newer a"},
                                          {folder / "d.md", "new d"}};
  const auto failures = replace_all(files);

  ASSERT_EQ(failures.size(), files.size());
  EXPECT_THAT(failure_of([&] { std::rethrow_exception(failures[1]); }),
              testing::StartsWith(fmt::format("{}:", folder / "missing/b.md")));
  EXPECT_FALSE(failures[0] || failures[2] || failures[3] || failures[4]);
  EXPECT_EQ(folder.read("a.md"), "newer a");
  EXPECT_EQ(folder.read("b.md"), "old b");
  EXPECT_EQ(folder.read("c.sh"), "new c");
  EXPECT_TRUE(is_executable_file(script));
  EXPECT_EQ(folder.read("d.md"), "new d");
  EXPECT_THAT(folder.files(), ElementsAre("a.md", "b.md", "c.sh", "d.md"));
}

TEST(ReplaceFiles, LeavesATargetThatChangedSinceItWasReadAndOnesThatFailedBefore) {
  const TempFolder folder{{"a.md", "old a"}, {"b.md", "old b"}, {"c.md", "old c"}};
  // The first two remember the file as it is now, before the edits below. The third expects
  // nothing in particular, so only its earlier failure can hold it back.
  std::vector<Replacement> files = {{folder / "a.md", "new a", file_info(folder / "a.md")},
                                    {folder / "b.md", "new b", file_info(folder / "b.md")},
                                    {folder / "c.md", "new c"}};
  // Written again in place, then replaced by an editor as a new file of the same size.
  std::ofstream(folder / "a.md", std::ios::app) << " edited";
  // "edi b" is as long as "old b", so a comparison of sizes alone would miss the change.
  folder.write("b.md", "edi b");
  std::vector<std::exception_ptr> failures(files.size());
  failures[2] = std::make_exception_ptr(Error("earlier"));
  replace_files(files, ".saving", failures);

  for (const size_t index : {0, 1}) {
    EXPECT_THAT(failure_of([&] { std::rethrow_exception(failures[index]); }),
                testing::HasSubstr("changed while it was being saved"));
  }
  EXPECT_EQ(folder.read("a.md"), "old a edited");
  EXPECT_EQ(folder.read("b.md"), "edi b");
  EXPECT_EQ(folder.read("c.md"), "old c");
  EXPECT_THAT(folder.files(), ElementsAre("a.md", "b.md", "c.md"));

  // With fresh file information and the failures cleared, the same batch goes through. This shows
  // that the refusal came from those two and not from the files.
  for (Replacement& file : files) file.expected = file_info(file.target);
  failures = {nullptr, nullptr, nullptr};
  replace_files(files, ".saving", failures);
  EXPECT_FALSE(failures[0] || failures[1] || failures[2]);
  EXPECT_EQ(folder.read("a.md"), "new a");
  EXPECT_EQ(folder.read("b.md"), "new b");
}

TEST(ReplaceFiles, BatchesOfTheSameFilesInOtherOrdersTakeTurns) {
  const TempFolder folder;
  const std::vector<Path> targets = {folder / "a.md", folder / "b.md", folder / "c.md"};
  std::vector<std::jthread> writers;
  for (const bool reversed : {false, true}) {
    writers.emplace_back([&, reversed] {
      const std::string bytes(20'000, reversed ? 'r' : 'f');
      std::vector<Replacement> files;
      for (const Path& target : targets) files.push_back({target, bytes});
      // If each batch locked its targets in the order of its list, one could hold a.md and wait
      // for c.md while the other did the reverse. The test would then hang.
      if (reversed) std::ranges::reverse(files);
      for (int round = 0; round < 40; ++round) replace_all(files);
    });
  }
  // Clearing joins both threads, so the files are read after the last write.
  writers.clear();
  for (const Path& target : targets) {
    const std::string seen = read_file(target);
    EXPECT_TRUE(seen == std::string(20'000, seen[0])) << target;
  }
}

TEST(ReplaceFiles, KilledAtRandomMomentsLeavesEveryFileOldOrNew) {
  const TempFolder folder;
  constexpr size_t size = 50'000;
  std::vector<Path> targets;
  for (int n = 0; n < 40; ++n) targets.push_back(folder.write(fmt::format("{:02}.md", n), "x"));
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 12; ++round) {
    // The child loops without end and never gets back into the test; the kill is its only way out.
    // Temporaries left by one round are still there in the next, which has to cope with them.
    const pid_t child = fork();
    if (child == 0) {
      for (char letter = 'a';; letter = letter == 'z' ? 'a' : char(letter + 1)) {
        const std::string bytes(size, letter);
        std::vector<Replacement> files;
        for (const Path& target : targets) files.push_back({target, bytes});
        replace_all(files);
      }
    }
    // Waits from 1 to 60 ms, so that the kill lands at different points of a batch.
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 60));
    kill(child, SIGKILL);
    // Once the child is reaped, nothing can write any more while the files are checked.
    waitpid(child, nullptr, 0);
    for (const Path& target : targets) {
      const std::string seen = read_file(target);
      // A file may still hold the first "x" or 50,000 equal letters from some round. Files may
      // differ in their letter, since a batch as a whole can be cut short, but none may be
      // partial.
      EXPECT_TRUE(seen == "x" || seen == std::string(size, seen[0])) << target;
    }
  }
}

TEST(ReadFile, RefusesAPipeInsteadOfWaiting) {
  const TempFolder folder;
  // Opening a pipe for reading normally waits for a writer. None ever comes here, so a plain open
  // would hang the test.
  mkfifo((folder / "pipe.tex").c_str(), 0600);
  EXPECT_THAT(failure_of([&] { read_file(folder / "pipe.tex"); }),
              testing::EndsWith("not a regular file"));
}

}  // namespace
}  // namespace orvu

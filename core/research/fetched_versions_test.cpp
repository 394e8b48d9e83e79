/*
 * Checks that a kept version and the current one can be exchanged back and forth, also after a
 * failure or a crash. The fixture keeps `first` under a token and leaves `second` in place, and
 * the tests compare the whole research folder by names and bytes. Both versions share the page's
 * name but differ in the preview's extension, so an exchange has to replace one file and take
 * another away.
 */
#include "research/fetched_versions.h"

#include "platform/folders.h"
#include "research/file_moves.h"
#include "research/testing/space_test.h"

namespace orvu {
namespace {

using Contents = std::map<std::string, std::string>;

/// A card that was fetched twice, with the first version kept under `token`.
class FetchedVersions : public SpaceTest {
 protected:
  FetchedVersions() {
    write(first);
    // Stands between the two writes because it moves the first version out; otherwise the old png
    // would remain beside the new jpg.
    token = keep_earlier_version(space, "a.md", "a_1");
    write(second);
  }

  void write(const Contents& version) {
    for (const auto& [file, bytes] : version) project.write("research/" + file, bytes);
  }

  Contents current() const {
    Contents contents;
    for (const std::string& file : list_files_recursive(space.research_dir())) {
      contents[file] = project.read("research/" + file);
    }
    return contents;
  }

  // Reads `token` at the time of the call, so a test can put another one in its place first.
  std::optional<std::string> swap() { return swap_fetched_version(space, "a.md", "a_1", token); }

  const Contents first = {{"a.page.md", "old page"}, {"files/a_1-preview.png", "old preview"}};
  const Contents second = {{"a.page.md", "new page"}, {"files/a_1-preview.jpg", "new preview"}};
  const Path archive = project / ".orvu/research-replaced";
  std::string token;
};

TEST_F(FetchedVersions, OneTokenUndoesAndRedoes) {
  // No version may contain this file, so it must not turn up in the research folder after the
  // exchange.
  project.write(archive / token / "other.md");
  EXPECT_EQ(swap(), "a.page.md");
  EXPECT_EQ(current(), first);
  swap();
  EXPECT_EQ(current(), second);
  // The swap folder has taken the token's name, so no second folder is left.
  EXPECT_EQ(list_folder(archive).size(), 1);
}

TEST_F(FetchedVersions, AVersionMayBeEmpty) {
  // Card b has no files yet. The first exchange therefore only puts its page aside, and the second
  // brings it back.
  const std::string empty = keep_earlier_version(space, "b.md", "b");
  project.write("research/b.page.md");
  EXPECT_EQ(swap_fetched_version(space, "b.md", "b", empty), std::nullopt);
  EXPECT_EQ(swap_fetched_version(space, "b.md", "b", empty), "b.page.md");
}

TEST_F(FetchedVersions, RefusesTokensAndIdsThatAreNotTheCards) {
  // In turn: a token of another card, one with the right start that isn't a plain name, and a
  // well-formed one without a folder.
  const std::pair<const char*, const char*> cases[] = {
      {"b-1", "That earlier version can't be brought back."},
      {"a_1-1/../..", "That earlier version can't be brought back."},
      {"a_1-1", "The earlier version isn't there anymore."},
  };
  for (const auto& [wrong, reason] : cases) {
    token = wrong;
    EXPECT_EQ(failure_of([&] { swap(); }), reason);
  }
  EXPECT_EQ(failure_of([&] { keep_earlier_version(space, "a.md", "../a"); }),
            "../a isn't a card id.");
  EXPECT_EQ(current(), second);
}

TEST_F(FetchedVersions, AFailedExchangeLeavesBothVersionsWhole) {
  // A folder blocks the place of the old preview. The current files have already been set aside
  // when that move fails, so they must come back.
  const Path obstacle = project.folder("research/files/a_1-preview.png");
  EXPECT_THROW(swap(), FileError);
  EXPECT_EQ(current(), second);

  remove_folder_if_empty(obstacle);
  swap();
  EXPECT_EQ(current(), first);
}

TEST_F(FetchedVersions, AnExchangeCutShortByACrashLosesNeitherVersion) {
  // Rebuilds the state in the middle of an exchange: both current files are in the swap folder and
  // the old page is in place, while the old preview still lies under the token.
  for (const auto& [file, bytes] : second) {
    move_file(space.research_dir() / file, archive / (token + "-swap") / file);
  }
  move_file(archive / token / "a.page.md", project / "research/a.page.md");

  swap();
  EXPECT_EQ(current(), first);
  swap();
  EXPECT_EQ(current(), second);
}

}  // namespace
}  // namespace orvu

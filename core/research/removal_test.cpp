/*
 * Checks that a removal takes just the files that belong to a card, that pruning spares fresh
 * removals, and that a failure or a removal followed by `restore_card` leaves the research folder
 * as it was. The tests work on real files in a temporary project, and prepare broken layouts,
 * linked folders and old archive folders there. A last test covers `move_file` between two file
 * systems.
 */
#include "research/removal.h"

#include "platform/folders.h"
#include "research/file_moves.h"
#include "research/layout_file.h"
#include "research/restore.h"
#include "research/testing/space_test.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

class Removal : public SpaceTest {
 protected:
  std::vector<std::string> kept_files(const std::string& token) {
    return list_files_recursive(archive / token);
  }

  /// Fills `folder` with the folders "0" to "39", each an hour older than the one before.
  static void add_old_folders(const Path& folder) {
    for (int age = 0; age < 40; ++age) {
      const Path old = folder / std::to_string(age);
      create_folders(old);
      // The extra two hours make even folder "0" clearly older than what a test removes itself.
      set_modified_time(old, std::chrono::system_clock::now() - 2h - age * 1h);
    }
  }

  const Path archive = project / ".orvu/research-removed";
};

TEST_F(Removal, TakesThePageItsOwnAttachmentsAndItsPlace) {
  // The name ends in ".md" twice. The page's name replaces only the last one, while the token
  // drops both, hence "my-paper".
  write_card("My Paper.md.md", "a", "file: files/a-x.pdf\nimage: files/shared.png");
  for (const char* file : {"My Paper.md.page.md", "files/a-x.pdf", "files/shared.png"}) {
    project.write(Path("research") / file);
  }
  write_layout(space,
               {.cards = {{"a", {}}, {"b", {}}},
                .groups = {{.id = "alone", .cards = {"a"}}, {.id = "both", .cards = {"a", "b"}}}},
               {});

  std::vector<Path> told;
  const std::string token = remove_card(
      space, "My Paper.md.md", Pruning::Run,
      [&](const Path& target, std::string_view) { told.push_back(target); },
      [&](const Path& target) { told.push_back(target); });
  EXPECT_THAT(token, testing::MatchesRegex("my-paper-[0-9]+"));
  EXPECT_THAT(kept_files(token),
              ElementsAre("My Paper.md.md", "My Paper.md.page.md", "files/a-x.pdf"));
  const Path research = project / "research";
  // The removal notice comes for the files in the order in which they are listed, and the layout's
  // write is told last.
  EXPECT_THAT(told, ElementsAre(research / "My Paper.md.md", research / "My Paper.md.page.md",
                                research / "files/a-x.pdf", research / "layout.json"));
  EXPECT_EQ(read_layout(space),
            (Layout{.cards = {{"b", {}}}, .groups = {{.id = "both", .cards = {"b"}}}}));
  EXPECT_EQ(failure_of([&] { remove_card(space, "My Paper.md.md"); }),
            "research/My Paper.md.md doesn't exist anymore.");
}

TEST_F(Removal, CopesWithBrokenCardsAndLeavesABrokenLayoutAlone) {
  project.write("research/broken.md", "no card");
  project.write("research/layout.json", "<<<<<<<");
  // Both fields name one file, which must be moved once and not fail as missing the second time.
  write_card("a.md", "a", "file: files/a-x.png\nimage: files/a-x.png");
  project.write("research/files/a-x.png");

  EXPECT_THAT(kept_files(remove_card(space, "broken.md")), ElementsAre("broken.md"));
  EXPECT_THAT(kept_files(remove_card(space, "a.md")), ElementsAre("a.md", "files/a-x.png"));
  EXPECT_EQ(project.read("research/layout.json"), "<<<<<<<");
}

TEST_F(Removal, KeepsEveryCardOfALargeSelectionAndPrunesOnlyOldRemovals) {
  add_old_folders(archive);
  std::map<std::string, std::string> names_by_token;
  for (int number = 0; number < 40; ++number) {
    // The names agree as far as a token shows them.
    const std::string name = fmt::format("{}-{}.md", std::string(32, 'x'), number);
    write_card(name, "a");
    names_by_token[remove_card(space, name, number ? Pruning::Run : Pruning::Skip)] = name;
    if (number > 1) continue;
    // The first removal skips pruning, so the 40 old folders and the new one remain. The second
    // prunes down to 30: the two removals and the 28 youngest old folders, "0" to "27".
    EXPECT_EQ(list_folder(archive).size(), number ? 30 : 41);
    EXPECT_TRUE(is_folder(archive / "27"));
  }
  // By now the old folders are gone, but the 40 fresh removals all stay, although that is more
  // than the 30 kept before.
  EXPECT_EQ(list_folder(archive).size(), 40);
  for (const auto& [token, name] : names_by_token)
    EXPECT_THAT(kept_files(token), ElementsAre(name));
}

TEST_F(Removal, EveryOneOfALargeSelectionComesBackWithItsPageAndFiles) {
  std::vector<std::string> tokens;
  const auto files = [&] { return project.files("research"); };
  for (int number = 0; number < 40; ++number) {
    const std::string id = fmt::format("k2{:06}", number);
    write_card(fmt::format("paper-{}.md", id), id, fmt::format("file: files/{}-scan.pdf", id));
    project.write(fmt::format("research/paper-{}.page.md", id), "page " + id);
    project.write(fmt::format("research/files/{}-scan.pdf", id), "scan " + id);
  }
  const auto before = files();
  std::map<std::string, std::string> contents;
  for (const auto& file : before) contents[file] = project.read("research/" + file);

  for (int number = 0; number < 40; ++number) {
    // All cards are gone before the first is restored, and each call prunes, so the archive must
    // hold all 40 through every pruning.
    tokens.push_back(remove_card(space, fmt::format("paper-k2{:06}.md", number)));
  }
  EXPECT_THAT(files(), testing::IsEmpty());
  for (const std::string& token : tokens) restore_card(space, token);
  EXPECT_EQ(files(), before);
  for (const auto& [file, text] : contents) EXPECT_EQ(project.read("research/" + file), text);
}

TEST_F(Removal, AFailurePutsEverythingBack) {
  write_card("a.md", "a", "file: files/a-x.pdf");
  project.write("research/files/a-x.pdf");
  write_layout(space, {.cards = {{"a", {}}}}, {});
  // A folder with a file in it takes the name that the layout's write needs for its temporary
  // file, which makes that write fail.
  project.write("research/.layout.json.saving/in-the-way");
  const auto before = project.files();

  EXPECT_THROW(remove_card(space, "a.md"), FileError);
  EXPECT_EQ(project.files(), before);
  EXPECT_TRUE(list_folder(archive).empty());
}

TEST_F(Removal, AReferenceCannotTakeOtherFilesAlong) {
  project.write("main.tex");
  // With this folder in place the reference below leads to the real `main.tex`: three steps up
  // from `research/files/a-x` is the project. The image names the folder itself, which is no file
  // to take along.
  project.folder("research/files/a-x");
  write_card("a.md", "a", "file: files/a-x/../../../main.tex\nimage: files/a-x");
  EXPECT_THAT(kept_files(remove_card(space, "a.md")), ElementsAre("a.md"));
  EXPECT_TRUE(project.has("main.tex"));
}

TEST_F(Removal, NothingIsPrunedThroughALinkedArchive) {
  write_card("a.md", "a");
  add_old_folders(outside.path());
  project.link(".orvu/research-removed", outside.path());
  // An archive that leads out of the project makes the removal fail, and nothing behind the link
  // is deleted.
  EXPECT_EQ(failure_of([&] { remove_card(space, "a.md"); }), through_link);
  EXPECT_EQ(list_folder(outside.path()).size(), 40);

  remove_file(archive);
  add_old_folders(project / "chapters");
  project.link(".orvu/research-removed", "../chapters");
  remove_card(space, "a.md");
  // A link that stays inside the project is accepted for the removal, but not for pruning: the 40
  // old folders are still there beside the new one.
  EXPECT_EQ(list_folder(project / "chapters").size(), 41);
}

TEST(MoveFile, CrossesFileSystemsWithItsTime) {
  const TempFolder folder = {{"a", "bytes"}};
  // A time long past, so that a copy stamped with the current time would be noticed.
  const SystemTime time = SystemTime() + 1000h;
  set_modified_time(folder / "a", time);
  // On Linux this is a file system in memory, usually apart from the one with the temporary
  // folder, so a plain rename can't do the move. The folder's unique name avoids clashes.
  const Path in_memory = Path("/dev/shm") / folder.path().filename();

  move_file(folder / "a", in_memory);
  EXPECT_FALSE(folder.has("a"));
  move_file(in_memory, folder / "new/b");
  EXPECT_EQ(folder.read("new/b"), "bytes");
  EXPECT_EQ(read_file_info(folder / "new/b").modified, time);
}

}  // namespace
}  // namespace orvu

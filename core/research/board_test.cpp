/*
 * Exercises the card store on real folders: loading boards, creating and saving cards, merging
 * edits with concurrent syncs, handling links, copying attachments and locking. The tests share a
 * fixture with a project folder, a second folder outside it and a research space for the project.
 * Most state is checked by reading files back from disk, so a test covers both the writer and the
 * reader. Where a save must fail, the tests compare the exact message and often also what remains
 * on disk.
 */
#include "research/board.h"

#include <thread>

#include "platform/files.h"
#include "platform/process.h"
#include "research/attachments.h"
#include "research/card_files.h"
#include "research/testing/space_test.h"
#include "testing/scoped_variable.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

using CardStore = SpaceTest;

TEST_F(CardStore, LoadsCardsOldestFirstAndReportsTheFilesItLeavesOut) {
  // Loading a space that has no folder yet must not create one.
  EXPECT_FALSE(load_board(space).exists);
  EXPECT_FALSE(project.has("research"));

  write_card("a.md", "one", "created: 2025\nfile: files/x.pdf");
  // The lone byte FF isn't valid UTF-8; the title is expected back as U+FFFD instead of as a
  // problem.
  write_card("b.md", "two", "created: 2024\ntitle: \xFF");
  // Repeats the id of "a.md". That file comes first by name, so this one is reported.
  write_card("c.md", "one");
  write_card(".hidden.md", "three");
  // Belongs to "a.md" as its saved page and must not be taken for a card.
  project.write("research/a.page.md", "page");
  project.write("research/files/x.pdf", "12345");
  project.write("research/broken.md", "---\n");
  // One byte over the 4 MiB that a card file may have.
  project.write("research/huge.md", std::string(4 * 1024 * 1024 + 1, 'x'));
  project.write("research/layout.json", "<<<<<<< HEAD");
  // The folder and the link have names that fit a card but aren't regular files, so they are
  // passed over without a problem.
  project.folder("research/folder.md");
  project.link("research/link.md", "a.md");

  const Board board = load_board(space);
  // Stops the test on a wrong count, because the lines below index into the cards.
  ASSERT_EQ(board.cards.size(), 2);
  // "b.md" comes first because its `created` is 2024 and that of "a.md" is 2025.
  EXPECT_EQ(board.cards[0].card.title, "\uFFFD");
  EXPECT_EQ(board.cards[0].page, std::nullopt);
  EXPECT_EQ(board.cards[1].page, "a.page.md");
  EXPECT_EQ(board.cards[1].file_size, 5);
  EXPECT_EQ(board.cards[1].modified, read_file_info(project / "research/a.md").modified);
  EXPECT_EQ(board.layout, Layout());
  EXPECT_EQ(encode_json(board)["problems"], parse_json(R"([
    {"path": "research/broken.md", "message": "the front matter has no closing --- line"},
    {"path": "research/c.md", "message": "another card already uses the id one"},
    {"path": "research/huge.md", "message": "the file is larger than 4 MB"},
    {"path": "research/layout.json", "message": "expected value at line 1 column 1"}])"));
}

TEST_F(CardStore, LoadingRemovesOnlyTheTemporaryFilesOfCardsThatSavesLeftLongAgo) {
  write_card("a-1.md", "1");
  outside.write("private.md", "keep");
  const auto written = [&](const Path& relative, std::chrono::minutes ago) {
    // Sets the file's time back by `ago`, since age decides whether a leftover is removed.
    set_modified_time(project.write("research" / relative, "cut short"),
                      std::chrono::system_clock::now() - ago);
  };
  written(".a-1.md.saving", 11min);
  // The card it was meant for doesn't exist, yet the leftover still goes.
  written(".gone-2.md.saving", 11min);
  // Too recent: it could belong to a save that is still running.
  written(".fresh-3.md.saving", 1min);
  // From here on the files are old enough, but each misses in one way: not a card's name, no
  // leading dot, another ending, one dot too many, or a place below the research folder.
  written(".layout.json.saving", 11min);
  written(".a-1.page.md.saving", 11min);
  written("a-1.md.saving", 11min);
  written(".a-1.md.writing", 11min);
  written("..a-1.md.saving", 11min);
  written("files/.x-4.md.saving", 11min);
  // The link itself is old too.
  ASSERT_TRUE(run_process({"touch",
                           {"-h", "-d", "1 hour ago",
                            project.link("research/.link-5.md.saving", outside / "private.md")}})
                  .succeeded());
  // Has the name of a leftover but is a folder, so it stays.
  project.folder("research/.folder-6.md.saving");

  const Board board = load_board(space);
  EXPECT_EQ(board.cards.size(), 1);
  EXPECT_THAT(board.problems, IsEmpty());
  EXPECT_THAT(project.files("research"),
              ElementsAre("..a-1.md.saving", ".a-1.md.writing", ".a-1.page.md.saving",
                          ".fresh-3.md.saving", ".layout.json.saving", ".link-5.md.saving",
                          "a-1.md", "a-1.md.saving", "files/.x-4.md.saving"));
  EXPECT_TRUE(project.has("research/.folder-6.md.saving"));
  // Neither the link nor the file it leads to was touched.
  EXPECT_EQ(outside.read("private.md"), "keep");
}

TEST_F(CardStore, CreatingNeverOverwritesAndSavingNeverCreates) {
  std::vector<Path> announced;
  const WriteNotice notice = [&](const Path& target, std::string_view) {
    announced.push_back(target.filename());
  };
  const Card card = {.id = "a1", .title = "Hello"};
  create_card_file(space, card, notice);
  // The same card again gets a new name ending in "-2" rather than replacing the first file.
  const CardEntry second = create_card_file(space, card, notice);
  const CardEntry linked = set_card_library(space, second, "lib", notice);
  // The library is already "lib", so nothing is written; that is why three writes are announced
  // below and not four.
  set_card_library(space, linked, "lib", notice);

  EXPECT_THAT(announced, ElementsAre("hello-a1.md", "hello-a1-2.md", "hello-a1-2.md"));
  EXPECT_EQ(read_card_file(space, "hello-a1-2.md").card.library, "lib");
  EXPECT_EQ(failure_of([&] { save_card(space, "gone.md", card, {}); }),
            "research/gone.md doesn't exist anymore.");
  EXPECT_EQ(failure_of([&] { save_card(space, "../main.md", card, {}); }),
            "../main.md isn't a card file in research/.");
  // The id becomes part of the file name, so one with slashes is refused before a path is made
  // from it.
  EXPECT_EQ(failure_of([&] { create_card_file(space, {.id = "x/../../y"}, {}); }),
            "x/../../y isn't a card id.");
  EXPECT_THAT(project.files(), ElementsAre("research/hello-a1-2.md", "research/hello-a1.md"));
}

TEST_F(CardStore, AnEditKeepsTheZoteroKeysThatASyncWroteMeanwhile) {
  const CardEntry shown = create_card_file(space, {.id = "a1", .title = "Hello"}, {});
  // A sync links the card after the interface loaded it.
  Card synced = shown.card;
  synced.zotero = "ABCD2345";
  synced.zotero_note = "EFGH6789";
  synced.zotero_fields = R"({"extra": "x"})";
  // `save_card` stores the card as given, which is how the sync gets its keys into the file.
  save_card(space, shown.path, synced, {});

  // Starts from the copy loaded before the sync, so its Zotero members are still empty. Writing it
  // as it stands would erase the three keys.
  Card edited = shown.card;
  edited.title = "Hello again";
  save_edited_card(space, shown.path, edited, {});
  const Card saved = read_card_file(space, shown.path).card;
  EXPECT_EQ(saved.title, "Hello again");
  EXPECT_EQ(saved.zotero, "ABCD2345");
  EXPECT_EQ(saved.zotero_note, "EFGH6789");
  EXPECT_EQ(saved.zotero_fields, R"({"extra": "x"})");
}

TEST_F(CardStore, AnEditThatNamesItsFieldsLeavesTheOthersAsASyncWroteThem) {
  const CardEntry shown =
      create_card_file(space, {.id = "a1", .kind = CardKind::Link, .title = "Hi"}, {});
  Card synced = shown.card;
  synced.note = "Some **bold** words.";
  synced.description = "From Zotero.";
  save_card(space, shown.path, synced, {});

  // The interface's copy is older than the file: a failed preview fetch notes only its time.
  Card stale = shown.card;
  // The stale copy also has the old note and description, which must not reach the file.
  stale.fetch_failed = "2026-01-02T03:04:05Z";
  const CardEntry answer =
      save_edited_card(space, shown.path, stale, {}, std::vector<std::string>{"fetchFailed"});
  const Card saved = read_card_file(space, shown.path).card;
  EXPECT_EQ(saved.note, "Some **bold** words.");
  EXPECT_EQ(saved.description, "From Zotero.");
  EXPECT_EQ(saved.fetch_failed, "2026-01-02T03:04:05Z");
  // The caller gets the merged card, not the stale one it passed in.
  EXPECT_EQ(answer.card, saved);

  // A field cleared on purpose is cleared.
  Card cleared = saved;
  // An empty value counts as a change when its field is named, so it isn't mistaken for a field
  // that the caller didn't know.
  cleared.description = std::nullopt;
  save_edited_card(space, shown.path, cleared, {}, std::vector<std::string>{"description"});
  EXPECT_EQ(read_card_file(space, shown.path).card.description, std::nullopt);
  EXPECT_EQ(read_card_file(space, shown.path).card.note, "Some **bold** words.");
}

TEST_F(CardStore, RefusesToWriteACardThatItCouldNotReadAgain) {
  CardEntry entry = create_card_file(space, {.id = "a", .note = "kept"}, {});
  // The note alone fills the 4 MiB, so the front matter takes the file over the limit.
  entry.card.note.assign(4 * 1024 * 1024, 'x');
  EXPECT_EQ(failure_of([&] { save_card(space, entry.path, entry.card, {}); }),
            "the file is larger than 4 MB");
  // The refusal comes before the old file is replaced.
  EXPECT_EQ(read_card_file(space, entry.path).card.note, "kept");
}

TEST_F(CardStore, ShippedLinksReachNothingOutsideTheSpace) {
  const Path secret = outside.write("a-secret", "secret");
  write_card("a.md", "a", "file: files/a-secret");
  // Sits where saving "a.md" puts its temporary file. A save that wrote through the link would
  // overwrite the secret.
  project.link("research/.a.md.saving", secret);
  project.link("research/a.page.md", secret);
  project.link("research/files", outside.path());

  // Saving still works, and the entry shows no page and no attachment size, as the links are
  // treated as if nothing were there.
  const CardEntry entry = save_card(space, "a.md", read_card_file(space, "a.md").card, {});
  EXPECT_EQ(entry.page, std::nullopt);
  EXPECT_EQ(entry.file_size, std::nullopt);
  // Asking for the page itself fails with a message instead of giving nothing.
  EXPECT_EQ(failure_of([&] { read_saved_page(space, "a.md"); }), through_link);
  EXPECT_EQ(failure_of([&] { write_research_file(space, "new", "x", {}); }), through_link);
  // The lookup turns the refusal into nothing, so the copy ends before a target name is made.
  EXPECT_EQ(copy_research_file(space, space, "files/a-secret", "a", "b"), std::nullopt);
  EXPECT_THAT(outside.files(), ElementsAre("a-secret"));
  EXPECT_EQ(outside.read("a-secret"), "secret");
}

TEST_F(CardStore, TheResearchFolderItselfMayBeALink) {
  // Unlike links inside the research folder, this one is followed, for both pages and attachments.
  project.link("research", outside.path());
  write_saved_page(space, "a.md", "page", {});
  write_research_file(space, "a.pdf", "pdf", {});
  EXPECT_EQ(read_saved_page(space, "a.md"), "page");
  EXPECT_THAT(outside.files(), ElementsAre("a.page.md", "files/a.pdf"));
}

TEST_F(CardStore, CopiesAnAttachmentUnderTheNewCardsId) {
  const ResearchSpace other = spaces.resolve_research_space(outside.path());
  // Executable at the source, to show below that the copy doesn't take over that permission.
  project.write_script("research/files/a-run.sh", "true");
  project.write("research/files/scan.png", "png");

  EXPECT_EQ(copy_research_file(space, other, "files/a-run.sh", "a", "b"), "files/b-run.sh");
  EXPECT_EQ(copy_research_file(space, other, "files/scan.png", "a", "b"), "files/b-scan.png");
  EXPECT_EQ(copy_research_file(space, other, "files/missing", "a", "b"), std::nullopt);
  EXPECT_EQ(outside.read("research/files/b-scan.png"), "png");
  EXPECT_FALSE(is_executable_file(outside / "research/files/b-run.sh"));
  // The source is found, but the new id puts a slash into the target name. That is an error and
  // not an empty answer, because the import isn't wrapped like the lookup.
  EXPECT_EQ(failure_of([&] { copy_research_file(space, other, "files/scan.png", "a", "x/y"); }),
            "files/x/y-scan.png isn't a file in research/files.");
  EXPECT_EQ(failure_of([&] { resolve_research_file(space, "../main.tex"); }),
            "../main.tex isn't inside research/files.");
}

TEST_F(CardStore, TheLibraryComesIntoBeingWithItsFirstCard) {
  const ScopedVariable home("HOME", outside.path());
  // Unset, so that the configuration of the machine running the test has no say in where the
  // library lies.
  const ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
  ASSERT_EQ(spaces.init_library_folder(), outside / "Documents/Orvu Library");
  // The doubled and the trailing slash must still lead to the same space, which the comparison
  // further down confirms.
  const ResearchSpace library = spaces.resolve_research_space(outside / "Documents//Orvu Library/");
  EXPECT_TRUE(library.is_library());
  EXPECT_FALSE(load_board(library).exists);
  // Setting up the library has written no file so far.
  EXPECT_THAT(outside.files(), IsEmpty());

  create_card_file(library, {.id = "a"}, {});
  // Library cards lie directly in the library folder, with no "research" between. Without a title,
  // the name starts with the card's kind.
  EXPECT_THAT(outside.files(), ElementsAre("Documents/Orvu Library/note-a.md"));
  EXPECT_EQ(library, spaces.resolve_research_space(outside / "Documents/Orvu Library"));
  EXPECT_EQ(failure_of([&] { save_card(library, "b.md", {}, {}); }), "b.md doesn't exist anymore.");
}

TEST_F(CardStore, ChangesUnderTheLockLoseNothingHoweverTheProjectIsNamed) {
  write_card("a.md", "a");
  const auto add_topics = [&](const Path& folder) {
    // One thread comes through the link and the other by the real path, so both spellings must end
    // at the same lock.
    const ResearchSpace own = spaces.resolve_research_space(folder);
    for (int count = 0; count < 10; ++count) {
      // Covers the read and the save together. Otherwise the other thread could save in between,
      // and its topic would be lost when this older copy is written.
      const auto lock = own.lock();
      Card card = read_card_file(own, "a.md").card;
      card.topics.push_back("topic");
      save_card(own, "a.md", card, {});
    }
  };
  std::jthread other(add_topics, outside.link("alias", project.path()));
  add_topics(project.path());
  // Both threads must be done before counting; the destructor would join too late.
  other.join();
  // Ten topics from each thread; a smaller number means that one save overwrote another.
  EXPECT_EQ(read_card_file(space, "a.md").card.topics.size(), 20);
}

}  // namespace
}  // namespace orvu

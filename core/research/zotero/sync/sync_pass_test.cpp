/*
 * Drives whole sync passes between a research space in a temporary folder and a `FakeLibrary` in
 * Zotero's place. A typical test adds cards, syncs until nothing moves, changes one or both sides,
 * syncs again and compares card files, sync state and library data. The fixture keeps both sides
 * for the length of a test, so a pass starts from what the earlier ones left. Hooks that run
 * before a post, a restore or a file write play changes that arrive in the middle of a pass. The
 * last two tests check card labels and link recognition without a space.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "research/board.h"
#include "research/card_files.h"
#include "research/layout_file.h"
#include "research/removal.h"
#include "research/restore.h"
#include "research/zotero/json_values.h"
#include "research/zotero/link/link.h"
#include "research/zotero/sync/context.h"
#include "research/zotero/sync/link_metadata.h"
#include "research/zotero/sync/pass.h"
#include "testing/checks.h"
#include "testing/fake_zotero_library.h"
#include "testing/temp_folder.h"

namespace orvu::zotero {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

// Links a fresh space to the fake library's root collection for each test. The helpers read cards
// back from disk on each call, so a test sees what was saved and not what a pass held in memory.
class SyncPassTest : public testing::Test {
 protected:
  // The members are initialised before this body runs, so `space` and `zotero.root` can be used.
  // The link has to be written here, because `open_context` relies on `read_link` finding one.
  SyncPassTest() {
    write_link(space, {.library = {LibraryKind::User, 1}, .collection = zotero.root}, {});
  }

  // Builds a context from what the disk and the library hold now, so each pass needs a new one.
  // The notice and the clock capture the fixture by reference: a later change to `now` or
  // `before_write` reaches a context that is already open, and the context mustn't outlive the
  // fixture.
  SyncContext open_context() {
    return open_sync_context({.space = space,
                              .remote = zotero,
                              .link = *read_link(space),
                              .collections = zotero.list_collections(),
                              .options = {.metadata_lookup = lookup, .upload_files = uploads},
                              .notice =
                                  [&](const Path& target, auto) {
                                    // Recorded before the hook runs, so a write is counted even
                                    // when its hook changes the file or throws.
                                    written.push_back(target);
                                    if (before_write) before_write(target);
                                  },
                              .clock = [&] { return now; }});
  }

  SyncReport sync() { return sync_pass(open_context()); }

  /// Syncs until a pass changes nothing, then checks that one more sends no write and writes no
  /// card.
  void sync_until_quiet() {
    // One pass may leave work for the next, so up to four may settle things. The checks apply to
    // the pass after the loop, where a sync that keeps sending the same change back and forth
    // would fail.
    for (int pass = 0; pass < 4; ++pass) {
      const SyncReport report = sync();
      if (!report.changed_files && report.pushed == 0 && report.pulled == 0) break;
    }
    // The pass's own report isn't enough to prove that it was quiet: the library's write count and
    // the text of the card files are compared as well.
    const size_t writes = zotero.writes;
    const std::vector<std::string> before = card_texts();
    const SyncReport quiet = sync();
    EXPECT_EQ(zotero.writes, writes);
    EXPECT_FALSE(quiet.changed_files);
    EXPECT_EQ(quiet.pulled, 0u);
    EXPECT_EQ(card_texts(), before);
  }

  // Replaces the caller's `created` with a fixed time and writes the card file. The library learns
  // of the card only through a later pass.
  CardEntry add_card(Card card) {
    card.created = "2024-01-01T00:00:00Z";
    return create_card_file(space, std::move(card), {});
  }

  // Reads the board anew. An unknown id fails the test without ending it, since ADD_FAILURE isn't
  // fatal, and gives an empty card. Callers that dereference `zotero` or `zotero_note` need a card
  // that a pass has already given those keys.
  Card card(const std::string& id) const {
    for (CardEntry& entry : load_board(space).cards) {
      if (entry.card.id == id) return std::move(entry.card);
    }
    ADD_FAILURE() << "no card " << id;
    return {};
  }

  std::vector<Card> cards() const {
    std::vector<Card> cards;
    for (CardEntry& entry : load_board(space).cards) cards.push_back(std::move(entry.card));
    return cards;
  }

  // Compares raw file text rather than parsed cards, so a rewrite that changes only how a file is
  // laid out counts as a change too.
  std::vector<std::string> card_texts() const {
    std::vector<std::string> texts;
    for (const std::string& name : project.files("research")) {
      if (name.ends_with(".md")) texts.push_back(project.read("research/" + name));
    }
    return texts;
  }

  /// Cards of `count` papers, each with a file of its own.
  void add_pdf_cards(int count) {
    for (int n = 0; n < count; ++n) {
      // For n = 3 the id is pdf00003 and the file files/pdf00003-paper.pdf. The number inside the
      // text makes the contents of the files differ, and the file is in place before the card that
      // names it.
      const std::string id = fmt::format("pdf{:05}", n);
      const std::string file = fmt::format("files/{}-paper.pdf", id);
      project.write("research/" + file, fmt::format("%PDF-1 paper {}", n));
      add_card(
          {.id = id, .kind = CardKind::Pdf, .title = fmt::format("Paper {}", n), .file = file});
    }
  }

  // Applies `change` to the card as it is on disk now and saves it under the same path. Because it
  // reads first, a hook can call it in the middle of a pass without undoing what that pass has
  // already saved. An id that isn't on the board changes nothing and doesn't fail the test.
  void edit_card(const std::string& id, const std::function<void(Card&)>& change) {
    for (CardEntry& entry : load_board(space).cards) {
      if (entry.card.id != id) continue;
      change(entry.card);
      save_card(space, entry.path, entry.card, {});
    }
  }

  /// Checks that the cards carry the keys that the state has for them, and that no temporary
  /// file stayed behind.
  void expect_saved_with_keys(const std::vector<std::string>& ids) const {
    const State state = load_sync_state(space, *read_link(space));
    for (const std::string& id : ids) {
      // A failed ASSERT_TRUE leaves this helper but not the test that called it. `at` throws for
      // an id that has no unit in the state, which fails the test too.
      ASSERT_TRUE(card(id).zotero) << id;
      EXPECT_EQ(state.units.at(id).key, card(id).zotero) << id;
    }
    EXPECT_THAT(project.files("research"), testing::Not(testing::Contains(HasSubstr(".saving"))));
  }

  /// Removes the card as the board's Remove does, and answers the token of its Undo.
  std::string remove_here(const std::string& id) {
    // Tests that need no Undo delete the card file instead; a pass has to treat both as a removal.
    for (const CardEntry& entry : load_board(space).cards) {
      if (entry.card.id == id) return remove_card(space, entry.path);
    }
    ADD_FAILURE() << "no card " << id;
    return "";
  }

  /// The board's Undo of a removal.
  void undo_removal(const std::string& token) {
    // The card file comes back first, then its id is recorded for the sync. Several tests check
    // that `restored` in the state is empty again once the passes have dealt with the Undo.
    const CardEntry back = restore_card(space, token);
    mark_restored_here(space, back.card.id, {});
  }

  // Needs a card that already has a key from a pass.
  Json data_of_card(const std::string& id) const { return zotero.data(*card(id).zotero); }

  /// How often the sync state has been written.
  std::ptrdiff_t state_writes() const {
    // Compares only the last part of each path, so the state's folder doesn't matter. The fixture
    // doesn't clear `written` by itself: a test that wants the writes of one pass clears it before
    // that pass.
    return std::ranges::count(written, Path(sync_file_name), &Path::filename);
  }

  // Members are initialised in the order of their declaration, and `space` is made from `spaces`
  // and `project`, so both have to stay above it.
  TempFolder project;
  ResearchSpaces spaces;
  ResearchSpace space = spaces.resolve_research_space(project.path());
  FakeLibrary zotero;
  // Read when a context is opened, so a test can turn uploads on between two passes.
  bool uploads = false;
  LinkLookup lookup;
  // In seconds. Passes opened through `open_context` take the time from here, so a test lets a day
  // go by with an addition.
  uint64_t now = 1'900'000'000;
  std::vector<Path> written;
  /// Told of each write just before it happens.
  std::function<void(const Path&)> before_write;
};

// The link takes two items in Zotero, a webpage and a child note, while the quote is a single note
// of its own.
TEST_F(SyncPassTest, ALinkWithANoteAQuoteAGroupAndAConnectionAllArriveAndStayQuiet) {
  add_card({.id = "link0001",
            .kind = CardKind::Link,
            .title = "Analytical Engine",
            .url = "https://example.org/engine",
            .note = "Read **twice**."});
  add_card({.id = "quote001",
            .kind = CardKind::Quote,
            .title = "On looms",
            .connections = {"link0001"},
            .quote = "The engine weaves algebraic patterns."});
  Layout layout;
  // The spaces around the name mustn't reach Zotero: the collection is looked up below as plain
  // "Reading".
  layout.groups.push_back({.id = "g1", .name = " Reading ", .cards = {"link0001"}, .named = true});
  write_layout(space, layout, {});

  const SyncReport first = sync();
  EXPECT_THAT(first.notices, IsEmpty());

  const Card link = card("link0001");
  ASSERT_TRUE(link.zotero && link.zotero_note);
  const Json item = zotero.data(*link.zotero);
  EXPECT_EQ(item["itemType"], "webpage");
  EXPECT_EQ(item["title"], "Analytical Engine");
  const auto reading = std::ranges::find(zotero.collections(), "Reading", &Collection::name);
  ASSERT_NE(reading, zotero.collections().end());
  EXPECT_EQ(reading->parent_collection, zotero.root);
  // The item is in the group's subcollection alone and not in the root as well.
  EXPECT_EQ(item["collections"], Json({reading->key}));
  EXPECT_THAT(json_text(zotero.data(*link.zotero_note)["note"]),
              HasSubstr("<strong>twice</strong>"));
  EXPECT_EQ(zotero.data(*link.zotero_note)["parentItem"], *link.zotero);

  const Json quote = data_of_card("quote001");
  EXPECT_EQ(quote["itemType"], "note");
  // Only the quote's card stores the connection, yet each of the two items has to name the other
  // in its relations.
  EXPECT_THAT(dump_json(quote["relations"]), HasSubstr(*link.zotero));
  EXPECT_THAT(dump_json(item["relations"]), HasSubstr(*card("quote001").zotero));

  sync_until_quiet();
}

TEST_F(SyncPassTest, AGroupsSubcollectionDeletedInZoteroLeavesOneItemPerCard) {
  add_card({.id = "untouch1", .kind = CardKind::Link, .title = "Untouched"});
  add_card({.id = "edited01", .kind = CardKind::Link, .title = "Edited"});
  Layout layout;
  layout.groups.push_back(
      {.id = "g1", .name = "Reading", .cards = {"untouch1", "edited01"}, .named = true});
  write_layout(space, layout, {});
  sync_until_quiet();
  const std::string edited = *card("edited01").zotero;
  // Kept for the end of the test, to show that the library holds the same items as before.
  const std::vector<std::string> keys = zotero.keys();
  const auto reading = std::ranges::find(zotero.collections(), "Reading", &Collection::name);
  ASSERT_NE(reading, zotero.collections().end());
  edit_card("edited01", [](Card& card) { card.title = "Edited here"; });
  // Both items lose the one collection that tied them to the space, which the pass reads as a
  // removal in Zotero. The untouched card follows it, while the edit made here outweighs it for
  // the other.
  zotero.delete_collection(reading->key);

  const SyncReport report = sync();
  EXPECT_THAT(report.notices, IsEmpty());
  EXPECT_EQ(report.removed, 1u);
  ASSERT_THAT(cards(), SizeIs(1));
  EXPECT_EQ(card("edited01").zotero, edited);
  EXPECT_EQ(zotero.data(edited)["title"], "Edited here");
  // Back in the space, in a collection for the group that still holds the card.
  const auto in = json_string_list(zotero.data(edited)["collections"]);
  ASSERT_THAT(in, SizeIs(1));
  const auto again = std::ranges::find(zotero.collections(), in[0], &Collection::key);
  ASSERT_NE(again, zotero.collections().end());
  EXPECT_EQ(again->name, "Reading");
  EXPECT_EQ(again->parent_collection, zotero.root);
  // No item was added or deleted: the edited card went back under its old key, and the item of the
  // removed card stays in the library outside the linked collection.
  EXPECT_EQ(zotero.keys(), keys);
  sync_until_quiet();
}

TEST_F(SyncPassTest, AnItemTakenOutOfTheCollectionWhileItsCardWasEditedKeepsItsKey) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Paper"});
  sync_until_quiet();
  const std::string key = *card("link0001").zotero;
  edit_card("link0001", [](Card& card) { card.title = "Paper, revised"; });
  // Replaces the whole list, so the item leaves the root while its card holds an edit that hasn't
  // been sent.
  zotero.edit(key, {{"collections", Json::array({"ELSEWHER"})}});

  EXPECT_THAT(sync().notices, IsEmpty());
  EXPECT_EQ(card("link0001").zotero, key);
  EXPECT_THAT(zotero.keys(), ElementsAre(key));
  EXPECT_EQ(zotero.data(key)["title"], "Paper, revised");
  // The root is added to the list and ELSEWHER stays. A pass that sent only the collections it
  // manages would take the item out of the user's other collection.
  EXPECT_EQ(zotero.data(key)["collections"], Json({zotero.root, "ELSEWHER"}));
  sync_until_quiet();
}

// The two sides changed different fields since the last sync, so the merge has to go field by
// field: the title comes from the card, the tags and the note from Zotero.
TEST_F(SyncPassTest, ATitleEditedHereAndTagsAndNoteEditedInZoteroAllSurvive) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Old", .note = "First"});
  sync_until_quiet();
  const Card synced = card("link0001");
  const Json foreign = {{"dc:relation", "http://zotero.org/users/1/items/ELSEWHER"}};
  // This note lies outside the linked collection; the count of one card at the end shows that it
  // wasn't pulled.
  zotero.add({{"itemType", "note"}, {"note", "<p>other</p>"}, {"collections", {"OTHER000"}}});
  zotero.edit(*synced.zotero, {{"tags", {{{"tag", "engines"}, {"type", 1}}}},
                               {"relations", foreign},
                               {"collections", {zotero.root, "OTHER000"}}});
  zotero.edit(*synced.zotero_note, {{"note", "<p>Second</p>"}});
  edit_card("link0001", [](Card& card) { card.title = "New"; });

  sync_until_quiet();
  const Card merged = card("link0001");
  EXPECT_EQ(merged.title, "New");
  EXPECT_THAT(merged.topics, ElementsAre("engines"));
  EXPECT_EQ(merged.note, "Second");
  const Json item = zotero.data(*synced.zotero);
  EXPECT_EQ(item["title"], "New");
  // The card's topics hold only the tag's name, so `type` can survive only if the pass leaves
  // Zotero's own tag data alone. The foreign relation and the other collection below are kept in
  // the same way.
  EXPECT_EQ(item["tags"], Json({{{"tag", "engines"}, {"type", 1}}}));
  EXPECT_EQ(item["relations"], foreign);
  EXPECT_EQ(item["collections"], Json({zotero.root, "OTHER000"}));
  EXPECT_THAT(cards(), SizeIs(1));
}

TEST_F(SyncPassTest, ARichItemWithoutAnAccessDateStaysAsItIsInZotero) {
  // Markup like the coloured span may not survive a trip through a card's text. The item and the
  // note have to stay exactly as they were, which shows that pulling them doesn't send the card's
  // version back.
  const std::string note_html =
      "<div data-schema-version=\"9\"><p>Rich <span style=\"color: "
      "red\">red</span> note</p></div>";
  const std::string key = zotero.add({{"itemType", "journalArticle"},
                                      {"title", "Two paragraphs"},
                                      {"abstractNote", "First paragraph.\n\nSecond paragraph."},
                                      {"collections", {zotero.root}}});
  zotero.add({{"itemType", "note"}, {"parentItem", key}, {"note", note_html}});
  const Json before = zotero.data(key);

  sync_until_quiet();
  ASSERT_THAT(cards(), SizeIs(1));
  // Sync turned off and on again: no state, only the keys in the card.
  std::filesystem::remove(project.path() / ".orvu" / "zotero.json");
  // Without a state the pass has no record of what was last synced. It has to pair card and item
  // by key, or a second card would appear, and it mustn't take the card's simpler text for an
  // edit.
  sync_until_quiet();

  EXPECT_EQ(zotero.data(key), before);
  EXPECT_EQ(json_text(zotero.children_of(key).front().data["note"]), note_html);
  EXPECT_THAT(cards(), SizeIs(1));
}

TEST_F(SyncPassTest, NewItemsOfTheCollectionBecomeCardsInRowsBelowTheBoard) {
  const std::string article =
      zotero.add({{"itemType", "journalArticle"}, {"title", "A"}, {"collections", {zotero.root}}});
  // Lies in another collection, so it isn't among the five items pulled: the article, the note and
  // three pages.
  zotero.add({{"itemType", "book"}, {"title", "Elsewhere"}, {"collections", {"OTHER000"}}});
  zotero.add({{"itemType", "note"},
              {"note", "<h1>Heading</h1>\n<blockquote><p>Quoted</p></blockquote>"},
              {"collections", {zotero.root}}});
  for (int n = 0; n < 3; ++n) {
    zotero.add({{"itemType", "webpage"},
                {"title", fmt::format("Page {}", n)},
                {"collections", {zotero.root}}});
  }

  const SyncReport report = sync();
  EXPECT_EQ(report.pulled, 5u);
  const Board board = load_board(space);
  ASSERT_THAT(board.cards, SizeIs(5));
  std::vector<std::pair<double, double>> places;
  for (const auto& [id, place] : board.layout.cards) places.emplace_back(place.x, place.y);
  std::ranges::sort(places);
  // Sorted by x and then by y. Four cards fill a row in steps of 248 (24, 272, 520, 768), and the
  // fifth starts the next row 280 lower, at x 24 and y 304.
  EXPECT_THAT(places,
              ElementsAre(std::pair{24.0, 24.0}, std::pair{24.0, 304.0}, std::pair{272.0, 24.0},
                          std::pair{520.0, 24.0}, std::pair{768.0, 24.0}));
  // The note with a blockquote becomes a quote card, and only the quoted text, without the
  // heading, lands in `quote`.
  const auto quote = std::ranges::find(board.cards, CardKind::Quote,
                                       [](const CardEntry& entry) { return entry.card.kind; });
  ASSERT_NE(quote, board.cards.end());
  EXPECT_EQ(quote->card.quote, "Quoted");
  const auto from_article =
      std::ranges::find(board.cards, std::optional(article),
                        [](const CardEntry& entry) { return entry.card.zotero; });
  EXPECT_NE(from_article, board.cards.end());
  sync_until_quiet();
}

TEST_F(SyncPassTest, RemovingACardTrashesItsItemAndTheRemovalLasts) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Gone", .note = "A note"});
  sync_until_quiet();
  const Card synced = card("link0001");
  // Deleting the file gives the sync no word of a removal. Only the state from the earlier passes
  // still says that this card existed and which item was its own.
  std::filesystem::remove(project.path() / "research" / load_board(space).cards[0].path);

  const SyncReport report = sync();
  // One for the item and one for its note.
  EXPECT_EQ(report.pushed, 2u);
  EXPECT_EQ(zotero.data(*synced.zotero)["deleted"], 1);
  EXPECT_EQ(zotero.data(*synced.zotero_note)["deleted"], 1);
  sync_until_quiet();
  EXPECT_THAT(cards(), IsEmpty());
}

TEST_F(SyncPassTest, AnUndoneRemovalTakesTheTrashedItemAndNoteBackUnderTheirKeys) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Kept", .note = "A note"});
  sync_until_quiet();
  const Card synced = card("link0001");
  const std::string token = remove_here("link0001");
  // This pass moves the item and its note to the trash, so the Undo that follows has something to
  // take back out.
  sync();
  ASSERT_EQ(zotero.data(*synced.zotero)["deleted"], 1);

  undo_removal(token);
  const SyncReport report = sync();
  EXPECT_THAT(report.notices, IsEmpty());
  EXPECT_EQ(card("link0001").zotero, synced.zotero);
  EXPECT_EQ(card("link0001").zotero_note, synced.zotero_note);
  // The same two keys and no third one: the pass restored the item and the note and didn't create
  // copies.
  EXPECT_THAT(zotero.keys(), ElementsAre(*synced.zotero, *synced.zotero_note));
  EXPECT_EQ(zotero.data(*synced.zotero)["deleted"], 0);
  EXPECT_EQ(zotero.data(*synced.zotero_note)["deleted"], 0);
  sync_until_quiet();
  // The record of the Undo has to be used up. If it stayed, a later pass could act on it again.
  EXPECT_THAT(load_sync_state(space, *read_link(space)).restored, IsEmpty());
  EXPECT_THAT(zotero.keys(), SizeIs(2));
}

TEST_F(SyncPassTest, AnUndoneRemovalWhoseItemZoteroCantGiveBackAddsItAnewAndSaysWhy) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Kept", .note = "A note"});
  add_card({.id = "link0002", .kind = CardKind::Link, .title = "Gone"});
  sync_until_quiet();
  const Card kept = card("link0001");
  const std::string gone = *card("link0002").zotero;
  const std::vector<std::string> tokens = {remove_here("link0001"), remove_here("link0002")};
  sync();
  for (const std::string& token : tokens) undo_removal(token);
  // From here the two cards differ: the item of link0001 is still in the trash and can be
  // restored, while that of link0002 no longer exists.
  zotero.delete_for_good(gone);

  // Refused for now: nothing is added or dropped, and the next pass tries again.
  zotero.refuse_patches = "status 500";
  EXPECT_THAT(sync().notices,
              testing::UnorderedElementsAre(
                  "Zotero didn't take \u201cKept\u201d back out of its trash: status 500. Orvu "
                  "tries again on the next sync.",
                  "\u201cGone\u201d was deleted from Zotero for good, so Orvu adds it to Zotero "
                  "again as a new item."));
  // The keys stay because a refusal may pass. Dropping them now would make the next pass add a
  // copy while the original is still in the trash.
  EXPECT_EQ(card("link0001").zotero, kept.zotero);
  EXPECT_EQ(card("link0001").zotero_note, kept.zotero_note);
  zotero.refuse_patches.reset();

  EXPECT_THAT(sync().notices, IsEmpty());
  EXPECT_EQ(card("link0001").zotero, kept.zotero);
  EXPECT_EQ(card("link0001").zotero_note, kept.zotero_note);
  EXPECT_EQ(zotero.data(*kept.zotero)["deleted"], 0);
  EXPECT_EQ(zotero.data(*kept.zotero_note)["deleted"], 0);
  ASSERT_TRUE(card("link0002").zotero);
  // The deleted item can't be restored, so the card gets a new item with a new key.
  EXPECT_NE(card("link0002").zotero, gone);
  // The two cards' own items. The note hangs on its parent and isn't itself in the collection.
  EXPECT_THAT(zotero.items_in(zotero.root), SizeIs(2));
  sync_until_quiet();
}

TEST_F(SyncPassTest, ANoteThatZoteroRefusesToTakeOutOfTheTrashKeepsItsKeyForTheNextPass) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Kept", .note = "A note"});
  sync_until_quiet();
  const Card kept = card("link0001");
  const std::string token = remove_here("link0001");
  sync();
  undo_removal(token);
  // The item comes out; the note's request then meets a passing refusal.
  zotero.before_next_restore = [&] {
    // The first hook runs before the item's restore and only sets up a second one, which turns the
    // refusal on before the note's restore. Setting `refuse_patches` straight away would stop the
    // item as well.
    zotero.before_next_restore = [&] { zotero.refuse_patches = "status 503"; };
  };

  EXPECT_THAT(sync().notices,
              ElementsAre("Zotero didn't take the note of \u201cKept\u201d back out of its trash: "
                          "status 503. Orvu tries again on the next sync."));
  EXPECT_EQ(card("link0001").zotero_note, kept.zotero_note);
  // A note that is still in the trash mustn't be read as one that was deleted in Zotero, or the
  // card would lose its text.
  EXPECT_EQ(card("link0001").note, "A note");
  zotero.refuse_patches.reset();

  EXPECT_THAT(sync().notices, IsEmpty());
  sync_until_quiet();
  EXPECT_EQ(card("link0001").zotero, kept.zotero);
  EXPECT_EQ(card("link0001").zotero_note, kept.zotero_note);
  EXPECT_EQ(zotero.data(*kept.zotero_note)["deleted"], 0);
  EXPECT_THAT(zotero.keys(), ElementsAre(*kept.zotero, *kept.zotero_note));
  EXPECT_THAT(load_sync_state(space, *read_link(space)).restored, IsEmpty());
}

TEST_F(SyncPassTest, AnUndoWhileThePassTrashesTheItemIsKeptForTheNextPass) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Kept"});
  sync_until_quiet();
  const std::string key = *card("link0001").zotero;
  const std::string token = remove_here("link0001");
  // The push of the new card comes after the trash, and the Undo meanwhile.
  add_card({.id = "link0002", .kind = CardKind::Link, .title = "New"});
  // The pass read the board while link0001 was gone, so it trashes the item as planned. The record
  // of the Undo has to survive whatever state this pass saves afterwards, since the next pass
  // depends on it.
  zotero.before_next_post = [&] { undo_removal(token); };
  sync();
  ASSERT_EQ(zotero.data(key)["deleted"], 1);

  EXPECT_THAT(sync().notices, IsEmpty());
  EXPECT_EQ(card("link0001").zotero, key);
  EXPECT_EQ(zotero.data(key)["deleted"], 0);
  EXPECT_THAT(zotero.items_in(zotero.root), SizeIs(2));
  sync_until_quiet();
}

TEST_F(SyncPassTest, AnUndoBeforeTheSyncTrashedTheItemLeavesItWhereItIs) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Kept", .note = "A note"});
  sync_until_quiet();
  const Card synced = card("link0001");
  // Removed and restored with no pass in between, so Zotero never heard of the removal.
  undo_removal(remove_here("link0001"));

  EXPECT_THAT(sync().notices, IsEmpty());
  EXPECT_EQ(card("link0001").zotero, synced.zotero);
  EXPECT_EQ(card("link0001").zotero_note, synced.zotero_note);
  EXPECT_THAT(zotero.keys(), ElementsAre(*synced.zotero, *synced.zotero_note));
  // `deleted` may be missing from the data of an item that was never in the trash, so 0 is the
  // default.
  EXPECT_NE(zotero.data(*synced.zotero).value("deleted", 0), 1);
  // An item that isn't in the trash needs no request to take it out.
  EXPECT_THAT(std::ranges::count(zotero.calls, "restore_item"), 0);
  sync_until_quiet();
  EXPECT_THAT(load_sync_state(space, *read_link(space)).restored, IsEmpty());
}

// Covers two orders of events. The item of link0001 is trashed by a sync before the Undo and the
// second removal; link0002 is removed, restored and removed again with no sync between. The last
// act is a removal for both, so a leftover record of an Undo mustn't bring either back.
TEST_F(SyncPassTest, AnUndoneRemovalRemovedAgainBeforeASyncStaysInTheTrash) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Twice"});
  add_card({.id = "link0002", .kind = CardKind::Link, .title = "Twice, unsynced between"});
  sync_until_quiet();
  const std::string first = *card("link0001").zotero;
  const std::string second = *card("link0002").zotero;
  const std::string token = remove_here("link0001");
  sync();
  undo_removal(token);
  remove_here("link0001");
  undo_removal(remove_here("link0002"));
  remove_here("link0002");

  EXPECT_THAT(sync().notices, IsEmpty());
  sync_until_quiet();
  EXPECT_THAT(cards(), IsEmpty());
  EXPECT_THAT(zotero.keys(), testing::UnorderedElementsAre(first, second));
  EXPECT_EQ(zotero.data(first)["deleted"], 1);
  EXPECT_EQ(zotero.data(second)["deleted"], 1);
  EXPECT_THAT(load_sync_state(space, *read_link(space)).restored, IsEmpty());
}

TEST_F(SyncPassTest, ARestoredCardWhoseItemWasEditedInTheTrashComesOutWithTheEdit) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Kept"});
  add_card({.id = "link0002", .kind = CardKind::Link, .title = "Also kept"});
  sync_until_quiet();
  const std::string first = *card("link0001").zotero;
  const std::string second = *card("link0002").zotero;
  const std::vector<std::string> tokens = {remove_here("link0001"), remove_here("link0002")};
  sync();
  for (const std::string& token : tokens) undo_removal(token);
  // The edit is made before the pass reads the library, so the pass restores the item in its
  // edited form. An edit that falls between the pass's reading and its write is treated
  // differently, as OfCardsRestoredTogetherOneChangedInTheTrashMeanwhileIsAddedAnew shows.
  zotero.edit(second, {{"extra", "Read it again"}});

  EXPECT_THAT(sync().notices, IsEmpty());
  sync_until_quiet();
  EXPECT_THAT(zotero.keys(), testing::UnorderedElementsAre(first, second));
  EXPECT_EQ(card("link0001").zotero, first);
  EXPECT_EQ(card("link0002").zotero, second);
  EXPECT_EQ(zotero.data(first)["deleted"], 0);
  EXPECT_EQ(zotero.data(second)["deleted"], 0);
  EXPECT_EQ(zotero.data(second)["extra"], "Read it again");
}

TEST_F(SyncPassTest, ARestoredCardEditedHereKeepsItsEditsAgainstAnItemZoteroDidntChange) {
  // Zotero's date of the item, newer than any card file, must not decide what changed where.
  for (const bool out_in_zotero : {false, true}) {
    SCOPED_TRACE(out_in_zotero ? "taken out of the trash in Zotero" : "taken out by the sync");
    const std::string id = out_in_zotero ? "link0002" : "link0001";
    add_card({.id = id, .kind = CardKind::Link, .title = "Kept", .note = "A note"});
    sync_until_quiet();
    const Card synced = card(id);
    const std::string token = remove_here(id);
    sync();
    ASSERT_EQ(zotero.data(*synced.zotero)["deleted"], 1);

    undo_removal(token);
    // Both edits are made after the Undo and before the next pass, so the card differs from what
    // was last synced when the item returns.
    edit_card(id, [](Card& card) {
      card.title = "Renamed here";
      card.note = "A note, read again";
    });
    // Touches neither title nor note, so the item has changed as a whole although the fields
    // edited here have not. Only a comparison by field with the last synced values keeps both
    // sides' edits.
    zotero.edit(*synced.zotero, {{"extra", "Theirs"}});
    if (out_in_zotero) zotero.edit(*synced.zotero, {{"deleted", 0}});

    EXPECT_THAT(sync().notices, IsEmpty());
    sync_until_quiet();
    EXPECT_EQ(card(id).title, "Renamed here");
    EXPECT_EQ(card(id).note, "A note, read again");
    EXPECT_EQ(card(id).zotero, synced.zotero);
    EXPECT_EQ(card(id).zotero_note, synced.zotero_note);
    EXPECT_EQ(zotero.data(*synced.zotero)["title"], "Renamed here");
    EXPECT_EQ(zotero.data(*synced.zotero)["extra"], "Theirs");
    EXPECT_EQ(zotero.data(*synced.zotero)["deleted"], 0);
    EXPECT_THAT(zotero.data(*synced.zotero_note)["note"].get<std::string>(),
                HasSubstr("read again"));
  }
  // Two rounds, each with an item and a note. A copy made in either round would show up as a
  // further key.
  EXPECT_THAT(zotero.keys(), SizeIs(4));
  EXPECT_THAT(load_sync_state(space, *read_link(space)).trashed, IsEmpty());
}

TEST_F(SyncPassTest, OfCardsRestoredTogetherOneChangedInTheTrashMeanwhileIsAddedAnew) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Kept"});
  add_card({.id = "link0002", .kind = CardKind::Link, .title = "Changed", .note = "A note"});
  sync_until_quiet();
  const std::string kept = *card("link0001").zotero;
  const Card changed = card("link0002");
  const std::vector<std::string> tokens = {remove_here("link0001"), remove_here("link0002")};
  sync();
  for (const std::string& token : tokens) undo_removal(token);
  // A collaborator edits the second item between this pass's reading and its write.
  zotero.before_next_restore = [&] { zotero.edit(*changed.zotero, {{"extra", "Theirs"}}); };

  // Only the changed item is given up. The card restored beside it keeps its key, so one conflict
  // doesn't spoil the others in the pass.
  EXPECT_THAT(sync().notices,
              ElementsAre("\u201cChanged\u201d changed in Zotero's trash after you removed it "
                          "here. Orvu leaves it there and adds the card to Zotero again as a new "
                          "item."));
  sync_until_quiet();
  EXPECT_EQ(card("link0001").zotero, kept);
  EXPECT_EQ(zotero.data(kept)["deleted"], 0);
  ASSERT_TRUE(card("link0002").zotero);
  EXPECT_NE(card("link0002").zotero, changed.zotero);
  // The old note belongs to the item that stays in the trash, so the new item gets a note of its
  // own.
  EXPECT_NE(card("link0002").zotero_note, changed.zotero_note);
  EXPECT_EQ(zotero.data(*changed.zotero)["deleted"], 1);
  // The kept item, the changed one in the trash and its replacement. A trashed item is still
  // counted in its collection; notes are children and aren't.
  EXPECT_THAT(zotero.items_in(zotero.root), SizeIs(3));
  EXPECT_THAT(zotero.children_of(*card("link0002").zotero), SizeIs(1));
  EXPECT_THAT(load_sync_state(space, *read_link(space)).restored, IsEmpty());
}

TEST_F(SyncPassTest, AnUndoOfARemovalThatZoterosEditAlreadyUndidLeavesOneCard) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Kept"});
  sync_until_quiet();
  const std::string key = *card("link0001").zotero;
  const std::string token = remove_here("link0001");
  // An edit in Zotero outweighs a removal here, so the next pass makes the card again by itself.
  // The Undo that follows mustn't leave a second card for the same item.
  zotero.edit(key, {{"title", "Renamed in Zotero"}});
  EXPECT_THAT(sync().notices,
              ElementsAre("\u201cRenamed in Zotero\u201d changed in Zotero after you removed it "
                          "here, so Orvu brought it back."));
  ASSERT_THAT(cards(), SizeIs(1));

  undo_removal(token);
  sync_until_quiet();
  EXPECT_THAT(cards(), SizeIs(1));
  EXPECT_THAT(zotero.keys(), ElementsAre(key));
}

TEST_F(SyncPassTest, AConflictedCardFileTrashesNothing) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Kept", .note = "Note"});
  sync_until_quiet();
  const Card synced = card("link0001");
  const std::string name = load_board(space).cards[0].path;
  const std::string text = project.read("research/" + name);
  // Git's conflict markers keep the file from being read as a card. The pass must tell a card that
  // it can't read from one that was removed, because the latter would send the item and its note
  // to the trash.
  project.write("research/" + name, "<<<<<<< HEAD\n" + text + "=======\nx\n>>>>>>> theirs\n");

  sync();
  EXPECT_FALSE(zotero.data(*synced.zotero).contains("deleted"));
  EXPECT_FALSE(zotero.data(*synced.zotero_note).contains("deleted"));
}

TEST_F(SyncPassTest, AnUnreadableLayoutFailsThePassAndChangesNothing) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "A"});
  sync_until_quiet();
  project.write("research/layout.json", "<<<<<<< HEAD\n{}\n=======\n{}\n>>>>>>> b\n");
  // Taken after the layout was spoilt, so the comparison covers only what the failing pass does.
  const auto files = project.files();
  EXPECT_THROW(sync(), SyncFailure);
  EXPECT_EQ(project.files(), files);
}

TEST_F(SyncPassTest, AnItemDeletedInZoteroRemovesAnUntouchedCardAndKeepsAnEditedOne) {
  add_card({.id = "untouch1", .kind = CardKind::Link, .title = "Untouched"});
  add_card({.id = "edited01", .kind = CardKind::Link, .title = "Edited", .note = "Old note"});
  add_card({.id = "newnote1", .kind = CardKind::Link, .title = "Note only", .note = "Was"});
  sync_until_quiet();
  const Card untouched = card("untouch1");
  const Card edited = card("edited01");
  const Card noted = card("newnote1");
  edit_card("edited01", [](Card& card) { card.title = "Edited here"; });
  edit_card("newnote1", [](Card& card) { card.note = "Is"; });
  // The three items are gone altogether and not in the trash, so a card that is kept can't return
  // to its old item.
  for (const Card* gone : {&untouched, &edited, &noted}) zotero.delete_for_good(*gone->zotero);

  const SyncReport report = sync();
  EXPECT_EQ(report.removed, 1u);
  // An edit to the title or to the note alone is enough to keep a card, and each kept card is
  // named in a notice. The untouched one goes without a word.
  EXPECT_THAT(report.notices,
              testing::UnorderedElementsAre(HasSubstr("Edited here"), HasSubstr("Note only")));
  // The removed card's file is put aside under .orvu rather than deleted.
  EXPECT_THAT(project.files(".orvu"), testing::Contains(HasSubstr("research-removed/")));
  const Card readded = card("edited01");
  ASSERT_TRUE(readded.zotero);
  EXPECT_NE(readded.zotero, edited.zotero);
  EXPECT_EQ(zotero.data(*readded.zotero)["title"], "Edited here");
  EXPECT_EQ(card("newnote1").note, "Is");
  EXPECT_THAT(cards(), SizeIs(2));
  sync_until_quiet();
}

TEST_F(SyncPassTest, ConnectedCardsRemovedInZoteroTogetherBothGo) {
  // Each pair is connected, so each card's relations name the other's item.
  add_card(
      {.id = "trash001", .kind = CardKind::Link, .title = "Trashed", .connections = {"trash002"}});
  add_card({.id = "trash002", .kind = CardKind::Quote, .quote = "Trashed too"});
  add_card({.id = "gone0001", .kind = CardKind::Link, .title = "Gone", .note = "A note"});
  add_card({.id = "gone0002",
            .kind = CardKind::Quote,
            .connections = {"gone0001"},
            .quote = "Gone too"});
  add_card({.id = "stays001", .kind = CardKind::Link, .title = "Stays"});
  sync_until_quiet();
  // When one item of a pair goes, the relation that its partner holds may go too. That mustn't
  // pass for an edit to the partner's card, because an edited card is kept when its item
  // disappears.
  for (const char* id : {"trash001", "trash002"}) zotero.edit(*card(id).zotero, {{"deleted", 1}});
  for (const char* id : {"gone0001", "gone0002"}) zotero.delete_for_good(*card(id).zotero);

  const SyncReport report = sync();
  EXPECT_EQ(report.removed, 4u);
  EXPECT_THAT(report.notices, IsEmpty());
  ASSERT_THAT(cards(), SizeIs(1));
  EXPECT_EQ(cards()[0].title, "Stays");
  sync_until_quiet();
}

TEST_F(SyncPassTest, ACardRemovedHereWhoseNoteChangedInZoteroComesBackWithThatNote) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Back", .note = "Before"});
  sync_until_quiet();
  const Card synced = card("link0001");
  std::filesystem::remove(project.path() / "research" / load_board(space).cards[0].path);
  // Changes the child note and leaves the item alone, so the pass has to look at both before it
  // trashes either.
  zotero.edit(*synced.zotero_note, {{"note", "<p>After</p>"}});

  const SyncReport report = sync();
  EXPECT_THAT(report.notices, ElementsAre(HasSubstr("brought it back")));
  const Card back = card("link0001");
  EXPECT_EQ(back.note, "After");
  // The note's key stays the same, so the returned card is tied to the note that was edited and
  // not to a copy.
  EXPECT_EQ(back.zotero_note, synced.zotero_note);
  EXPECT_FALSE(zotero.data(*synced.zotero).contains("deleted"));
  EXPECT_FALSE(zotero.data(*synced.zotero_note).contains("deleted"));
  sync_until_quiet();
}

TEST_F(SyncPassTest, AConflictingWriteIsMergedAndSentAgain) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Mine", .url = "https://a.org"});
  sync_until_quiet();
  const std::string key = *card("link0001").zotero;
  edit_card("link0001", [](Card& card) { card.title = "Mine, edited"; });
  // Falls after the pass has read the library and just before it writes, so the write is based on
  // outdated data. Sending it again unmerged would risk losing the new address.
  zotero.before_next_post = [&] { zotero.edit(key, {{"url", "https://b.org"}}); };

  sync();
  EXPECT_EQ(zotero.data(key)["title"], "Mine, edited");
  EXPECT_EQ(zotero.data(key)["url"], "https://b.org");
  EXPECT_EQ(card("link0001").url, "https://b.org");
  sync_until_quiet();
}

TEST_F(SyncPassTest, AFieldEditedDuringThePassStaysAsTheUserLeftIt) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Before", .note = "Mine"});
  sync_until_quiet();
  zotero.edit(*card("link0001").zotero, {{"title", "From Zotero"}});

  // Opened by hand rather than through `sync`, because the edit below has to fall between the
  // opening, which reads the board, and the pass, which works with what was read.
  SyncContext context = open_sync_context({.space = space,
                                           .remote = zotero,
                                           .link = *read_link(space),
                                           .collections = zotero.collections()});
  edit_card("link0001", [](Card& card) { card.note = "Typed meanwhile"; });
  sync_pass(std::move(context));

  // Each side's field survives: the pulled title is written into the card as it is on disk by
  // then, not over it with the note that the pass had read.
  EXPECT_EQ(card("link0001").title, "From Zotero");
  EXPECT_EQ(card("link0001").note, "Typed meanwhile");
  sync_until_quiet();
  EXPECT_THAT(json_text(zotero.children_of(*card("link0001").zotero).front().data["note"]),
              HasSubstr("Typed meanwhile"));
}

TEST_F(SyncPassTest, ACardThatCantBeSavedWithItsKeyLeavesTheOthersOfItsBatchSaved) {
  for (const char* id : {"link0001", "link0002", "link0003"}) {
    add_card({.id = id, .kind = CardKind::Link, .title = "Before", .url = "https://a.org"});
  }
  // Runs when the batch is about to be sent. One card gets an edit that has to be kept; another
  // loses its file, so its key can't be saved.
  zotero.before_next_post = [&] {
    edit_card("link0001", [](Card& card) { card.title = "Typed meanwhile"; });
    std::filesystem::remove(project.path() / "research" / load_board(space).cards[1].path);
  };

  EXPECT_THAT(failure_of([&] { sync(); }), HasSubstr("couldn't save the synced cards"));
  EXPECT_EQ(card("link0001").title, "Typed meanwhile");
  // The batch has already created the items in Zotero. Without their keys on disk the next pass
  // couldn't tell that these two cards have been sent.
  expect_saved_with_keys({"link0001", "link0003"});
}

TEST_F(SyncPassTest, ACardFileEditedElsewhereWhileItsBatchIsWrittenKeepsTheEditAndGetsItsKey) {
  for (const char* id : {"link0001", "link0002"}) {
    add_card({.id = id, .kind = CardKind::Link, .title = "Before", .url = "https://a.org"});
  }
  const Board board = load_board(space);
  const auto first = std::ranges::find(board.cards, "link0001",
                                       [](const CardEntry& entry) { return entry.card.id; });
  const Path file = project.path() / "research" / first->path;
  int edits = 0;
  // Written in place, as some editors do, after the batch read the card and before its rename.
  before_write = [&](const Path& target) {
    // Only the first write to this card's file is overtaken by an edit; later ones go through.
    // Writes to other files return before `edits` is counted up.
    if (target != file || edits++ > 0) return;
    std::string text = read_file(file);
    text.replace(text.find("Before"), 6, "Edited elsewhere");
    std::ofstream(file, std::ios::trunc) << text;
  };

  sync();
  // The first write met the edit and was done over, so the hook saw this file twice. One write
  // would mean that the edit had been overwritten or the key not saved.
  EXPECT_EQ(edits, 2);
  EXPECT_EQ(card("link0001").title, "Edited elsewhere");
  expect_saved_with_keys({"link0001", "link0002"});
}

TEST_F(SyncPassTest, SavingCardsTogetherPassesOnTheRecordingsOwnFailureAsItIs) {
  add_card({.id = "link0001", .kind = CardKind::Link, .title = "Before", .url = "https://a.org"});
  // The callback throws once with nothing waiting to be saved and once with a card held back, and
  // its own message has to come through in both cases.
  for (const bool holds_a_save : {false, true}) {
    SyncContext context = open_context();
    EXPECT_EQ(failure_of([&] {
                save_cards_together(context, [&] {
                  if (holds_a_save) {
                    Card changed = context.board.cards[0].card;
                    changed.title = "Held";
                    save_card_if_changed(context, 0, std::move(changed));
                  }
                  throw Error("recording failed");
                });
              }),
              "recording failed")
        << holds_a_save;
  }
  // The save that was held when the callback threw is still written.
  EXPECT_EQ(card("link0001").title, "Held");
}

TEST_F(SyncPassTest, AttachmentsUploadOnceAndTakeZoterosNewFile) {
  uploads = true;
  project.write("research/files/pdf00001-paper.pdf", "%PDF-1 first");
  add_card({.id = "pdf00001",
            .kind = CardKind::Pdf,
            .title = "Paper",
            .file = "files/pdf00001-paper.pdf"});
  sync_until_quiet();
  const std::string key = *card("pdf00001").zotero;
  EXPECT_EQ(zotero.file(key), "%PDF-1 first");
  EXPECT_EQ(zotero.data(key)["linkMode"], "imported_file");
  EXPECT_EQ(zotero.data(key)["contentType"], "application/pdf");

  // Only Zotero's file changes, so it has to replace the one in the space. The downloaded file
  // mustn't then count as an edit made here and be uploaded again.
  zotero.replace_file(key, "%PDF-1 second");
  sync_until_quiet();
  EXPECT_EQ(project.read("research/files/pdf00001-paper.pdf"), "%PDF-1 second");
  EXPECT_EQ(zotero.file(key), "%PDF-1 second");
}

TEST_F(SyncPassTest, FullStorageOnAReuploadPausesTheCardAndKeepsItsItem) {
  uploads = true;
  project.write("research/files/pdf00001-paper.pdf", "%PDF-1 first");
  add_card({.id = "pdf00001",
            .kind = CardKind::Pdf,
            .title = "Paper",
            .url = "https://a.org/p",
            .file = "files/pdf00001-paper.pdf"});
  sync_until_quiet();
  const std::string key = *card("pdf00001").zotero;
  project.write("research/files/pdf00001-paper.pdf", "%PDF-1 longer second");
  zotero.storage_full = true;

  const SyncReport report = sync();
  EXPECT_THAT(report.notices, ElementsAre(HasSubstr("wasn't uploaded")));
  // The item already holds the first file, so a failed second upload must neither trash it nor
  // take its key from the card.
  EXPECT_FALSE(zotero.data(key).contains("deleted"));
  EXPECT_EQ(card("pdf00001").zotero, key);
  const size_t uploads_tried = std::ranges::count(zotero.calls, "upload_file");
  // No time has passed, so the card is still paused: the pass makes no further attempt, and the
  // count of calls stays the same.
  sync();
  EXPECT_EQ(std::ranges::count(zotero.calls, "upload_file"), uploads_tried);
  // A day in seconds. By then the pass tries the upload again, this time with room in the storage.
  now += 86'400;
  zotero.storage_full = false;
  sync();
  EXPECT_EQ(zotero.file(key), "%PDF-1 longer second");
}

TEST_F(SyncPassTest, ManyUploadsAndRemovalsWriteTheStateNowAndThenRatherThanAfterEach) {
  uploads = true;
  constexpr int count = 20;
  add_pdf_cards(count);
  sync();
  EXPECT_EQ(std::ranges::count(zotero.calls, "upload_file"), count);
  // A state written after each upload would make at least 20 writes.
  EXPECT_LT(state_writes(), count);
  // Every upload was recorded: none is made again.
  sync_until_quiet();
  EXPECT_EQ(std::ranges::count(zotero.calls, "upload_file"), count);

  for (const CardEntry& entry : load_board(space).cards) {
    std::filesystem::remove(project.path() / "research" / entry.path);
  }
  // Leaves out the writes of the uploads, so the next count is for the removals alone.
  written.clear();
  const SyncReport report = sync();
  EXPECT_EQ(report.pushed, uint64_t(count));
  EXPECT_LT(state_writes(), count);
  for (const std::string& key : zotero.keys()) EXPECT_EQ(zotero.data(key)["deleted"], 1) << key;
  sync_until_quiet();
  EXPECT_THAT(cards(), IsEmpty());
}

TEST_F(SyncPassTest, UploadsAndRemovalsCutShortByALostConnectionKeepWhatWasDone) {
  uploads = true;
  constexpr int count = 20;
  add_pdf_cards(count);
  zotero.connection_lasts = 12;
  EXPECT_THAT(failure_of([&] { sync(); }), HasSubstr("offline"));
  zotero.connection_lasts.reset();
  zotero.calls.clear();
  sync_until_quiet();
  // 12 of the 20 files went up before the connection failed, which leaves 8. If the cut pass had
  // lost its record of them, all 20 would be sent again.
  EXPECT_EQ(std::ranges::count(zotero.calls, "upload_file"), count - 12);

  for (const CardEntry& entry : load_board(space).cards) {
    std::filesystem::remove(project.path() / "research" / entry.path);
  }
  zotero.connection_lasts = 12;
  EXPECT_THAT(failure_of([&] { sync(); }), HasSubstr("offline"));
  // The units of the 12 cards trashed before the cut are gone from the saved state, and the other
  // 8 stay for the next pass to finish.
  EXPECT_THAT(load_sync_state(space, *read_link(space)).units, SizeIs(count - 12));
}

TEST_F(SyncPassTest, RemovalsAreSavedBeforeThePushThatFollowsThem) {
  for (const char* id : {"link0001", "link0002", "link0003"}) {
    add_card({.id = id, .kind = CardKind::Link, .title = "Paper", .url = "https://a.org"});
  }
  sync_until_quiet();
  for (const CardEntry& entry : load_board(space).cards) {
    if (entry.card.id != "link0003") {
      std::filesystem::remove(project.path() / "research" / entry.path);
    }
  }
  add_card({.id = "link0004", .kind = CardKind::Link, .title = "New", .url = "https://b.org"});
  // Strikes at the post of link0004, by which time the two removals have been sent.
  zotero.before_next_post = [] {
    throw ApiError::offline("the connection failed, you might be offline");
  };

  EXPECT_THAT(failure_of([&] { sync(); }), HasSubstr("offline"));
  const State state = load_sync_state(space, *read_link(space));
  // The removals are on record although the pass failed. link0004 has no unit, since its post
  // never went through.
  EXPECT_THAT(state.units, ElementsAre(testing::Key("link0003")));
}

TEST_F(SyncPassTest, WritesGoInBatchesOfFifty) {
  for (int n = 0; n < 51; ++n) {
    add_card({.id = fmt::format("card{:04}", n),
              .kind = CardKind::Link,
              .title = fmt::format("Card {}", n)});
  }
  sync();
  // 50 cards go in the first post and 1 in the second. Zotero's API takes at most 50 items in one
  // write request.
  EXPECT_EQ(std::ranges::count(zotero.calls, "post_items"), 2);
  EXPECT_THAT(zotero.items_in(zotero.root), SizeIs(51));
}

TEST_F(SyncPassTest, ARefusedTrashIsToldOnceAndTriedAgain) {
  add_card({.id = "card0001", .kind = CardKind::Link, .title = "One"});
  add_card({.id = "card0002", .kind = CardKind::Link, .title = "Two"});
  sync_until_quiet();
  const std::string key = *card("card0001").zotero;
  for (const CardEntry& entry : load_board(space).cards) {
    std::filesystem::remove(project.path() / "research" / entry.path);
  }
  zotero.refuse_patches = "status 500, Internal error";

  const SyncReport refused = sync();
  // Both cards were refused, yet one notice covers them.
  EXPECT_THAT(refused.notices,
              ElementsAre("Zotero didn't move a card you removed to its trash: status 500, "
                          "Internal error"));
  EXPECT_EQ(refused.pushed, 0u);
  zotero.refuse_patches.reset();
  // The refused cards stayed in the state, so the next pass still knows of both removals and sends
  // them.
  EXPECT_EQ(sync().pushed, 2u);
  EXPECT_EQ(zotero.data(key)["deleted"], 1);
}

TEST_F(SyncPassTest, AFileCardWithoutUploadsOrAnAddressIsToldOnceThenUploadedWhenTurnedOn) {
  project.write("research/files/pdf00001-scan.pdf", "%PDF-1 scan");
  add_card({.id = "pdf00001", .kind = CardKind::Pdf, .file = "files/pdf00001-scan.pdf"});
  // The card has no title, so the notice names it by its kind.
  EXPECT_THAT(sync().notices, ElementsAre("a pdf card isn't in Zotero yet because file "
                                          "uploads are off and it has no web address. Turn on "
                                          "file uploads in Settings to add it."));
  // Nothing has changed since, so the pass stays silent although the card still isn't in Zotero.
  EXPECT_THAT(sync().notices, IsEmpty());
  EXPECT_THAT(zotero.keys(), IsEmpty());

  // Turning uploads on is enough: the waiting card goes out without being edited.
  uploads = true;
  sync_until_quiet();
  const std::string key = *card("pdf00001").zotero;
  EXPECT_EQ(zotero.data(key)["linkMode"], "imported_file");
  EXPECT_EQ(zotero.file(key), "%PDF-1 scan");
}

TEST_F(SyncPassTest, AnArxivLinkBecomesAPreprintWithItsRecord) {
  lookup = [](const std::string& link) -> std::optional<std::string> {
    // Answers only for the full address with its v2, which shows that the lookup is given the link
    // as the card has it and not the shortened number.
    if (link != "https://arxiv.org/abs/2101.00001v2") return std::nullopt;
    return "@misc{x, title = {Attention {Is} Everything}, author = {Lovelace, Ada and "
           "Babbage, Charles}, year = {2021}, month = mar}";
  };
  add_card({.id = "link0001", .kind = CardKind::Link, .url = "https://arxiv.org/abs/2101.00001v2"});
  sync_until_quiet();
  const Json item = data_of_card("link0001");
  EXPECT_EQ(item["itemType"], "preprint");
  // The inner braces, which BibTeX uses to protect capitals, are dropped. Below, year 2021 and
  // month mar become 2021-03, and the authors are split at "and" into two creators.
  EXPECT_EQ(item["title"], "Attention Is Everything");
  EXPECT_EQ(item["date"], "2021-03");
  EXPECT_EQ(item["repository"], "arXiv");
  // The version is cut off here: 2101.00001v2 gives arXiv:2101.00001.
  EXPECT_EQ(item["archiveID"], "arXiv:2101.00001");
  EXPECT_THAT(item["creators"], SizeIs(2));
  // The card had no title of its own, so the one from the record is written back to it.
  EXPECT_EQ(card("link0001").title, "Attention Is Everything");
}

TEST_F(SyncPassTest, AFileThatCantBeDownloadedKeepsTheVersionAndComesAgain) {
  // Added without a file behind it, so the download has nothing to fetch.
  const std::string key = zotero.add({{"itemType", "attachment"},
                                      {"linkMode", "imported_file"},
                                      {"filename", "paper.pdf"},
                                      {"title", "Paper"},
                                      {"collections", {zotero.root}}});
  const SyncReport failed = sync();
  EXPECT_THAT(failed.notices, ElementsAre(HasSubstr("couldn't download \u201cPaper\u201d")));
  // No card is made without its file. The item mustn't count as pulled either, or later passes
  // could skip it.
  EXPECT_THAT(cards(), IsEmpty());

  zotero.replace_file(key, "%PDF-1 paper");
  sync_until_quiet();
  ASSERT_THAT(cards(), SizeIs(1));
  const Card made = cards().front();
  EXPECT_EQ(made.kind, CardKind::Pdf);
  EXPECT_EQ(project.read("research/" + *made.file), "%PDF-1 paper");
}

TEST(ZoteroSyncLabels, CardsAreNamedByTheirFirstWordsOrTheirKind) {
  // 60 characters still stand whole. The next title, 56 y's followed by more text, is longer even
  // after its two spaces are joined into one, so it is cut after the y's, with no space before the
  // dots. A blank title falls back to the quote, and a card without any text to its kind.
  const std::string sixty(60, 'x');
  const struct {
    Card card;
    std::string label;
  } cases[] = {
      {{.kind = CardKind::Link, .title = "  Many   words\nhere "}, "\u201cMany words here\u201d"},
      {{.kind = CardKind::Link, .title = sixty}, "\u201c" + sixty + "\u201d"},
      {{.kind = CardKind::Link, .title = std::string(56, 'y') + "  zz" + sixty},
       "\u201c" + std::string(56, 'y') + "...\u201d"},
      {{.kind = CardKind::Quote, .title = " ", .quote = "Quoted"}, "\u201cQuoted\u201d"},
      {{.kind = CardKind::Pdf}, "a pdf card"},
      {{.kind = CardKind::Image}, "a image card"},
  };
  for (const auto& [card, label] : cases) EXPECT_EQ(card_label(card), label);
}

TEST(ZoteroSyncLinks, ArxivAndDoiLinksAreRecognised) {
  const struct {
    std::string url;
    LinkClass kind;
  } cases[] = {
      {"https://arxiv.org/abs/2101.00001v2", ArxivLink{"2101.00001"}},
      {"https://export.arxiv.org/pdf/math/123v3.pdf", ArxivLink{"math/123"}},
      {"https://arxiv.org/abs/1234v5", ArxivLink{"1234v5"}},
      {"https://arxiv.org/abs/2101.00001v", ArxivLink{"2101.00001v"}},
      {"https://arxiv.org/list/2101.00001", {}},
      {" https://WWW.www.ArXiv.org/abs/2101.00001 ", ArxivLink{"2101.00001"}},
      {"https://doi.org/10.1000/xyz", DoiLink{}},
      {"https://dx.doi.org/10.1000%2Fxyz", DoiLink{}},
      {"https://doi.org/10.1000", {}},
      {"https://doi.org/11.1000/xyz", {}},
      {"https://example.org/abs/2101.00001", {}},
      {"not a link", {}},
  };
  for (const auto& [url, kind] : cases) EXPECT_EQ(classify_link(url), kind) << url;
}

}  // namespace
}  // namespace orvu::zotero

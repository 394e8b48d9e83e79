#include <gmock/gmock.h>

#include <future>

#include "research/board.h"
#include "research/card_files.h"
#include "research/layout_file.h"
#include "research/zotero/json_values.h"
#include "research/zotero/link/link.h"
#include "research/zotero/sync/pass.h"
#include "testing/stand_in.h"
#include "testing/temp_folder.h"

namespace orvu::zotero {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

const LibraryRef user_library{LibraryKind::User, 7};

/// A project's research space, synchronised through the real web client.
struct Space {
  TempFolder project;
  ResearchSpaces spaces;
  // Built from the two members above, so it must stay declared after them.
  ResearchSpace space = spaces.resolve_research_space(project.path());

  std::vector<Card> cards() const {
    std::vector<Card> cards;
    for (CardEntry& entry : load_board(space).cards) cards.push_back(std::move(entry.card));
    return cards;
  }

  // Returns the first card with this title, or null. The pointer points into the caller's vector,
  // which must outlive it. Titles are optional, so a card without one doesn't match even an empty
  // title.
  const Card* find(const std::vector<Card>& cards, std::string_view title) const {
    const auto found = std::ranges::find(cards, std::optional<std::string>(title), &Card::title);
    return found == cards.end() ? nullptr : &*found;
  }

  std::vector<std::string> card_texts() const {
    std::vector<std::string> texts;
    for (const std::string& name : project.files("research")) {
      if (name.ends_with(".md")) texts.push_back(project.read("research/" + name));
    }
    return texts;
  }
};

class SyncWithStandIn : public testing::Test {
 protected:
  // The body runs after all members are initialised, so the collection key and both spaces are
  // ready here. Without these links, sync() would dereference an empty read_link result.
  SyncWithStandIn() {
    for (Space* linked : {&here, &there}) {
      write_link(linked->space, {.library = user_library, .collection = root}, {});
    }
  }

  void TearDown() override { EXPECT_THAT(zotero.call("keyLeaks"), IsEmpty()); }

  SyncReport sync(Space& space, bool uploads = true) {
    ZoteroClient client{api_address, key, {}};
    ZoteroApi api{client, user_library};
    ApiRemote remote{api};
    return sync_pass(open_sync_context({.space = space.space,
                                        .remote = remote,
                                        .link = *read_link(space.space),
                                        .collections = api.collections(),
                                        .options = {.upload_files = uploads}}));
  }

  // Adds 1 for each logged API request that isn't a GET. Callers compare two counts, so requests
  // made while seeding don't matter.
  size_t writes() {
    size_t count = 0;
    for (const Json& request : zotero.call("requests")) {
      count += request["origin"] == "api" && request["method"] != "GET";
    }
    return count;
  }

  /// Syncs until a pass gets through, then checks that the next one writes nothing anywhere.
  void sync_until_quiet(Space& space) {
    // The limit ends the loop even if the project never settles; the checks below then report it.
    for (int pass = 0; pass < 8; ++pass) {
      try {
        const SyncReport report = sync(space);
        if (!report.changed_files && report.pushed == 0) break;
      } catch (const SyncFailure&) {
        // A fault of the stand-in's; the next pass picks up where this one stopped.
      }
    }
    const size_t before = writes();
    const auto texts = space.card_texts();
    // Runs outside the try block, so a failure in this pass fails the test instead of being
    // retried.
    const SyncReport quiet = sync(space);
    EXPECT_EQ(writes(), before);
    EXPECT_FALSE(quiet.changed_files);
    EXPECT_EQ(space.card_texts(), texts);
  }

  Json items() { return zotero.call("dump", lib)["items"]; }

  // Declared before the members that call it, because members are initialised in declaration
  // order.
  StandIn zotero{"zotero-web"};
  // Read once: the stand-in's controls take one thread at a time, and passes run on another.
  const std::string api_address = zotero.text("api");
  const std::string key = zotero.text("key");
  const std::string lib = zotero.text("userLibrary");
  const std::string root = zotero.call("addCollection", lib, "Orvu / Paper")["key"];
  Space here;
  Space there;
};

TEST_F(SyncWithStandIn, CardsWithANoteAQuoteAPdfAGroupAndAConnectionReachASecondProject) {
  create_card_file(here.space,
                   {.id = "link0001",
                    .kind = CardKind::Link,
                    .title = "Analytical Engine",
                    .url = "https://example.org/engine",
                    .created = "2024-01-01T00:00:00Z",
                    .note = "Read **twice**."},
                   {});
  create_card_file(here.space,
                   {.id = "quote001",
                    .kind = CardKind::Quote,
                    .title = "On looms",
                    .created = "2024-01-01T00:00:00Z",
                    .connections = {"link0001"},
                    .quote = "The engine weaves algebraic patterns."},
                   {});
  here.project.write("research/files/pdf00001-paper.pdf", "%PDF-1.4 the paper");
  create_card_file(here.space,
                   {.id = "pdf00001",
                    .kind = CardKind::Pdf,
                    .title = "Paper",
                    .file = "files/pdf00001-paper.pdf",
                    .created = "2024-01-01T00:00:00Z"},
                   {});
  Layout layout;
  layout.groups.push_back({.id = "g1", .name = "Reading", .cards = {"link0001"}, .named = true});
  write_layout(here.space, layout, {});

  // The order matters: the first project must have pushed its cards before the second one looks
  // for them.
  sync_until_quiet(here);
  sync_until_quiet(there);

  const std::vector<Card> cards = there.cards();
  ASSERT_THAT(cards, SizeIs(3));
  const Card* link = there.find(cards, "Analytical Engine");
  const Card* quote = there.find(cards, "On looms");
  const Card* pdf = there.find(cards, "Paper");
  // Stops the test before a missing card's null pointer is dereferenced below.
  ASSERT_TRUE(link && quote && pdf);
  EXPECT_EQ(link->note, "Read **twice**.");
  EXPECT_EQ(quote->quote, "The engine weaves algebraic patterns.");
  // Zotero's relations have no direction, so either end may hold the connection.
  const auto connections = [](const Card* card) { return card->connections; };
  // One end must hold the connection and the other none, for example 0 + 1; a connection stored on
  // both cards would give 2.
  EXPECT_EQ(connections(link).size() + connections(quote).size(), 1u);
  EXPECT_TRUE(connections(quote) == std::vector{link->id} ||
              connections(link) == std::vector{quote->id});
  ASSERT_TRUE(pdf->file);
  // Follows the path on the arrived card, so the check doesn't depend on the file keeping its
  // name.
  EXPECT_EQ(there.project.read("research/" + *pdf->file), "%PDF-1.4 the paper");
  const Layout arrived = read_layout(there.space);
  ASSERT_THAT(arrived.groups, SizeIs(1));
  EXPECT_EQ(arrived.groups[0].name, "Reading");
  EXPECT_THAT(arrived.groups[0].cards, ElementsAre(link->id));

  // Whatever the second project did, the first one finds nothing new.
  sync_until_quiet(here);
  EXPECT_THAT(here.cards(), SizeIs(3));
}

// The first stored key would climb out of its path if put into an address, and the second would
// add a query. The card must still sync and end up with usable keys.
TEST_F(SyncWithStandIn, KeysFromFilesThatAreNoKeysNeverReachAnAddress) {
  create_card_file(here.space,
                   {.id = "link0001",
                    .kind = CardKind::Link,
                    .title = "Edited by hand",
                    .created = "2024-01-01T00:00:00Z",
                    .zotero = "../../keys/current",
                    .zotero_note = "ABCD2345?x=1",
                    .note = "A note."},
                   {});
  sync_until_quiet(here);

  for (const Json& request : zotero.call("requests")) {
    const std::string target = request["target"];
    EXPECT_THAT(target, testing::Not(HasSubstr(".."))) << target;
    EXPECT_THAT(target, testing::Not(HasSubstr("x=1"))) << target;
  }
  const std::vector<Card> cards = here.cards();
  ASSERT_THAT(cards, SizeIs(1));
  ASSERT_TRUE(cards[0].zotero && cards[0].zotero_note);
  EXPECT_TRUE(is_item_key(*cards[0].zotero));
  EXPECT_EQ(items()[*cards[0].zotero]["data"]["title"], "Edited by hand");
  EXPECT_THAT(json_text(items()[*cards[0].zotero_note]["data"]["note"]), HasSubstr("A note."));
}

TEST_F(SyncWithStandIn, ManyItemsConvergeThroughConflictsRateLimitsAndBrokenConnections) {
  for (int n = 0; n < 250; ++n) {
    zotero.call("createItem", lib,
                Json{{"itemType", "webpage"},
                     {"title", fmt::format("Page {}", n)},
                     {"collections", {root}}});
  }
  for (int n = 0; n < 20; ++n) {
    create_card_file(here.space,
                     {.id = fmt::format("card{:04}", n),
                      .kind = CardKind::Link,
                      .title = fmt::format("Card {}", n),
                      .created = "2024-01-01T00:00:00Z"},
                     {});
  }
  // The 250 seeded items make the listing reach offsets 100 and 200. The first is refused once
  // here, and the second is held further down.
  zotero.call("fail", Json{{"method", "GET"}, {"path", "start=100"}}, 1,
              Json{{"kind", "status"}, {"status", 429}, {"retryAfter", 1}});
  zotero.call("fail", Json{{"method", "POST"}, {"path", "/items$"}}, 1,
              Json{{"kind", "close-before"}});
  zotero.call("fail", Json{{"method", "POST"}, {"path", "/items$"}}, 2,
              Json{{"kind", "status"}, {"status", 412}});
  zotero.call("hold", Json{{"method", "GET"}, {"path", "start=200"}}, 1);

  // Syncs on another thread, because the held request blocks the pass until this thread calls
  // release.
  auto passes = std::async(std::launch::async, [&] { sync_until_quiet(here); });
  // Makes sure the listing is already under way, so the item created next really arrives in the
  // middle of it.
  zotero.call("waitForHeld");
  const std::string edited = zotero.call("createItem", lib,
                                         Json{{"itemType", "webpage"},
                                              {"title", "Added between pages"},
                                              {"collections", {root}}})["key"];
  zotero.call("release");
  // Waits for the passes to end before the board is read here, and rethrows what they threw.
  passes.get();

  const std::vector<Card> cards = here.cards();
  std::set<std::string> keys;
  for (const Card& card : cards) {
    ASSERT_TRUE(card.zotero) << *card.title;
    // Insertion fails for a key seen before, which would mean two cards share one item.
    EXPECT_TRUE(keys.insert(*card.zotero).second) << *card.title;
  }
  size_t top_level = 0;
  const Json stored = items();
  for (const auto& [key, item] : stored.items()) {
    top_level += !item["data"].contains("parentItem");
    EXPECT_TRUE(keys.contains(key)) << json_text(item["data"]["title"]);
  }
  // Together with the unique keys, this shows that cards and items match one to one, so a repeated
  // POST left no stray item.
  EXPECT_EQ(top_level, cards.size());
  // 250 seeded items, 20 local cards and the one added during the listing make 271.
  EXPECT_THAT(cards, SizeIs(271));
  EXPECT_TRUE(keys.contains(edited));
}

}  // namespace
}  // namespace orvu::zotero

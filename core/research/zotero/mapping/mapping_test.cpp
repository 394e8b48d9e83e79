/*
 * Checks the mapping between cards and items in both directions on small boards built in memory.
 * The first two tests send a card or an item across and back and compare the results. The third
 * mixes links of the board with foreign ones and checks that writing keeps the latter, and the
 * last follows cards through groups as their collections change. The helpers build a board with
 * one subcollection and a card in which every given field counts as changed.
 */
#include <gmock/gmock.h>

#include "research/zotero/mapping/card_to_item.h"
#include "research/zotero/mapping/item_to_card.h"
#include "research/zotero/mapping/remote_fields.h"
#include "research/zotero/mapping/stored_fields.h"

namespace orvu::zotero {
namespace {

using testing::ElementsAre;

// The names come out in alphabetical order, because ItemData is a sorted map; the expectations
// below rely on that.
std::vector<std::string> names_of(const ItemData& data) {
  std::vector<std::string> names;
  for (const auto& [name, value] : data) names.push_back(name);
  return names;
}

SyncedBoard board_of(std::vector<Card> cards, Layout layout = {}) {
  std::vector<CardEntry> entries;
  // Members in braces are initialized in order, so the path reads the id before the card is moved
  // away.
  for (Card& card : cards) entries.push_back({.path = card.id + ".md", .card = std::move(card)});
  SyncedBoard board{.link = {.library = {LibraryKind::Group, 7}, .collection = "ROOT0000"},
                    .cards = IndexedCards(std::move(entries)),
                    .layout = IndexedLayout(std::move(layout)),
                    .collection_keys = {"ROOT0000", "SUB00000"}};
  return board;
}

/// The card that `item` makes when it is new: every field counts as changed.
Card card_from_item(CardKind kind, const ItemData& item) {
  Card card{.id = "k2new000", .kind = kind};
  // Names such as "collections" may be in the list too; apply_item_fields passes over them, so a
  // card made here has no connections or group from the item.
  apply_item_fields(card, item, names_of(item));
  return card;
}

TEST(ZoteroMapping, AQuoteCardBecomesANoteItemAndComesBackWhole) {
  const Card quote{
      .id = "k2quote0",
      .kind = CardKind::Quote,
      .title = "Engines & <minds>",
      .url = "https://example.org/essay?a=1&b=2",
      .site = "The Essay",
      .topics = {" history", "engines", ""},
      .quote = "The engine weaves\r\nalgebraic patterns.\r\n\r\nAs the loom weaves flowers.",
      .note =
          "Read with:\n\n- Babbage\n  - *Passages*, ch. 8\n- Menabrea\n\n```\nlet x = 1;\n  "
          "indented\n```\n\n| Year | Work |\n| --- | --- |\n| 1843 | Notes \\| sketch |"};
  const SyncedBoard board = board_of({quote});
  const ItemData item = *build_item_fields(board, quote.id);
  // Title, quote and address have no fields of their own in a note item; they travel inside the
  // HTML of "note".
  EXPECT_THAT(names_of(item), ElementsAre("collections", "itemType", "note", "tags"));
  EXPECT_EQ(item_field(item, "itemType"), "note");
  // The blank topic is gone, " history" is trimmed and the rest is sorted.
  EXPECT_EQ(item_field(item, "tags"), Json({"engines", "history"}));
  EXPECT_EQ(item_field(item, "collections"), Json({"ROOT0000"}));
  // A single line break within the quote becomes <br>, and a blank line starts a new paragraph.
  // The special characters of the title and the address are escaped.
  EXPECT_THAT(json_text(item_field(item, "note")),
              testing::StartsWith("<h1>Engines &amp; &lt;minds&gt;</h1>\n<blockquote><p>The engine "
                                  "weaves<br>algebraic patterns.</p><p>As the loom weaves "
                                  "flowers.</p></blockquote>\n<p><a "
                                  "href=\"https://example.org/essay?a=1&amp;b=2\">The "
                                  "Essay</a></p>\n<p>Read with:</p>"));

  const Card back = card_from_item(CardKind::Quote, item);
  EXPECT_EQ(back.title, quote.title);
  // Line breaks return as plain "\n", so the quote is compared with its normalized text rather
  // than with the original.
  EXPECT_EQ(back.quote, "The engine weaves\nalgebraic patterns.\n\nAs the loom weaves flowers.");
  EXPECT_EQ(back.url, quote.url);
  EXPECT_EQ(back.note, quote.note);
  EXPECT_THAT(back.topics, ElementsAre("engines", "history"));
  // The item type passes through the stored fields on its way in, so this also checks that a plain
  // note leaves nothing behind there.
  EXPECT_EQ(back.zotero_fields, std::nullopt);
  // The site is only the link's label: coming back, the card keeps its own.
  Card returned = back;
  returned.site = quote.site;
  // Building the item again has to give the same fields, or an unchanged card would look edited
  // after a round trip.
  EXPECT_EQ(build_item_fields(board_of({returned}), back.id), item);
}

TEST(ZoteroMapping, AJournalArticleKeepsEveryFieldAndGetsNoAddress) {
  const Json creators = parse_json(R"([{"creatorType": "author", "firstName": "Ada",
      "lastName": "Lovelace"}, {"creatorType": "editor", "name": "Royal Society"}])");
  // Filled through put_item_field, so that the nested creators have the sorted form that the
  // comparison below expects.
  ItemData article;
  for (const auto& [name, value] : std::initializer_list<std::pair<std::string, Json>>{
           {"itemType", "journalArticle"},
           {"title", "Notes on the Engine"},
           {"creators", creators},
           {"DOI", "10.1000/xyz"},
           {"publicationTitle", "Scientific Memoirs"},
           {"volume", "3"},
           {"date", "1843"},
           {"extra", "Original: Sketch of the Analytical Engine"},
           {"abstractNote", "Translated, with notes."},
           {"websiteTitle", "Archive"},
           {"tags", {"engines"}},
           {"collections", {"ROOT0000"}}}) {
    put_item_field(article, name, value);
  }

  const Card card = card_from_item(CardKind::Link, article);
  EXPECT_EQ(card.title, "Notes on the Engine");
  // The article has no "url", so the card's address is made from its DOI.
  EXPECT_EQ(card.url, "https://doi.org/10.1000/xyz");
  EXPECT_EQ(card.description, "Translated, with notes.");
  // "websiteTitle" fills the site for web pages alone. For a journal article it goes to the stored
  // fields, and the comparison with the whole article below shows that it isn't lost.
  EXPECT_EQ(card.site, std::nullopt);
  EXPECT_EQ(stored_item_type(card), "journalArticle");

  const ItemData sent = card_item_fields(board_of({card}), card);
  EXPECT_EQ(sent, article);
  // An address that merely follows from the DOI must not be sent back as if the item had one.
  EXPECT_FALSE(sent.contains("url"));

  // An address that the user gives the card is sent, and one that Zotero gives is kept.
  Card edited = card;
  edited.url = "https://example.org/notes";
  EXPECT_EQ(item_field(card_item_fields(board_of({edited}), edited), "url"),
            "https://example.org/notes");
  ItemData with_address = article;
  put_item_field(with_address, "url", "https://example.org/zotero");
  // The item now has an address of its own. It replaces the typed one, and the step that derives
  // an address from the DOI stands back.
  apply_item_fields(edited, with_address, {"url", "DOI"});
  EXPECT_EQ(edited.url, "https://example.org/zotero");
}

TEST(ZoteroMapping, RelationsAndCollectionsOutsideTheBoardSurviveAWrite) {
  // A connects to B and to a card without an item, while C connects to A. This covers an own
  // connection, an incoming one and one that Zotero can't know.
  const Card a{.id = "k2a00000", .kind = CardKind::Note, .connections = {"k2b00000", "k2none00"}};
  const Card b{.id = "k2b00000", .kind = CardKind::Note};
  const Card c{.id = "k2c00000", .kind = CardKind::Note, .connections = {"k2a00000"}};
  Layout layout;
  layout.groups = {{.id = "g1", .cards = {"k2x"}}, {.id = "g2", .cards = {"k2a00000"}}};
  SyncedBoard board = board_of({a, b, c}, layout);
  // A is in g2, which mirrors the subcollection, so its item belongs there and not in the board's
  // own collection.
  board.link.groups = {{"g2", "SUB00000"}};
  for (const auto& [card, key] :
       {std::pair{"k2a00000", "AAAAAAAA"}, {"k2b00000", "BBBBBBBB"}, {"k2c00000", "CCCCCCCC"}}) {
    board.bind_item_key(card, key);
  }

  const ItemData local = card_item_fields(board, a);
  // Relations count in both directions: B comes from A's connection and C from its own connection
  // to A. The card without a key is left out.
  EXPECT_EQ(item_field(local, "relations"), Json({"BBBBBBBB", "CCCCCCCC"}));
  EXPECT_EQ(item_field(local, "collections"), Json({"SUB00000"}));

  const Json remote =
      parse_json(R"({"relations": {"owl:sameAs": "http://zotero.org/groups/7/items/OLD",
      "dc:relation": ["http://zotero.org/groups/7/items/CCCCCCCC",
                      "http://zotero.org/users/1/items/ELSEWHERE"]},
      "collections": ["ROOT0000", "OTHER000"], "tags": [{"tag": "kept", "type": 1}]})");
  // The board's relations come first and the foreign one follows. C is in both lists but is
  // written once, and the other predicate passes through.
  EXPECT_EQ(*item_links_from_card(board, "relations", local, remote), parse_json(R"({
      "owl:sameAs": "http://zotero.org/groups/7/items/OLD",
      "dc:relation": ["http://zotero.org/groups/7/items/BBBBBBBB",
                      "http://zotero.org/groups/7/items/CCCCCCCC",
                      "http://zotero.org/users/1/items/ELSEWHERE"]})"));
  // The board's own collection gives way to the subcollection, while the key outside the space is
  // kept.
  EXPECT_EQ(*item_links_from_card(board, "collections", local, remote),
            Json({"SUB00000", "OTHER000"}));
  ItemData tagged;
  put_item_field(tagged, "tags", Json({"kept", "new"}));
  // The known tag is written back whole with its type, and the new one has just its text.
  EXPECT_EQ(*item_links_from_card(board, "tags", tagged, remote),
            parse_json(R"([{"tag": "kept", "type": 1}, {"tag": "new"}])"));
  // The card has no such field but the item does, so an empty text is written to clear it.
  EXPECT_EQ(
      *item_links_from_card(board, "abstractNote", local, parse_json(R"({"abstractNote": "x"})")),
      "");
  // For a new item there is nothing to clear, so the field isn't written at all.
  EXPECT_EQ(item_links_from_card(board, "abstractNote", local, Json()), std::nullopt);

  // Coming back, the relation that C holds stays C's, and the card without an item stays.
  Card from_zotero = a;
  ItemData related;
  put_item_field(related, "relations", Json({"CCCCCCCC"}));
  // The item no longer names B, so that connection goes. C is skipped because its card already
  // holds the relation.
  apply_item_relations(board, from_zotero, related);
  EXPECT_THAT(from_zotero.connections, ElementsAre("k2none00"));
}

TEST(ZoteroMapping, AnItemsSubcollectionDecidesItsCardsGroup) {
  const Card a{.id = "k2a00000"};
  const Card b{.id = "k2b00000"};
  Layout layout;
  // A starts in two groups. Moving it leaves g1 with B alone and g2 with nobody, so g2 is swept
  // together with the group that was empty from the start.
  layout.groups = {{.id = "g1", .cards = {"k2a00000", "k2b00000"}},
                   {.id = "g2", .cards = {"k2a00000"}},
                   {.id = "empty"}};
  SyncedBoard board = board_of({a, b}, layout);
  board.collection_names = {{"SUB00000", "Engines"}};
  const auto in_collections = [](Json keys) {
    ItemData item;
    put_item_field(item, "collections", std::move(keys));
    return item;
  };

  apply_item_collections(board, a.id, in_collections({"ROOT0000", "SUB00000"}));
  EXPECT_TRUE(board.link_dirty && board.layout_dirty);
  ASSERT_EQ(board.layout->groups.size(), 2);
  // A reference into the layout's groups, good until a later move drops groups and shifts the
  // rest; its last use comes before that.
  const Layout::Group& made = board.layout->groups[1];
  EXPECT_EQ(made.name, "Engines");
  EXPECT_THAT(made.cards, ElementsAre(a.id));
  EXPECT_EQ(board.link.groups.at(made.id), "SUB00000");
  EXPECT_EQ(board.layout.group_of(a.id), made.id);
  EXPECT_THAT(board.layout->groups[0].cards, ElementsAre(b.id));

  board.layout_dirty = false;
  // The link now leads to the group made before, and the card is already in it, so nothing may be
  // marked as changed.
  apply_item_collections(board, a.id, in_collections({"SUB00000"}));
  EXPECT_FALSE(board.layout_dirty);
  // The board's own collection alone stands for no group. B leaves g1, which is then empty and
  // dropped, and one group remains.
  apply_item_collections(board, b.id, in_collections({"ROOT0000"}));
  EXPECT_TRUE(board.layout_dirty);
  ASSERT_EQ(board.layout->groups.size(), 1);
  EXPECT_EQ(board.layout.group_of(b.id), std::nullopt);
}

}  // namespace
}  // namespace orvu::zotero

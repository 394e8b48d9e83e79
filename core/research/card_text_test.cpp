/*
 * Checks that a card comes through its Markdown file and its JSON unchanged, that hand-written
 * files are read leniently, and that refusals give the expected reason. `full_card` and
 * `full_text` are the same card in two forms, and must be changed together: one test compares them
 * in both directions, and a JSON test uses the card again.
 */
#include "research/card_text.h"

#include <gmock/gmock.h>

#include "base/text.h"
#include "research/yaml_scalar.h"
#include "testing/checks.h"

namespace orvu {
namespace {

// Its values are the awkward ones: a title with a colon, quotes and `#`, a topic that looks like a
// number, a connection that can't carry a note, a quote that starts with an empty line, and a note
// with `---` and `>` in it. `Title` differs from the known `title` by its capital, so it is an
// extra key and may repeat.
Card full_card() {
  return {.id = "abc12345",
          .kind = CardKind::Quote,
          .title = "2024: \"Yes\" #1",
          .url = "https://example.org/a",
          .file = "files/abc12345-a.pdf",
          .created = "2024-03-05T07:08:09Z",
          .fetch_failed = "2024-03-06",
          .zotero_note = "K2",
          .zotero_fields = R"({"extra": "a  b"})",
          .topics = {"optics", "1999"},
          .connections = {"b1", "not plain"},
          .connection_notes = {{"b1", "see: page 3"}},
          .quote = "\nalpha",
          .note = "beta\n\n---\n> gamma",
          .extra = {{"Title", "mine"}, {"tags", "[a, b c]"}, {"Title", ""}}};
}

// The text starts straight after the parenthesis, since front matter must open on the first line.
// The quote's empty line is a bare `>`, and the blank line after `> alpha` is what keeps the later
// `> gamma` in the note.
constexpr std::string_view full_text = R"(---
id: abc12345
kind: quote
title: "2024: \"Yes\" #1"
url: https://example.org/a
file: files/abc12345-a.pdf
created: 2024-03-05T07:08:09Z
fetch-failed: 2024-03-06
zotero-note: K2
zotero-fields: "{\"extra\": \"a  b\"}"
topics:
  - optics
  - "1999"
connections:
  - b1: "see: page 3"
  - not plain
Title: mine
tags: [a, b c]
Title: ""
---

>
> alpha

beta

---
> gamma
)";

TEST(CardText, ACardSurvivesItsFileWhateverTheLineEndings) {
  EXPECT_EQ(format_card_text(full_card()), full_text);
  EXPECT_EQ(parse_card_text(full_text), full_card());
  // The same card with a UTF-8 byte order mark and CRLF line ends, neither of which may leave a
  // trace in the values.
  EXPECT_EQ(parse_card_text("\xEF\xBB\xBF" + replace_all(full_text, "\n", "\r\n")), full_card());
}

TEST(CardText, NoValueCanAddLinesToTheFrontMatter) {
  // The title tries to close the front matter and add a second `id`. Its line breaks become
  // spaces, which leaves one quoted line.
  const Card card = {.id = "a",
                     .title = " x\n---\nid: b ",
                     .site = " ",
                     .zotero_fields = "{\n}",
                     .topics = {"", "p\nq"},
                     .connections = {"c", " c", "", "d e"},
                     .connection_notes = {{"d e", "lost"}, {"z", "unconnected"}},
                     .extra = {{"id", "b"}, {"k:", "v"}, {"k", "[1,\n2]"}}};
  // The blank `site`, the empty topic and the repeated `c` are gone. `d e` stays connected but
  // loses its note, as a space isn't allowed in an id that carries one, and the note for `z` has
  // no connection. Of the extra keys, `id` is dropped as a known key and `k:` for its colon.
  EXPECT_EQ(format_card_text(card),
            "---\nid: a\nkind: note\ntitle: \"x --- id: b\"\ntopics:\n  - p q\n"
            "connections:\n  - c\n  - d e\nk: [1, 2]\n---\n");
}

TEST(CardText, ReadsWhatPeopleWrite) {
  // The text is in two raw strings so that the two spaces after the closing `---` can be seen;
  // they must not stop it from closing.
  const Card card = parse_card_text(R"(---
- stray
# id: comment
id: first
id : 'it''s'
kind:  LINK
  url: indented
no colon
: no key
title: unused
  -
topics: [a, 'b, c', "d\", e", ]
- f
connections: [x: one, x: two, y]
authors:
  - Doe
  - 1999
---)"
                                    "  "
                                    R"(

> not a quote
)");
  // Of the two ids the last counts, with its doubled quote read as one. The unindented `- f` still
  // joins `topics`, the lone dash under `title` leaves it without text, and the `>` line stays in
  // the note because the card is a link.
  EXPECT_EQ(card, (Card{.id = "it's",
                        .kind = CardKind::Link,
                        .topics = {"a", "b, c", "d\", e", "f"},
                        .connections = {"x", "y"},
                        .connection_notes = {{"x", "one"}},
                        .note = "> not a quote",
                        .extra = {{"authors", "[Doe, \"1999\"]"}}}));
}

TEST(CardText, SaysWhyATextIsNoCard) {
  // The opening line must be exactly `---`, so a trailing space spoils it, and an indented `---`
  // doesn't close. A list under `id` and a blank `kind` count as missing.
  const std::pair<const char*, const char*> cases[] = {
      {"---", "the file doesn't start with front matter (a line with ---)"},
      {"--- \nid: a\n---", "the file doesn't start with front matter (a line with ---)"},
      {"---\nid: a\n ---\n", "the front matter has no closing --- line"},
      {"---\nid: [a]\n---", "the front matter has no id"},
      {"---\nid: a\nkind: ' '\n---", "the front matter has no kind"},
      {"---\nid: a\nkind: memo\n---", "\"memo\" isn't a card kind Orvu knows"},
  };
  for (const auto& [text, reason] : cases) {
    EXPECT_EQ(failure_of([&] { parse_card_text(text); }), reason) << text;
  }
}

TEST(YamlScalar, QuotesOnlyWhatWouldReadAsSomethingElse) {
  // Unquoted, these would read as nothing, a number, a boolean, null, a mapping or a comment, or
  // would lose or garble characters at their ends.
  for (const std::string value : {"", "2024", "-1", ".5", "1.", "1E+5", "+inf", "No", "~", "0x1F",
                                  "a: b", "a:", "a #b", "@a", "'a'", "a\u00A0", "a\x01", "a\x7F"}) {
    EXPECT_THAT(quote_yaml_scalar(value), testing::StartsWith("\"")) << value;
    EXPECT_EQ(unquote_yaml_scalar(quote_yaml_scalar(value)), value);
  }
  // Near misses that stay bare: `0X1F` has a capital X, `1e` lacks its exponent, and the `#` of
  // `C#` follows no space.
  for (const char* value : {"Yesterday", "0X1F", "12:30", "1,5", "1e", ".", "C#", "é\"\\"}) {
    EXPECT_EQ(quote_yaml_scalar(value), value);
  }
  // Broken quoting is read leniently: an unknown escape keeps its backslash, a missing closing
  // quote is overlooked, and a lone `'` stands for itself.
  EXPECT_EQ(unquote_yaml_scalar(R"("\q")"), "\\q");
  EXPECT_EQ(unquote_yaml_scalar("\"abc"), "abc");
  EXPECT_EQ(unquote_yaml_scalar("'"), "'");
}

TEST(CardJson, AnEntryIsOneFlatObjectThatReadsBackAsItsCard) {
  const Json json = encode_json(CardEntry{.path = "a.md", .file_size = 7, .card = full_card()});
  EXPECT_THAT(
      dump_json(json),
      testing::StartsWith(
          R"({"path":"a.md","page":null,"fileSize":7,"id":"abc12345","kind":"quote","title":)"));
  // The 23 fields of the card plus `path`, `page` and `fileSize`.
  EXPECT_EQ(json.size(), 26);
  EXPECT_EQ(dump_json(json["extra"][0]), R"(["Title","mine"])");
  // The entry's own keys are ignored when it is read as a card, so an entry can be sent back as it
  // came.
  EXPECT_EQ(decode_json<Card>(json), full_card());
  EXPECT_EQ(decode_json<Card>(parse_json(R"({"id":"a","kind":"note","created":""})")),
            Card{.id = "a"});
}

TEST(CardJson, RefusesWhatIsNoCard) {
  // The `note` case lacks an id as well, yet the wrong type is what gets reported. Null is refused
  // there because `note` is plain text, while an optional field takes it as unset.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"kind":"note"})", "missing field `id`"},
      {R"({"note":null})", "invalid type: null, expected a string"},
      {R"({"extra":[["a"]]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"extra":[["a","b","c"]]})", "invalid length 3, expected fewer elements in array"},
      {R"(["a","pdf",null])", "invalid length 8, expected struct Card with 23 elements"},
  };
  for (const auto& [text, reason] : cases) {
    EXPECT_EQ(failure_of([&] { decode_json<Card>(parse_json(text)); }), reason) << text;
  }
}

}  // namespace
}  // namespace orvu

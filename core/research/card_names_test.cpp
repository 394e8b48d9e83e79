/*
 * Checks slugs, the names of cards and imported files, ids, and the kinds derived from files and
 * drafts, mostly with tables of inputs and expected results. Ids and creation times differ from
 * run to run, so they are matched by pattern or taken from the result.
 */
#include "research/card_names.h"

#include <gmock/gmock.h>

#include <set>

#include "research/draft.h"
#include "research/slug.h"

namespace orvu {
namespace {

TEST(Slug, KeepsWordsInAsciiAndCutsBetweenThem) {
  EXPECT_EQ(slugify("  Ærøskøbing Straße!", 48), "aeroskobing-strasse");
  EXPECT_EQ(slugify("Q&A: 2 + 2", 48), "q-a-2-2");
  EXPECT_EQ(slugify("日本語 ---", 48), "");
  EXPECT_EQ(slugify("abcde fgh!", 9), "abcde-fgh");
  // In this case and the next the limit falls inside the second word. Here the cut goes back to
  // the word's start, but with the shorter `abc` in front the word itself is cut.
  EXPECT_EQ(slugify("abcd efghijk", 9), "abcd");
  EXPECT_EQ(slugify("abc defghijk", 9), "abc-defgh");
  EXPECT_EQ(slugify("abcdefgh ijk", 9), "abcdefgh");
}

TEST(CardNames, AFileIsNamedAfterTheFirstFieldWithWords) {
  const std::pair<Card, const char*> cases[] = {
      {{.title = "Hello, World", .url = "https://a.org"}, "hello-world"},
      {{.title = "日本語", .url = "https://www.www.site.org/a/attention.pdf?q#f"},
       "site-attention"},
      {{.url = "https://news.site.org/abs/2301.12345/"}, "news-site-abs"},
      {{.url = "site.org/read.chapter"}, "site-read-chapter"},
      {{.url = "https://site.org"}, "site"},
      {{.file = "files/id1-my-paper.pdf", .quote = "q"}, "my-paper"},
      {{.quote = "A quote", .note = "n"}, "a-quote"},
      {{.note = "# A note"}, "a-note"},
      {{.kind = CardKind::Image, .url = "://"}, "image"},
  };
  // Copies each case, as the table is constant and the id has yet to be set. It must be `id1`, the
  // prefix to be stripped from `files/id1-my-paper.pdf`.
  for (auto [card, base] : cases) {
    card.id = "id1";
    EXPECT_EQ(card_file_stem(card), std::string(base) + "-id1");
  }
}

TEST(CardNames, OnlyVisibleMarkdownFilesAreCards) {
  EXPECT_TRUE(is_card_file_name("a.md"));
  for (const char* name : {".md", "x.page.md", ".hidden.md", "a/b.md", "a\\b.md", "A.MD"}) {
    EXPECT_FALSE(is_card_file_name(name)) << name;
  }
  // The length is given because the string would otherwise end at its NUL and be tested as `a`.
  EXPECT_FALSE(is_card_file_name(std::string_view("a\0.md", 5)));
}

TEST(CardNames, AnImportedFileGivesNameKindAndTitle) {
  const std::tuple<const char*, const char*, CardKind, const char*> cases[] = {
      {"/home/me/Résumé 2024.PDF", "id-resume-2024.pdf", CardKind::Pdf, "Résumé 2024"},
      {"C:\\me\\data.tar.gz", "id-data-tar.gz", CardKind::File, "data.tar"},
      {"日本語 .jpeg", "id-file.jpeg", CardKind::Image, "日本語"},
      {"x.markdown1", "id-x-markdown1", CardKind::File, "x.markdown1"},
      {".pdf", "id-file.pdf", CardKind::Pdf, ".pdf"},
  };
  for (const auto& [path, name, kind, title] : cases) {
    // Starts from a note to show that the extension replaces the kind.
    const Card card = build_card_from_file({.kind = CardKind::Note}, path);
    EXPECT_EQ(make_import_name("id", path), name);
    EXPECT_EQ(card.kind, kind) << path;
    EXPECT_EQ(card.title, title);
  }
}

TEST(Draft, ItsContentsDecideTheKind) {
  EXPECT_EQ(build_card_from_draft({.url = "u", .quote = "q"}).kind, CardKind::Link);
  // A blank address doesn't make a link.
  EXPECT_EQ(build_card_from_draft({.url = " ", .quote = "q"}).kind, CardKind::Quote);
  EXPECT_EQ(build_card_from_draft({.kind = CardKind::Pdf, .url = "u"}).kind, CardKind::Pdf);
  const Card card = build_card_from_draft({.title = " ", .note = " n\n"});
  // The id and creation time are made during the call, so the expected card borrows them. The
  // blank title must have become unset.
  EXPECT_EQ(card, (Card{.id = card.id, .created = card.created, .note = "n"}));
}

TEST(CardNames, IdsAreWellFormedAndDiffer) {
  std::set<std::string> ids;
  for (int count = 0; count < 200; ++count) ids.insert(make_card_id());
  // Among some 2 * 10^12 ids, 200 random ones clash with odds near 1 in 10^8.
  EXPECT_EQ(ids.size(), 200);
  EXPECT_THAT(ids, testing::Each(testing::MatchesRegex("[a-z][a-z0-9]{7}")));
}

}  // namespace
}  // namespace orvu

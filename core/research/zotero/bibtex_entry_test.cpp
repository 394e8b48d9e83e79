/*
 * Checks the way from BibTeX text to fields, plain Unicode and Zotero creators, with input that
 * mixes notations, nests braces or breaks off.
 */
#include "research/zotero/bibtex_entry.h"

#include <gmock/gmock.h>

#include "research/zotero/latex_text.h"

namespace orvu {
namespace {

using testing::ElementsAre;
using testing::Pair;

TEST(BibtexEntry, ReadsFieldsInEveryNotation) {
  // The braces in the note hide its inner quotation mark, so the value runs on to the next one.
  const auto entry = parse_bibtex_entry(
      R"(% @ Article {k, Title = {The {GPU} Book}, month = jan # " 1", note="a {"} b", x={}, year = 2020,})");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->type, "article");
  EXPECT_THAT(entry->fields,
              ElementsAre(Pair("title", "The {GPU} Book"), Pair("month", "jan 1"),
                          Pair("note", "a {\"} b"), Pair("x", ""), Pair("year", "2020")));
  // The only "}" closes the inner brace, so the value takes all that is left.
  EXPECT_EQ(parse_bibtex_entry("@misc{k, a = {never {closed}")->field("a"), "never {closed}");
  EXPECT_TRUE(parse_bibtex_entry("@misc{k}")->fields.empty());
  EXPECT_FALSE(parse_bibtex_entry("misc{k, a = 1} @"));
}

TEST(BibtexEntry, TurnsLatexIntoTextWithoutLosingLetters) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({\'E}mile \'{e} \"u \=a)", "Émile é ü a"},
      {R"(Mart\'{\i}nez Mart\'\i nez \^{\j} Y{\i}ld{\i}z)", "Martínez Martínez j Yıldız"},
      {R"(Stra\ss e Bj\o rn {\O}{\L}{\AA}{\AE}{\OE}{\oe})", "Straße Bjørn ØŁÅÆŒœ"},
      {R"(Fran\c cois \v{S}imon)", "Francois Simon"},
      {R"(The \LaTeX{} \emph{Book},~50\% 1--2---3\)", "The Book, 50% 1–2–3"},
  };
  for (const auto& [latex, text] : cases) EXPECT_EQ(latex_to_text(latex), text);
}

TEST(BibtexEntry, TellsPeopleFromInstitutions) {
  // The line breaks right behind an "and", so this also needs white space to be collapsed first.
  const auto entry = parse_bibtex_entry(R"(@book{k, editor = {Doe, Jane and Ludwig van Beethoven and
      {Barnes and Noble} and Plato and {\'E}mile {Zola} and others}})");
  EXPECT_EQ(bibtex_creators(*entry, "editor", "editor"), parse_json(R"([
    {"creatorType": "editor", "firstName": "Jane", "lastName": "Doe"},
    {"creatorType": "editor", "firstName": "Ludwig van", "lastName": "Beethoven"},
    {"creatorType": "editor", "name": "Barnes and Noble"},
    {"creatorType": "editor", "name": "Plato"},
    {"creatorType": "editor", "firstName": "Émile", "lastName": "Zola"}])"));
  EXPECT_EQ(bibtex_creators(*entry, "author", "author"), Json::array());
}

}  // namespace
}  // namespace orvu

#include "base/html_tokenizer.h"

#include <gtest/gtest.h>

namespace orvu {
namespace {

using namespace std::string_view_literals;
using Cases = std::initializer_list<std::pair<std::string_view, std::string_view>>;

/// The tokens as a browser would get them, with tags in square brackets.
std::string tokens_of(std::string_view html) {
  std::string shown;
  HtmlTokenizer tokenizer(html);
  while (const auto token = tokenizer.next()) {
    if (token->kind == HtmlToken::Kind::Text) {
      shown += token->text;
    } else if (token->kind == HtmlToken::Kind::EndTag) {
      shown += "[/" + token->name + "]";
    } else {
      shown += "[" + token->name;
      for (const auto& [name, value] : token->attributes) shown += " " + name + "=" + value;
      shown += token->self_closing ? " /]" : "]";
      tokenizer.switch_to(html_content_of(token->name));
    }
  }
  return shown;
}

void expect_tokens(Cases cases) {
  for (const auto& [html, expected] : cases) EXPECT_EQ(tokens_of(html), expected) << html;
}

TEST(HtmlTokenizer, ReadsTagsHoweverTheyAreWritten) {
  expect_tokens({
      {"\uFEFF<P Class = 'a>b'ID=x/ hidden>a\r\nb\0</P junk>"sv,
       "[p class=a>b id=x/ hidden=]a\nb[/p]"},
      {"<br/><a / b><i c=>", "[br /][a b=][i c=]"},
      {"1 < 2 <3 </> <?php ?></ x>a</", "1 < 2 <3  a</"},
      {"<!doctype html>a<!-- <b> -- -->b<!-->c<!--x--!>d<!-- open <p>", "abcd"},
      {"a<p title='never closed>b", "a"},
  });
}

TEST(HtmlTokenizer, DecodesCharacterReferences) {
  expect_tokens({
      {"&amp;&AMP &CounterClockwiseContourIntegral;&nvlt;&zwnj;", "&& ∳<\u20D2\u200C"},
      {"&notit; &notin; &hellip &bogus; & &#; &", "¬it; ∉ &hellip &bogus; & &#; &"},
      {"&#65&#x1F600;&#147;&#0;&#xD800;&#99999999999;", "A😀“\uFFFD\uFFFD\uFFFD"},
      {"<a href='?a&copy=1&amp;b&copy'>", "[a href=?a&copy=1&b©]"},
  });
}

TEST(HtmlTokenizer, ReadsRawContentUpToItsOwnEndTag) {
  expect_tokens({
      {"<title>a<b>&lt;</titles></TITLE >c", "[title]a<b><</titles>[/title]c"},
      {"<style></style><xmp>&lt;<p>", "[style][/style][xmp]&lt;<p>"},
      {"<script><!--<script></script>--></script>a", "[script]<!--<script></script>-->[/script]a"},
      {"<script><!--</script>a", "[script]<!--[/script]a"},
      {"<plaintext></plaintext>", "[plaintext]</plaintext>"},
  });
}

}  // namespace
}  // namespace orvu

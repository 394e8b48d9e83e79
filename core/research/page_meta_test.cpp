/*
 * Runs small HTML strings through `extract_page_meta` as if they came from one fixed address, and
 * checks the values, the text blocks and the Markdown that `build_saved_page` makes of the result.
 * Blocks are compared in a short text form, so one expected string states their kind, order and
 * content. Generated pages with counted words pin the limits down from both sides, such as 14
 * words against 15.
 */
#include "research/page_meta.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "research/saved_page.h"

namespace orvu {
namespace {

constexpr std::string_view address = "https://www.example.org/blog/post";

PageMeta read(std::string_view html) {
  return extract_page_meta(html, address);
}

std::string repeat(std::string_view text, std::size_t count) {
  return join(std::vector(count, text), "");
}

/// The blocks as "kind:text", parted by bars.
std::string blocks_of(std::string_view html) {
  std::vector<std::string> shown;
  for (const TextBlock& block : read(html).blocks) {
    // The letters stand in the order of `BlockKind`, so a `ListItem`, with value 2, shows as l.
    // Reordering the enum changes what the expected strings mean.
    shown.push_back(fmt::format("{}:{}", "hplqc"[static_cast<int>(block.kind)], block.text));
  }
  return join(shown, "|");
}

TEST(PageMeta, PicksEachValueByPreference) {
  // The first og:title is blank but still takes the key, so "Second" is never seen and the title
  // comes from the first `title` element with text. The empty `property` likewise hides the
  // og:description beside it.
  const PageMeta meta = read(R"(<head><title> </title><title>Plain &amp; simple</title>
    <meta property="og:title" content=" "><meta property="og:title" content="Second">
    <meta property="" name="og:description" content="Keyless">
    <meta name=" Description " content="What  it is">
    <meta name="twitter:site" content="@@ada"><meta itemprop="thumbnailUrl" content="../a b.png">
    <base href="https://ignored.org/"><link rel="Alternate CANONICAL" href="/post">)");
  EXPECT_EQ(meta.title, "Plain & simple");
  EXPECT_EQ(meta.description, "What it is");
  EXPECT_EQ(meta.site, "ada");
  EXPECT_EQ(meta.image, "https://www.example.org/a%20b.png");
  EXPECT_EQ(meta.url, "https://www.example.org/post");
}

TEST(PageMeta, GivesOnlyWebAddresses) {
  // The link offers a web address for both values, yet they stay absent: a preferred value with
  // another scheme isn't replaced by the next candidate.
  const PageMeta meta = read(R"(<meta property=og:url content="file:///etc/passwd">
    <meta property=og:image content="data:image/png;base64,AA"><link rel="canonical image_src" href=/x>)");
  EXPECT_EQ(meta.url, std::nullopt);
  EXPECT_EQ(meta.image, std::nullopt);
  EXPECT_EQ(meta.title, std::nullopt);
  EXPECT_EQ(meta.site, "example.org");
  // A link with the relation base changes what relative addresses start from, which the `base`
  // element above doesn't.
  EXPECT_EQ(read("<link rel=base href=//cdn.org/a/><link rel=image_src href=b>").image,
            "https://cdn.org/a/b");
}

TEST(PageMeta, CutsTheTextIntoBlocksAndLeavesFurnitureOut) {
  const std::pair<const char*, const char*> cases[] = {
      {"<head><style>p{}</style><body>a <b>b</b><p>c<br>d<p>e</div>f</br>g",
       "p:a b|p:c d|p:ef|p:g"},
      {"<ul><li>a<ol><li>b<li>c</ol>d<li>e</ul><h3>f</h3>", "l:a|l:b|l:c|p:d|l:e|h:f"},
      {"<pre>\n  a<br> b\n</pre><blockquote>c</blockquote>", "c:  a\n b|q:c"},
      {"<nav>a</nav><script>'</p><p>b'</script><p hidden>c</p><p aria-hidden=TRUE>d", "p:d"},
      {"<p class=Cookie-bar>a<p>x</p></p><i role=' Menu'>b</i><p id=navigational>c", "p:c"},
      {"<ul><li class=share>a<li>b</ul>", "l:b"},
      {"<header>a</header><article class=sidebar><header>b</header></article>", "p:b"},
  };
  for (const auto& [html, expected] : cases) EXPECT_EQ(blocks_of(html), expected) << html;
}

TEST(PageMeta, KeepsTheDeepestContainerThatHoldsMostWords) {
  // Each block's first letter tells where it came from: o outside `main`, m, a and b inside it.
  const auto initials = [](std::size_t main_words, std::size_t first_words,
                           std::size_t second_words) {
    std::string found;
    const auto html = fmt::format("<p>o<main>{}<article>{}</article><div role=main>{}</main>",
                                  "<p>" + repeat("m ", main_words) + "</p>",
                                  repeat("a ", first_words), repeat("b ", second_words));
    for (const TextBlock& block : read(html).blocks) found += block.text.front();
    return found;
  };
  // The article holds 60 of the 100 words in `main`, which is enough; with 59, in the next case,
  // it isn't.
  EXPECT_EQ(initials(39, 60, 1), "a");
  EXPECT_EQ(initials(40, 59, 1), "mab");
  EXPECT_EQ(initials(1, 1, 60), "b");
  // Here `main` has 39 of 40 words and still isn't chosen, so a large share doesn't suffice for so
  // short a text.
  EXPECT_EQ(initials(1, 37, 1), "omab");
}

TEST(PageMeta, ReadsOnBelowEndlessNesting) {
  // The script opens far below the depth limit and must still hide its content, or "code" would
  // come just before "End".
  const PageMeta meta = read(repeat("<main>x", 100'000) + "<script><p>code</script><h2>End");
  EXPECT_EQ(meta.blocks.back().text, "End");
  EXPECT_EQ(meta.blocks[meta.blocks.size() - 2].text, "x");
}

TEST(SavedPage, IsTheMainTextAsMarkdownUnderItsTitle) {
  const PageMeta meta = read(
      "<title>#1 Über uns – Blog</title><h1>#1 ÜBER uns</h1><h1>#1 Über uns</h1><h5>Deep</h5>"
      "<p>- dash<p>12. May<p>1999. Year<p>1.5 m<li># item</li><blockquote>Said</blockquote>"
      "<pre>a ``` b\n</pre>");
  EXPECT_EQ(
      build_saved_page(meta, address, "2024-03-05"),
      "# \\#1 Über uns – Blog\n\nSaved from <https://www.example.org/blog/post> on 2024-03-05.\n\n"
      "## #1 Über uns\n\n#### Deep\n\n\\- dash\n\n\\12. May\n\n1999. Year\n\n1.5 m\n\n"
      "- # item\n\n> Said\n\n```\na ''' b\n```\n");
}

TEST(SavedPage, NeedsFifteenWordsAndEndsAfterAMebibyte) {
  const auto page_of = [](const std::string& html) {
    return build_saved_page(read(html), "u", "d");
  };
  EXPECT_EQ(page_of(repeat("a ", 14)), std::nullopt);
  EXPECT_TRUE(page_of(repeat("a ", 15)).value().starts_with("# u\n"));
  // The first block is about 1.2 million bytes long. It crosses the limit but is kept whole, and
  // only the block after it is left out.
  EXPECT_TRUE(page_of(repeat("a ", 600'000) + "last<p>dropped").value().ends_with("last\n"));
}

}  // namespace
}  // namespace orvu

/*
 * Checks the conversions between note HTML and card Markdown against pairs of input and expected
 * output, in each direction and then there and back. The helpers parse and convert in one step, so
 * a case is just two strings. Results are compared character by character, which also pins down
 * line breaks and the form of each escape.
 */
#include <gtest/gtest.h>

#include "base/text.h"
#include "research/zotero/note_html.h"
#include "research/zotero/note_markdown.h"
#include "research/zotero/note_text.h"

namespace orvu {
namespace {

using Cases = std::initializer_list<std::pair<const char*, const char*>>;

std::string markdown_of(std::string_view html) {
  return note_html_to_markdown(parse_note_html(html));
}

std::string plain_text_of(std::string_view html) {
  return note_plain_text(parse_note_html(html));
}

// `EXPECT_EQ` goes on after a failure, so one run reports every wrong case, each with its input.
void expect_conversions(std::string (*convert)(std::string_view), Cases cases) {
  for (const auto& [input, expected] : cases) EXPECT_EQ(convert(input), expected) << input;
}

// Damaged input is part of the cases: the stray "</u>" is ignored, the open "<b>" runs to the end,
// and the self-closing "<a href=u />" gives nothing. In the table the header has one cell and the
// next row two, so the header is widened with an empty cell.
TEST(NoteToMarkdown, KeepsWhatACardCanHold) {
  expect_conversions(
      markdown_of,
      {
          {" <!-- nothing --> <head><title>a</title></head><p>&nbsp;</p>", ""},
          {"<div data-schema-version=9>\n<p>a\n&nbsp;*b* <br> "
           "c</p>\n<h2>d<br>e</h2><h3></h3><hr></div>",
           "a *b* \nc\n\n## d e\n\n---"},
          {"<p><strong>a <i>b</i></strong>, <s>c</s></u>, <code>d  e</code>, <b>open",
           "**a *b***, ~~c~~, `d e`, **open**"},
          {"<p><a href=' u '>a</a> <a href=u>u</a> <a href=u><img src=x></a> <a>b</a><a href=u />",
           "[a](u) <u> <u> b"},
          {"<ol start=7>lost<li></li><li><p>a</p><p>b</p><ul><li>c</li></ul></li></ol>",
           "2. a\n   b\n   - c"},
          {"<blockquote><p>a</p><pre> b<br>  c\n\n</pre></blockquote>",
           "> a\n>\n> ```\n>  b\n>   c\n> ```"},
          {"<table><tr><th>a</th></tr><tbody><tr></tr><tr><td></td><td>b|c</td></tr></table>",
           "| a |  |\n| --- | --- |\n|  | b\\|c |"},
      });
}

// Blanks inside an element move outside its markers, and cells or blocks that flow together are
// parted by one blank.
TEST(NoteToMarkdown, NeverJoinsWords) {
  expect_conversions(
      markdown_of,
      {
          {"<p><b>very </b>good<i> <b> and</b></i><a href=u> so </a>on<b> </b>x<code> y</code>",
           "**very** good ***and*** [so](u) on x `y`"},
          {"<div><b>a</b> <i>b</i></div>", "**a** *b*"},
          {"<tr><td><p>a</p><p>b</p>c</td></tr>", "| a b c |\n| --- |"},
      });
  expect_conversions(
      plain_text_of,
      {
          {"<h1> a<b> b </b>c <br> d </h1>", "a b c\nd"},
          {"<blockquote><p> a </p><p> </p><div><p>\nb</p></div>c</blockquote>", "a\n\nb c"},
      });
}

// The tree stops growing at 64 levels, which keeps the recursive converters off the end of the
// stack. Text below that depth must still arrive, while a `script` opened there must still hide
// its own.
TEST(NoteToMarkdown, SurvivesEndlessNesting) {
  for (const std::string tag : {"<b>", "<blockquote>", "<ul><li>", "<table><tr><td>", "<div>"}) {
    const auto markdown = markdown_of(join(std::vector(100'000, tag), "") + "kept<script>hidden");
    EXPECT_TRUE(contains(markdown, "kept")) << tag;
    EXPECT_FALSE(contains(markdown, "hidden")) << tag;
  }
}

// "[ ]" and "$x$" stay plain text because the parser's flags turn on only tables and
// strikethrough.
TEST(MarkdownToNote, WritesTheFormsThatSnapshotsHold) {
  expect_conversions(
      markdown_to_note_html,
      {
          {" \n", ""},
          {"    \"a\" -- $x$ & <u>b</u> &copy; &notit; 1 < 2\nc  \n~~d~~\n\n## e\n***",
           "<p>\"a\" -- $x$ &amp; <u>b</u> © &amp;notit; 1 &lt; 2\nc<br "
           "/>\n<del>d</del></p>\n<h2>e</h2>\n<hr />"},
          {"- [ ] a\n  > b\n\n3. c\n\n4. d",
           "<ul>\n<li>[ ] a\n<blockquote>\n<p>b</p>\n</blockquote>\n</li>\n</ul>\n"
           "<ol start=\"3\">\n<li>\n<p>c</p>\n</li>\n<li>\n<p>d</p>\n</li>\n</ol>"},
          {"```c'' x\na < b\n```",
           "<pre><code class=\"language-c&#39;&#39;\">a &lt; b\n</code></pre>"},
          {"[a](<ü ?b&c'> \"it's\") <me@a.org> ![*x*\n\"y\"](z)",
           "<p><a href=\"%C3%BC%20?b&amp;c&#x27;\" title=\"it&#39;s\">a</a> "
           "<a href=\"mailto:me@a.org\">me@a.org</a> <img src=\"z\" alt=\"x &quot;y&quot;\" "
           "/></p>"},
          {"a | b\n:-- | ---\n1 | 2",
           "<table><thead><tr><th style=\"text-align: left\">a</th><th>b</th></tr></thead><tbody>\n"
           "<tr><td style=\"text-align: left\">1</td><td>2</td></tr>\n</tbody></table>"},
      });
}

// Only Markdown in the form that the converter itself writes can come back unchanged, such as "-"
// for bullets. In the third text a pipe after one backslash is written with 2 * 1 + 1 = 3 of them,
// and the pipe in code with 1, which reading halves to 0.
TEST(Notes, ComeBackFromZoteroAsTheyWent) {
  for (const char* markdown : {
           "# Title\n\n> One\n>\n> Two\n\n1. **a** [b](https://a.org/)\n   - `c`\n\n```\n  d\n```",
           "| only |\n| --- |",
           "|  | a\\|b |\n| --- | --- |\n| `c\\|d` | $\\\\\\|x\\\\\\|$ |",
           "- a\n\n  | b |\n  | --- |\n  | c |\n\n  d",
       }) {
    const std::string html = markdown_to_note_html(markdown);
    EXPECT_EQ(markdown_of(html), markdown) << html;
  }
}

}  // namespace
}  // namespace orvu

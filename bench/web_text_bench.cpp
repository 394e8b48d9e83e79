// Reading web pages and converting Zotero notes, for ordinary and for hostile input.

#include "research/page_meta.h"
#include "research/zotero/note_html.h"
#include "research/zotero/note_markdown.h"
#include "runner/figure.h"

namespace orvu::bench {
namespace {

// Repeats small pieces of HTML or Markdown up to a fixed size and times the readers and converters
// on the result. Ordinary and malformed input share one limit, so a reader whose work grows faster
// than its input shows up as a missed target.
constexpr size_t page_size = 5 * 1024 * 1024;
constexpr size_t note_size = 1'000'000;

// Appends whole pieces, so the result can pass `size` by less than one piece: "<b>" up to 2000
// gives 667 tags, 2001 bytes.
std::string filled(std::string text, std::string_view piece, size_t size) {
  while (text.size() < size) text += piece;
  return text;
}

void measure_page(const std::string& name, const std::string& html) {
  const double time = median_time([&] { extract_page_meta(html, "https://example.org/"); }, 3);
  report({"extracting a 5 MiB page: " + name, time, "ms", 500});
}

void measure_note(const std::string& name, const std::string& html) {
  const double time = median_time([&] { note_html_to_markdown(parse_note_html(html)); }, 3);
  report({"a 1 MB note to Markdown: " + name, time, "ms", 200});
}

void measure_all() {
  constexpr std::string_view paragraph =
      R"(<p class="body text">Some <b>bold</b> words &amp; a <a href="/next">link</a>.</p>)";
  measure_page("an article", filled("<article>", paragraph, page_size));
  // No container is closed, so the depth grows with every piece, to about 749,000.
  measure_page("nested containers", filled("", "<main>x", page_size));
  // No `</i>` has a partner, so a search through the open elements would pass all 667 `<b>` each
  // time.
  measure_page("stray end tags", filled(filled("", "<b>", 2000), "</i>", page_size));

  measure_note("paragraphs", filled("", paragraph, note_size));
  measure_note("unclosed tags", filled("", "<b>x ", note_size));

  const std::string markdown =
      filled("", "Some **bold** words & a [link](/next).\n\n- One\n\n", note_size);
  report({"a 1 MB note to HTML", median_time([&] { markdown_to_note_html(markdown); }), "ms", 200});
}

}  // namespace
}  // namespace orvu::bench

int main() {
  orvu::bench::measure_all();
}

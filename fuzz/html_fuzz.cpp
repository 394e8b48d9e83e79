// Web pages fetched for a card, and the HTML of Zotero's notes.

#include "base/html_tokenizer.h"
#include "fuzz_input.h"
#include "research/page_meta.h"
#include "research/zotero/note_markdown.h"
#include "research/zotero/note_text.h"
#include "research/zotero/note_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view html = orvu::fuzz::input_text(data, size);
  orvu::HtmlTokenizer tokenizer(html);
  while (const auto token = tokenizer.next()) {
    if (token->kind == orvu::HtmlToken::Kind::StartTag) {
      // In HTML, what stands inside elements such as script isn't read as markup, so the tokenizer
      // must learn the content kind before its next token.
      tokenizer.switch_to(orvu::html_content_of(token->name));
    }
  }
  orvu::extract_page_meta(html, "https://example.org/a/page.html");
  // The same input is now read as a note; both writers below share this one tree.
  const auto nodes = orvu::parse_note_html(html);
  orvu::note_html_to_markdown(nodes);
  orvu::note_plain_text(nodes);
  return 0;
}

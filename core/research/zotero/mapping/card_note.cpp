/*
 * Turns a quote or note card into the HTML of one Zotero note and reads such a note back into the
 * card. Both directions rely on the same order: heading, quote, source link, then the card's own
 * note. Reading takes each part off the front of the remaining nodes, and what is left over
 * becomes the note.
 */
#include "research/zotero/mapping/card_note.h"

#include "base/text.h"
#include "research/card_names.h"
#include "research/zotero/note_html.h"
#include "research/zotero/note_markdown.h"
#include "research/zotero/note_text.h"

namespace orvu::zotero {
namespace {

// The quotation mark is escaped too because the result also goes into the `href` attribute, which
// a bare one would end early.
std::string escape(std::string_view text) {
  return replace_all(escape_note_text(text), "\"", "&quot;");
}

std::string note_paragraph_html(std::string_view text) {
  return "<p>" + join(split_lines(escape(text)), "<br>") + "</p>";
}

std::string quote_html(const Card& card) {
  std::string html;
  if (const auto quote = trim_optional(card.quote)) {
    // Line ends are unified first, or a blank line written as "\r\n\r\n" wouldn't split
    // paragraphs. "A\nB\n\nC" gives <p>A<br>B</p><p>C</p>.
    const std::string text = replace_all(*quote, "\r\n", "\n");
    html += "<blockquote>";
    for (const std::string_view paragraph : split(text, "\n\n")) {
      if (!is_blank(paragraph)) html += note_paragraph_html(trim(paragraph));
    }
    html += "</blockquote>\n";
  }
  if (const auto url = trim_optional(card.url)) {
    const std::string label = trim_optional(card.site).value_or(*url);
    html += fmt::format("<p><a href=\"{}\">{}</a></p>\n", escape(*url), escape(label));
  }
  return html;
}

NoteNodes without_leading_blanks(NoteNodes nodes) {
  while (!nodes.empty() && nodes.front().is_blank_text()) nodes = nodes.subspan(1);
  return nodes;
}

/// Takes the element `name` off the front of `nodes`; null when something else stands there.
const NoteNode* take_element(NoteNodes& nodes, std::string_view name) {
  // `nodes` moves on only after a match, blanks included, so a part that is missing leaves
  // everything in place for the next attempt.
  const NoteNodes rest = without_leading_blanks(nodes);
  if (rest.empty() || rest.front().name != name) return nullptr;
  nodes = rest.subspan(1);
  return &rest.front();
}

std::optional<std::string> text_of(const NoteNode* element) {
  if (!element) return std::nullopt;
  return trim_optional(note_plain_text(element->children));
}

/// Takes a paragraph that holds nothing but a link off the front of `nodes`; answers its address.
std::optional<std::string> take_link_paragraph(NoteNodes& nodes) {
  // Works on a copy, so that a paragraph with more than a link in it, such as a link followed by
  // text, stays in `nodes` and ends up in the note.
  NoteNodes rest = nodes;
  const NoteNode* paragraph = take_element(rest, "p");
  if (!paragraph) return std::nullopt;
  NoteNodes content = paragraph->children;
  const NoteNode* link = take_element(content, "a");
  if (!link || !link->href || !without_leading_blanks(content).empty()) return std::nullopt;
  nodes = rest;
  return trim_optional(link->href);
}

}  // namespace

std::string card_to_note_html(const Card& card) {
  std::string html;
  if (const auto title = trim_optional(card.title)) html += "<h1>" + escape(*title) + "</h1>\n";
  if (card.kind == CardKind::Quote) html += quote_html(card);
  return html + markdown_to_note_html(card.note);
}

void apply_note_html(Card& card, std::string_view html) {
  // `nodes` is a view into `tree`, which therefore has to live until the note has been converted.
  const std::vector<NoteNode> tree = parse_note_html(html);
  NoteNodes nodes = tree;
  card.title = text_of(take_element(nodes, "h1"));
  if (card.kind == CardKind::Quote) {
    const NoteNode* quote = take_element(nodes, "blockquote");
    card.quote = text_of(quote);
    // A link paragraph counts as the source only right after a blockquote. Elsewhere it is part of
    // the note.
    card.url = quote ? take_link_paragraph(nodes) : std::nullopt;
  }
  card.note = note_html_to_markdown(nodes);
}

}  // namespace orvu::zotero

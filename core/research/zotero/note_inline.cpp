/*
 * Flattens nodes into running Markdown, going down the tree. Links and emphasis are rendered by a
 * writer of their own, whose result is trimmed and wrapped, with any blanks at its edges set
 * outside the markers; other grouping elements write straight into the shared text. "<b>very
 * </b>good" thus gives "**very** good", since Markdown doesn't take "**very **" for emphasis.
 */
#include "research/zotero/note_inline.h"

#include <fmt/format.h>

#include "base/text.h"
#include "research/zotero/note_text.h"

namespace orvu {
namespace {

std::string_view emphasis_marker(std::string_view name) {
  if (is_one_of(name, {"b", "strong"})) return "**";
  if (is_one_of(name, {"i", "em"})) return "*";
  return is_one_of(name, {"s", "del", "strike"}) ? "~~" : "";
}

std::string between(std::string_view marker, std::string_view text) {
  // Empty text gets no markers, so "<b> </b>" leaves just its blank and not "****".
  return text.empty() ? "" : fmt::format("{0}{1}{0}", marker, text);
}

std::string link_markdown(std::string_view text, std::string_view address) {
  if (address.empty()) return std::string(text);
  // A link around nothing but an image has no text, and "[](u)" would show nothing, so its address
  // is written as "<u>".
  if (text.empty() || text == address) return fmt::format("<{}>", address);
  return fmt::format("[{}]({})", text, address);
}

/// Writes running text with single blanks. It doesn't trim, since a blank at the edge of an
/// element may be all that parts two words.
class InlineWriter {
 public:
  explicit InlineWriter(NoteNodes nodes) { write(nodes); }

  const std::string& text() const { return text_; }

 private:
  void write(NoteNodes nodes) {
    for (const NoteNode& node : nodes) {
      if (node.is_text()) {
        write_at_edges_of(node.text, collapse_whitespace(node.text));
      } else {
        write_element(node);
      }
    }
  }

  void write_element(const NoteNode& element) {
    if (element.name == "br") {
      text_ += '\n';
    } else if (element.name == "code") {
      // The raw text tells whether blanks stood at the edges, because the plain text has already
      // lost them.
      write_at_edges_of(note_raw_text(element.children),
                        between("`", note_plain_text(element.children)));
    } else if (element.name == "a") {
      const InlineWriter inner(element.children);
      write_at_edges_of(inner.text_,
                        link_markdown(trim(inner.text_), trim(element.href.value_or(""))));
    } else if (const auto marker = emphasis_marker(element.name); !marker.empty()) {
      const InlineWriter inner(element.children);
      write_at_edges_of(inner.text_, between(marker, trim(inner.text_)));
    } else {
      const bool stands_apart = parts_words(element.name);
      if (stands_apart) write_blank();
      write(element.children);
      if (stands_apart) write_blank();
    }
  }

  /// Writes `markdown`, with a blank on each side on which its `source` has white space.
  void write_at_edges_of(std::string_view source, std::string_view markdown) {
    if (trim_start(source).size() < source.size()) write_blank();
    text_ += markdown;
    // A source of nothing but white space meets both conditions, yet leaves one blank, because
    // `write_blank` adds none after another.
    if (trim_end(source).size() < source.size()) write_blank();
  }

  void write_blank() {
    if (!text_.ends_with(' ') && !text_.ends_with('\n')) text_ += ' ';
  }

  std::string text_;
};

}  // namespace

std::string note_inline_markdown(NoteNodes nodes) {
  return std::string(trim(InlineWriter(nodes).text()));
}

}  // namespace orvu

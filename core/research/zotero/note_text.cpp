/*
 * Gives the text of a tree of nodes either squeezed into lines or raw. For the squeezed form,
 * white space and block starts only add to a pending gap, and the next visible character turns
 * that gap into line breaks or one blank. A gap before the first word or after the last is
 * therefore not written.
 */
#include "research/zotero/note_text.h"

#include "base/text.h"
#include "base/utf8.h"

namespace orvu {
namespace {

/// White space is held back until the next word, so that lines and blocks come out trimmed.
class PlainTextWriter {
 public:
  void write(NoteNodes nodes) {
    for (const NoteNode& node : nodes) {
      if (is_block_element(node.name)) {
        write_block(node);
      } else {
        write_text(node.name == "br" ? "\n" : node.text);
        write(node.children);
        if (is_table_cell(node.name)) write_text(" ");
      }
    }
  }

  std::string take() { return std::move(text_); }

 private:
  struct Gap {
    std::size_t line_breaks = 0;
    bool has_blank = false;
    /// A block has begun, and the white space before its first word doesn't count.
    bool opens_block = false;
  };

  void write_block(const NoteNode& block) {
    const Gap before = gap_;
    const std::size_t start = text_.size();
    // Blocks that open directly inside one another share one gap, so a `p` at the start of a
    // `blockquote` adds 2 line breaks once, not 4.
    if (!gap_.opens_block) gap_ = {.line_breaks = gap_.line_breaks + 2, .opens_block = true};
    write(block.children);
    // A block without visible text puts the earlier gap back, so "<p> </p>" adds no empty line.
    // After a filled block only a blank is pending: "<p>b</p>c" gives "b c".
    gap_ = text_.size() == start ? before : Gap{};
    gap_.has_blank = true;
  }

  void write_text(std::string_view text) {
    for (std::size_t index = 0; index < text.size();) {
      const char32_t character = next_code_point(text, index);
      if (is_whitespace(character)) {
        gap_.has_blank = true;
        // A `br` arrives here as "\n", so a line break within the text counts just like one.
        gap_.line_breaks += character == '\n' && !gap_.opens_block;
      } else {
        close_gap();
        append_utf8(text_, character);
      }
    }
  }

  void close_gap() {
    const Gap gap = std::exchange(gap_, {});
    if (text_.empty()) return;
    if (gap.line_breaks > 0) {
      text_.append(gap.line_breaks, '\n');
    } else if (gap.has_blank) {
      text_ += ' ';
    }
  }

  std::string text_;
  Gap gap_;
};

void append_raw_text(std::string& text, NoteNodes nodes) {
  for (const NoteNode& node : nodes) {
    text += node.name == "br" ? "\n" : node.text;
    append_raw_text(text, node.children);
  }
}

}  // namespace

std::string note_plain_text(NoteNodes nodes) {
  PlainTextWriter writer;
  writer.write(nodes);
  return writer.take();
}

std::string note_raw_text(NoteNodes nodes) {
  std::string text;
  append_raw_text(text, nodes);
  return text;
}

}  // namespace orvu

/*
 * Turns Markdown into HTML by appending tags and text to one string as md4c reports them. Static
 * forwarders hand each event to the renderer, which asks the same function for the opening tag on
 * entry and for the closing tag on leaving. Two pieces of state change what is written: in a
 * table, code loses its pipe escapes, and in an image, tags are dropped and text goes into the
 * `alt` attribute.
 */
#include "research/zotero/note_html.h"

#include <fmt/format.h>
#include <md4c.h>

#include <new>

#include "base/encoding.h"
#include "base/html_references.h"
#include "base/text.h"
#include "research/zotero/note_table.h"

namespace orvu {
namespace {

// The second argument lists the punctuation that stays. "%" is in it, so an address that is
// already encoded isn't encoded twice. "&" must be replaced before "'", or the "&" of "&#x27;"
// would be escaped too. "ü ?b&c'" becomes "%C3%BC%20?b&amp;c&#x27;".
std::string escape_destination(std::string_view address) {
  const std::string encoded = percent_encode(address, "@!#$%()*+,-./:;=?^_~&'");
  return replace_all(replace_all(encoded, "&", "&amp;"), "'", "&#x27;");
}

/// What a piece of the parser's text stands for.
std::string decoded(MD_TEXTTYPE type, std::string_view text) {
  if (type == MD_TEXT_NULLCHAR) return "\uFFFD";
  // Only a reference that fills the whole piece counts. If just a beginning is recognised, such as
  // "&not" in "&notit;", the piece stays as typed, and escaping later makes it "&amp;notit;".
  const auto reference = type == MD_TEXT_ENTITY ? read_character_reference(text) : std::nullopt;
  return reference && reference->length == text.size() ? reference->text : std::string(text);
}

std::string decoded(const MD_ATTRIBUTE& attribute) {
  std::string text;
  // md4c gives one more offset than there are pieces. The last equals `size`, which bounds the
  // last piece and ends the loop: for "a&amp;b" the offsets are 0, 1, 6 and 7. An empty attribute
  // stops before its offsets are read.
  for (std::size_t piece = 0;
       attribute.size > 0 && attribute.substr_offsets[piece] < attribute.size; ++piece) {
    text += decoded(attribute.substr_types[piece],
                    {attribute.text + attribute.substr_offsets[piece],
                     attribute.text + attribute.substr_offsets[piece + 1]});
  }
  return text;
}

std::string title_attribute(const MD_ATTRIBUTE& title) {
  return title.size == 0 ? ""
                         : fmt::format(R"( title="{}")", escape_note_attribute(decoded(title)));
}

template <class Detail>
const Detail& as(const void* detail) {
  return *static_cast<const Detail*>(detail);
}

struct Tags {
  std::string opening;
  std::string closing;
  /// Whether the opening tag must be the first on its line.
  bool starts_line = false;
};

Tags code_block_tags(const MD_BLOCK_CODE_DETAIL& code) {
  const std::string language = escape_note_attribute(decoded(code.lang));
  const auto attribute = language.empty() ? "" : fmt::format(R"( class="language-{}")", language);
  return {"<pre><code" + attribute + ">", "</code></pre>\n", true};
}

Tags cell_tags(std::string_view name, const MD_BLOCK_TD_DETAIL& cell) {
  // The order is that of md4c's `MD_ALIGN` values, which serve as the index.
  constexpr std::array sides{"", "left", "center", "right"};
  const auto style = cell.align == MD_ALIGN_DEFAULT
                         ? ""
                         : fmt::format(R"( style="text-align: {}")", sides.at(cell.align));
  return {fmt::format("<{}{}>", name, style), fmt::format("</{}>", name)};
}

Tags block_tags(MD_BLOCKTYPE type, const void* detail) {
  switch (type) {
    case MD_BLOCK_P: return {"<p>", "</p>\n", true};
    case MD_BLOCK_H: {
      const unsigned level = as<MD_BLOCK_H_DETAIL>(detail).level;
      return {fmt::format("<h{}>", level), fmt::format("</h{}>\n", level), true};
    }
    case MD_BLOCK_QUOTE: return {"<blockquote>\n", "</blockquote>\n", true};
    case MD_BLOCK_CODE: return code_block_tags(as<MD_BLOCK_CODE_DETAIL>(detail));
    case MD_BLOCK_UL: return {"<ul>\n", "</ul>\n", true};
    case MD_BLOCK_OL: {
      const unsigned start = as<MD_BLOCK_OL_DETAIL>(detail).start;
      return {start == 1 ? "<ol>\n" : fmt::format("<ol start=\"{}\">\n", start), "</ol>\n", true};
    }
    case MD_BLOCK_LI: return {"<li>", "</li>\n", true};
    case MD_BLOCK_HR: return {"<hr />\n", "", true};
    case MD_BLOCK_TABLE: return {"<table>", "</tbody></table>\n"};
    // The body opens here and closes with the table, because the parser's own body event falls to
    // the default case and writes nothing. A table with only a header row thus still gets a
    // matching pair.
    case MD_BLOCK_THEAD: return {"<thead>", "</thead><tbody>\n"};
    case MD_BLOCK_TR: return {"<tr>", "</tr>\n"};
    case MD_BLOCK_TH: return cell_tags("th", as<MD_BLOCK_TD_DETAIL>(detail));
    case MD_BLOCK_TD: return cell_tags("td", as<MD_BLOCK_TD_DETAIL>(detail));
    default: return {};
  }
}

Tags span_tags(MD_SPANTYPE type, const void* detail) {
  switch (type) {
    case MD_SPAN_EM: return {"<em>", "</em>"};
    case MD_SPAN_STRONG: return {"<strong>", "</strong>"};
    case MD_SPAN_DEL: return {"<del>", "</del>"};
    case MD_SPAN_CODE: return {"<code>", "</code>"};
    case MD_SPAN_A: {
      const auto& link = as<MD_SPAN_A_DETAIL>(detail);
      const std::string address = escape_destination(decoded(link.href));
      return {fmt::format(R"(<a href="{}"{}>)", address, title_attribute(link.title)), "</a>"};
    }
    case MD_SPAN_IMG: {
      const auto& image = as<MD_SPAN_IMG_DETAIL>(detail);
      return {fmt::format(R"(<img src="{}" alt=")", escape_destination(decoded(image.src))),
              fmt::format(R"("{} />)", title_attribute(image.title))};
    }
    default: return {};
  }
}

/// Receives md4c's events. Its own renderer writes other forms than Zotero notes have.
class NoteRenderer {
 public:
  std::string render(std::string_view markdown) {
    const MD_PARSER parser{.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH,
                           .enter_block = forward<&NoteRenderer::enter_block>,
                           .leave_block = forward<&NoteRenderer::leave_block>,
                           .enter_span = forward<&NoteRenderer::enter_span>,
                           .leave_span = forward<&NoteRenderer::leave_span>,
                           .text = forward_text};
    // Running out of memory is the one way in which parsing can fail.
    if (md_parse(markdown.data(), static_cast<MD_SIZE>(markdown.size()), &parser, this) != 0) {
      throw std::bad_alloc();
    }
    return std::string(trim_end(html_));
  }

 private:
  // The events arrive through C code, which no exception may cross, so `noexcept` ends the program
  // instead. Returning 0 lets the parser go on; another value would stop it, and `render` would
  // report that as a lack of memory.
  template <auto receive, class Type>
  static int forward(Type type, void* detail, void* renderer) noexcept {
    (static_cast<NoteRenderer*>(renderer)->*receive)(type, detail);
    return 0;
  }

  static int forward_text(MD_TEXTTYPE type, const char* text, MD_SIZE size,
                          void* renderer) noexcept {
    static_cast<NoteRenderer*>(renderer)->write_text(type, {text, size});
    return 0;
  }

  void enter_block(MD_BLOCKTYPE type, const void* detail) {
    const Tags tags = block_tags(type, detail);
    if (tags.starts_line && !html_.empty() && !html_.ends_with('\n')) html_ += '\n';
    html_ += tags.opening;
    if (type == MD_BLOCK_TABLE) in_table_ = true;
  }

  void leave_block(MD_BLOCKTYPE type, const void* detail) {
    if (type == MD_BLOCK_THEAD) html_.pop_back();  // The header row has no line of its own.
    html_ += block_tags(type, detail).closing;
    if (type == MD_BLOCK_TABLE) in_table_ = false;
  }

  void enter_span(MD_SPANTYPE type, const void* detail) {
    // The opening is written before counting and the closing after it, so the outermost image
    // writes its own tags while everything inside, even another image, writes none. For an image
    // within an image the count goes 0, 1, 2, 1, 0.
    if (open_images_ == 0) html_ += span_tags(type, detail).opening;
    open_images_ += type == MD_SPAN_IMG;
  }

  void leave_span(MD_SPANTYPE type, const void* detail) {
    open_images_ -= type == MD_SPAN_IMG;
    if (open_images_ == 0) html_ += span_tags(type, detail).closing;
  }

  void write_text(MD_TEXTTYPE type, std::string_view text) {
    const bool is_break = type == MD_TEXT_BR || type == MD_TEXT_SOFTBR;
    if (open_images_ > 0) {
      html_ += is_break ? " " : escape_note_attribute(decoded(type, text));
    } else if (is_break) {
      html_ += type == MD_TEXT_BR ? "<br />\n" : "\n";
    } else if (type == MD_TEXT_HTML) {
      html_ += text;
    } else {
      // md4c leaves the backslash in code, so `c\|d` in a cell must become "c|d" here. Outside a
      // table a backslash in code is plain text and has to stay.
      const bool is_cell_code = type == MD_TEXT_CODE && in_table_;
      html_ += escape_note_text(is_cell_code ? unescape_cell_pipes(text) : decoded(type, text));
    }
  }

  std::string html_;
  /// Inside an image everything is the plain text of its description.
  int open_images_ = 0;
  bool in_table_ = false;
};

}  // namespace

std::string markdown_to_note_html(std::string_view markdown) {
  // Trimming also takes the blanks before the first line, so a text that starts with four of them
  // becomes a paragraph and not a code block.
  markdown = trim(markdown);
  return markdown.empty() ? "" : NoteRenderer().render(markdown);
}

std::string escape_note_text(std::string_view text) {
  // "&" goes first; replaced last, it would turn "&lt;" into "&amp;lt;".
  return replace_all(replace_all(replace_all(text, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

std::string escape_note_attribute(std::string_view text) {
  return replace_all(replace_all(escape_note_text(text), "\"", "&quot;"), "'", "&#39;");
}

}  // namespace orvu

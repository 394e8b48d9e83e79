/*
 * Turns a page's tokens into its title, its meta and link values and its text blocks in one pass.
 * `read_page_content` hands each token to a `PageSink`, whose answer to a start tag sets how the
 * tokenizer reads on, so the switch must happen before the next token is fetched. The sink keeps a
 * stack of open elements, which inherit hiding and container from those around them, and at most
 * one open block, which gathers text until a boundary ends it. `finish` comes last: it stores the
 * block still open and moves the result out.
 */
#include "research/page_sink.h"

#include <algorithm>

#include "base/html_open_elements.h"
#include "base/html_tokenizer.h"
#include "base/text.h"
#include "research/page_elements.h"

namespace orvu {
namespace {

// Bounds the stack on endlessly nested pages. Markup elements past it aren't pushed, so their text
// counts as lying in the innermost element that was.
constexpr std::size_t max_open_elements = 512;

struct OpenElement {
  std::string name;
  // Whether closing this element ends the open block. An inline `b` doesn't, so "a <b>b</b>" stays
  // one block.
  bool is_boundary;
  /// Both also count the elements around this one.
  bool hidden;
  ContainerId container;
};

// Asked only for block boundaries. An element without an answer starts no block itself;
// `characters` makes a paragraph once text that isn't blank arrives.
std::optional<TextBlock> block_started_by(std::string_view name) {
  if (const int level = html_heading_level(name)) {
    return TextBlock{.kind = BlockKind::Heading, .level = level};
  }
  if (is_one_of(name, {"p", "td", "th", "caption", "figcaption"})) return TextBlock{};
  if (is_one_of(name, {"li", "dt", "dd"})) return TextBlock{.kind = BlockKind::ListItem};
  if (name == "blockquote") return TextBlock{.kind = BlockKind::Quote};
  if (name == "pre") return TextBlock{.kind = BlockKind::Code};
  return std::nullopt;
}

bool ends_open_paragraph(std::string_view name) {
  return html_heading_level(name) > 0 ||
         is_one_of(name, {"p", "li", "ul", "ol", "pre", "table", "blockquote"});
}

/// Receives a page's tokens, and follows its structure with a stack in place of a tree.
class PageSink {
 public:
  /// Answers how the tokenizer is to go on.
  HtmlContent start_tag(const HtmlToken& tag) {
    if (tag.name == "br") {
      if (block_) block_->text += block_->kind == BlockKind::Code ? '\n' : ' ';
    } else if (tag.name == "meta") {
      record_meta(tag);
    } else if (tag.name == "link") {
      record_link(tag);
    } else {
      return start_element(tag);
    }
    return HtmlContent::Markup;
  }

  void end_tag(const std::string& name) {
    // A stray end tag is ignored, so "e</div>f" stays one block when no `div` is open. `p` and
    // `br` are the exceptions: "f</br>g" becomes two blocks.
    if (!close_innermost(name) && is_one_of(name, {"p", "br"})) end_block();
  }

  void characters(const std::string& text) {
    if (in_title_) {
      if (!is_blank(text)) page_.title = collapse_whitespace(text);
    } else if (!is_hidden()) {
      // Blank text starts no block, but inside one it is kept, as it may be all that parts two
      // words.
      if (!block_ && !is_blank(text)) block_.emplace();
      if (block_) block_->text += text;
    }
  }

  PageContent finish() {
    end_block();
    return std::move(page_);
  }

 private:
  bool is_hidden() { return !open_.empty() && open_.innermost().hidden; }
  ContainerId container() { return open_.empty() ? whole_page : open_.innermost().container; }

  void record_meta(const HtmlToken& tag) {
    const auto value = tag.attribute("content");
    for (const char* attribute : {"property", "name", "itemprop"}) {
      // The first of these attributes that is present decides, even if it is empty; the later ones
      // are then not looked at.
      if (const auto key = tag.attribute(attribute); key && value) {
        page_.meta_values.try_emplace(ascii_lower(trim(*key)), *value);
        return;
      }
    }
  }

  void record_link(const HtmlToken& tag) {
    const auto href = tag.attribute("href");
    if (!href) return;
    const auto address = std::make_shared<const std::string>(*href);
    for (const auto relation : split_words(tag.attribute("rel").value_or(""))) {
      page_.link_values.try_emplace(ascii_lower(relation), address);
    }
  }

  HtmlContent start_element(const HtmlToken& tag) {
    const bool is_boundary = is_block_boundary(tag.name);
    if (is_boundary) {
      close_implied_by(tag.name);
      // The text so far must be stored before the new element is pushed, or it would be counted to
      // a container that this very tag opens.
      end_block();
    }
    if (tag.self_closing || is_void_element(tag.name)) return HtmlContent::Markup;

    // Scripts and the like hold no elements, so opening one past the limit can't go on for ever.
    const HtmlContent content = html_content_of(tag.name);
    if (open_.size() < max_open_elements || content != HtmlContent::Markup) open(tag, is_boundary);
    // Comes after `open`, so that `is_hidden` takes the new element itself into account.
    if (is_boundary && !is_hidden()) block_ = block_started_by(tag.name);
    in_title_ = tag.name == "title" && !page_.title;
    return content;
  }

  /// Supplies the end tags that HTML lets a page leave out.
  void close_implied_by(const std::string& name) {
    close_innermost("head");
    // A hidden `p` has no open block and so isn't closed here. In "<p
    // class=Cookie-bar>a<p>x</p></p>" the second `p` therefore nests in the first, and x stays
    // hidden with it.
    if (block_ && block_->kind == BlockKind::Paragraph && ends_open_paragraph(name)) {
      close_innermost("p");
    }
    // A new item closes the previous one only if no list was opened since. In "<li>a<ol><li>b" the
    // `ol` lies deeper than the first `li`, which stays open. An absent depth compares as less
    // than a present one.
    if (name == "li" &&
        open_.depth_of("li") > std::max(open_.depth_of("ul"), open_.depth_of("ol"))) {
      close_innermost("li");
    }
  }

  void open(const HtmlToken& tag, bool is_boundary) {
    // It matters whether a container is open: a `header` inside an `article` is content, while one
    // outside is furniture.
    const bool is_furniture = is_page_furniture(tag, container() != whole_page);
    if (is_furniture) end_block();
    OpenElement element{tag.name, is_boundary, is_furniture || is_hidden(), container()};
    if (is_content_container(tag)) {
      // The id is the index that the container is about to get. `container()` still names the
      // parent, because the element is pushed only afterwards.
      element.container = page_.containers.size();
      page_.containers.push_back({container(), page_.containers[container()].depth + 1});
    }
    open_.push(std::move(element));
  }

  /// Closes the innermost element `name` with all inside it, and tells whether there was one.
  bool close_innermost(const std::string& name) {
    const auto depth = open_.depth_of(name);
    if (!depth) return false;
    // Taken before anything is popped, since the open block belongs to this container and the
    // stack names an outer one later.
    const ContainerId block_container = container();
    bool crossed_boundary = false;
    while (open_.size() > *depth) crossed_boundary |= open_.pop().is_boundary;
    if (crossed_boundary) end_block_in(block_container);
    in_title_ = false;
    return true;
  }

  void end_block() { end_block_in(container()); }

  void end_block_in(ContainerId container) {
    // Clears `block_` even if the text turns out to be empty and is dropped, so the next text
    // starts afresh.
    auto block = std::exchange(block_, std::nullopt);
    if (!block) return;
    block->container = container;
    block->text = block->kind == BlockKind::Code ? std::string(trim_characters(block->text, "\n"))
                                                 : collapse_whitespace(block->text);
    if (!block->text.empty()) page_.blocks.push_back(std::move(*block));
  }

  PageContent page_;
  OpenElements<OpenElement> open_;
  std::optional<TextBlock> block_;
  /// The content of a `title` element arrives as one token, and its end tag next.
  bool in_title_ = false;
};

}  // namespace

PageContent read_page_content(std::string_view html) {
  HtmlTokenizer tokenizer(html);
  PageSink sink;
  while (const auto token = tokenizer.next()) {
    switch (token->kind) {
      case HtmlToken::Kind::StartTag: tokenizer.switch_to(sink.start_tag(*token)); break;
      case HtmlToken::Kind::EndTag: sink.end_tag(token->name); break;
      case HtmlToken::Kind::Text: sink.characters(token->text); break;
    }
  }
  return sink.finish();
}

}  // namespace orvu

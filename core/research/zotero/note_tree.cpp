#include "research/zotero/note_tree.h"

#include "base/html_open_elements.h"
#include "base/html_tokenizer.h"
#include "base/text.h"

namespace orvu {
namespace {

/// Notes in a group library come from other people, who may nest without end.
constexpr std::size_t max_depth = 64;

bool hides_text(std::string_view name) {
  return is_one_of(name, {"head", "style", "title", "script"});
}

/// Builds the tree exactly as the tags nest: no end tag is implied and nothing is moved.
class NoteSink {
 public:
  void start_tag(const HtmlToken& tag) {
    NoteNode element{.name = tag.name};
    if (const auto href = tag.attribute("href")) element.href = *href;
    const bool is_void =
        is_one_of(tag.name, {"br", "hr", "img", "col", "wbr", "meta", "link", "input"});
    if (tag.self_closing && !is_void) return;

    const bool starts_hiding = hides_text(tag.name) && hiding_ == 0;
    if (!is_void && (open_.size() < max_depth || starts_hiding)) {
      hiding_ += hides_text(tag.name);
      open_.push(std::move(element));
    } else if (is_void || parts_words(tag.name)) {
      // An element that is too deep gives up its text, but still keeps it from the text before.
      siblings().push_back(std::move(element));
    }
  }

  void end_tag(const std::string& name) {
    if (const auto depth = open_.depth_of(name)) close_down_to(*depth);
  }

  void characters(std::string_view text) {
    if (hiding_ > 0) return;
    if (siblings().empty() || !siblings().back().is_text()) siblings().emplace_back();
    siblings().back().text += text;
  }

  std::vector<NoteNode> finish() {
    close_down_to(0);
    return std::move(roots_);
  }

 private:
  std::vector<NoteNode>& siblings() { return open_.empty() ? roots_ : open_.innermost().children; }

  void close_down_to(std::size_t depth) {
    while (open_.size() > depth) {
      NoteNode element = open_.pop();
      hiding_ -= hides_text(element.name);
      siblings().push_back(std::move(element));
    }
  }

  OpenElements<NoteNode> open_;
  std::vector<NoteNode> roots_;
  /// How many of the open elements hide their text.
  int hiding_ = 0;
};

/// Blank text is dropped, unless it is all that parts two inline elements: "<b>a</b> <i>b</i>".
std::vector<NoteNode> without_blank_text(std::vector<NoteNode> nodes) {
  std::vector<NoteNode> kept;
  std::optional<NoteNode> blank;
  for (NoteNode& node : nodes) {
    if (node.is_blank_text()) {
      blank = std::move(node);
      continue;
    }
    const bool continues_line =
        !kept.empty() && !is_block_element(kept.back().name) && !is_block_element(node.name);
    if (blank && continues_line) kept.push_back(std::move(*blank));
    blank.reset();
    kept.push_back(std::move(node));
  }
  return kept;
}

}  // namespace

bool NoteNode::is_blank_text() const {
  return is_text() && is_blank(text);
}

std::vector<NoteNode> parse_note_html(std::string_view html) {
  HtmlTokenizer tokenizer(html);
  NoteSink sink;
  while (const auto token = tokenizer.next()) {
    if (token->kind == HtmlToken::Kind::StartTag) sink.start_tag(*token);
    if (token->kind == HtmlToken::Kind::EndTag) sink.end_tag(token->name);
    if (token->kind == HtmlToken::Kind::Text) sink.characters(token->text);
  }
  auto roots = without_blank_text(sink.finish());
  while (roots.size() == 1 && is_one_of(roots.front().name, {"html", "body", "div"})) {
    roots = without_blank_text(std::move(roots.front().children));
  }
  return roots;
}

bool is_block_element(std::string_view name) {
  return html_heading_level(name) > 0 ||
         is_one_of(name, {"p", "ul", "ol", "li", "hr", "tr", "div", "pre", "table", "section",
                          "article", "blockquote"});
}

bool is_table_cell(std::string_view name) {
  return name == "td" || name == "th";
}

bool parts_words(std::string_view name) {
  return is_block_element(name) || is_table_cell(name);
}

}  // namespace orvu

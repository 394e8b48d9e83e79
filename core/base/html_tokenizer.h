#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvu {

struct HtmlAttribute {
  std::string name;
  std::string value;
};

/// Names are in lower case; texts and values have their character references decoded.
struct HtmlToken {
  enum class Kind { StartTag, EndTag, Text };

  Kind kind = Kind::Text;
  std::string name;
  std::string text;
  std::vector<HtmlAttribute> attributes;
  bool self_closing = false;

  /// The value of the first attribute of that name.
  std::optional<std::string_view> attribute(std::string_view attribute_name) const;
};

/// 1 to 6 for the elements "h1" to "h6"; 0 for any other.
constexpr int html_heading_level(std::string_view name) {
  return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6' ? name[1] - '0' : 0;
}

/// How the content of an element is read, by the names of the HTML standard's states.
enum class HtmlContent { Markup, RcData, RawText, ScriptData, PlainText };

/// What a browser takes the content of the element `name` for.
HtmlContent html_content_of(std::string_view name);

/// The tokenization stage of the HTML standard, in linear time and without tree construction.
/// Comments, doctypes and null characters give no token, and no input is an error.
class HtmlTokenizer {
 public:
  explicit HtmlTokenizer(std::string_view html);

  /// The next token; none at the end of the input.
  std::optional<HtmlToken> next();

  /// Reads what follows the start tag just given as `content`, up to that element's end tag.
  /// The tokenizer never switches by itself.
  void switch_to(HtmlContent content) { content_ = content; }

 private:
  bool at_end() const { return position_ >= html_.size(); }
  std::string_view rest() const { return std::string_view(html_).substr(position_); }
  std::string_view take(std::size_t length);
  bool is_markup_at(std::size_t at) const;

  std::optional<HtmlToken> read_text();
  std::optional<HtmlToken> read_element_content();
  std::optional<HtmlToken> read_markup();
  std::optional<HtmlToken> read_tag(HtmlToken::Kind kind);
  HtmlAttribute read_attribute();
  std::string_view read_attribute_value();

  std::string html_;
  std::size_t position_ = 0;
  HtmlContent content_ = HtmlContent::Markup;
  std::string last_start_tag_;
};

}  // namespace orvu

/*
 * Splits HTML into start tags, end tags and text, one token for each call of next(), and skips
 * comments and declarations. The input is normalised once, then position_ moves through it by way
 * of take(). How the next piece is read depends on content_: as markup or text by default, or as
 * the raw content of an element up to its end tag. That end tag is found by the name of the last
 * start tag, which read_tag() records.
 */
#include "base/html_tokenizer.h"

#include <algorithm>
#include <utility>

#include "base/html_references.h"
#include "base/text.h"
#include "base/utf8.h"

namespace orvu {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::string_view blanks = "\t\n\f ";
constexpr std::string_view tag_name_ends = "\t\n\f />";

// Pairs must go first, or "\r\n" would become two line feeds. The sets of blanks can leave out
// "\r" because of this.
std::string normalise_input(std::string_view html) {
  return replace_all(replace_all(without_byte_order_mark(html), "\r\n", "\n"), "\r", "\n");
}

std::string replace_nulls(std::string_view text) {
  // The explicit length is needed, since a literal "\0" alone would convert to an empty view.
  return replace_all(text, std::string_view("\0", 1), "\uFFFD");
}

std::optional<HtmlToken> text_token(std::string text) {
  if (text.empty()) return std::nullopt;
  HtmlToken token;
  token.text = std::move(text);
  return token;
}

/// Whether `html` begins with `opening` ("<" or "</") and the whole tag name `name`.
bool starts_with_tag(std::string_view html, std::string_view opening, std::string_view name) {
  const auto end = opening.size() + name.size();
  // A character must follow the name, so "</titles>" and a "</title" at the end of the input don't
  // end a title.
  return html.size() > end && html.starts_with(opening) && tag_name_ends.find(html[end]) != npos &&
         equals_ignoring_ascii_case(html.substr(opening.size(), name.size()), name);
}

std::size_t find_end_tag(std::string_view html, std::string_view name) {
  auto at = html.find("</");
  while (at != npos && !starts_with_tag(html.substr(at), "</", name)) at = html.find("</", at + 2);
  return at;
}

/// Inside "<!--", a script may write a whole script element, whose end tag is not its own.
std::size_t find_script_end(std::string_view html) {
  // In "<!--<script></script></script>" the first end tag just clears in_inner_script, and the
  // second is the one returned. A "-->" clears both flags.
  bool in_comment = false;
  bool in_inner_script = false;
  for (std::size_t at = 0; at < html.size(); ++at) {
    if (html[at] != '<' && html[at] != '-') continue;
    const auto here = html.substr(at);
    if (here.starts_with("<!--")) {
      in_comment = true;
    } else if (here.starts_with("-->")) {
      in_comment = in_inner_script = false;
    } else if (in_comment && starts_with_tag(here, "<", "script")) {
      in_inner_script = true;
    } else if (starts_with_tag(here, "</", "script") && !std::exchange(in_inner_script, false)) {
      return at;
    }
  }
  return npos;
}

std::size_t comment_length(std::string_view html) {
  // The dashes that open a comment may close it too: "<!-->".
  for (auto at = html.find("--"); at != npos; at = html.find("--", at + 1)) {
    if (html.substr(at).starts_with("-->")) return at + 3;
    // Position 2 holds the opening dashes, so "<!--!>" is not closed by them. This form counts
    // from position 4 on.
    if (at >= 4 && html.substr(at).starts_with("--!>")) return at + 4;
  }
  return npos;
}

}  // namespace

std::optional<std::string_view> HtmlToken::attribute(std::string_view attribute_name) const {
  // Repeated attributes are kept in source order, so the first one wins. Names are stored in lower
  // case and must be asked for that way.
  const auto found = std::ranges::find(attributes, attribute_name, &HtmlAttribute::name);
  if (found == attributes.end()) return std::nullopt;
  return found->value;
}

HtmlContent html_content_of(std::string_view name) {
  if (name == "title" || name == "textarea") return HtmlContent::RcData;
  if (name == "script") return HtmlContent::ScriptData;
  if (name == "plaintext") return HtmlContent::PlainText;
  const bool is_raw = is_one_of(name, {"style", "xmp", "iframe", "noembed", "noframes"});
  return is_raw ? HtmlContent::RawText : HtmlContent::Markup;
}

HtmlTokenizer::HtmlTokenizer(std::string_view html) : html_(normalise_input(html)) {}

// A reader gives nothing for a comment, an unfinished tag or empty text, and the loop then goes on
// with what follows. Each pass moves position_ or resets content_, so it ends.
std::optional<HtmlToken> HtmlTokenizer::next() {
  while (!at_end()) {
    auto token = content_ != HtmlContent::Markup ? read_element_content()
                 : is_markup_at(position_)       ? read_markup()
                                                 : read_text();
    if (token) return token;
  }
  return std::nullopt;
}

std::string_view HtmlTokenizer::take(std::size_t length) {
  // substr() stops at the end, so callers can pass npos from a failed search to take the rest.
  const auto taken = rest().substr(0, length);
  position_ += taken.size();
  return taken;
}

// Tells a real tag, comment or declaration from a stray "<", as in "a < b". At the very end,
// html_[at + 1] is the string's terminating null, which makes that "<" text.
bool HtmlTokenizer::is_markup_at(std::size_t at) const {
  if (html_[at] != '<') return false;
  const char next = html_[at + 1];
  return is_ascii_letter(next) || next == '!' || next == '?' ||
         (next == '/' && at + 2 < html_.size());
}

std::optional<HtmlToken> HtmlTokenizer::read_text() {
  // The search starts one further on because the current character may itself be a stray "<". This
  // also makes sure that something is taken.
  auto end = html_.find('<', position_ + 1);
  while (end != npos && !is_markup_at(end)) end = html_.find('<', end + 1);
  auto text = decode_character_references(take(end - position_), ReferenceContext::Text);
  std::erase(text, '\0');
  return text_token(std::move(text));
}

std::optional<HtmlToken> HtmlTokenizer::read_element_content() {
  // Resetting content_ first limits the special mode to one run, after which the end tag is read
  // as markup. Without an end tag the run goes on to the end of the input.
  const auto content = std::exchange(content_, HtmlContent::Markup);
  const auto length = content == HtmlContent::PlainText    ? npos
                      : content == HtmlContent::ScriptData ? find_script_end(rest())
                                                           : find_end_tag(rest(), last_start_tag_);
  auto text = replace_nulls(take(length));
  if (content == HtmlContent::RcData) {
    text = decode_character_references(text, ReferenceContext::Text);
  }
  return text_token(std::move(text));
}

std::optional<HtmlToken> HtmlTokenizer::read_markup() {
  const auto markup = rest();
  if (is_ascii_letter(markup[1])) return read_tag(HtmlToken::Kind::StartTag);
  // markup[2] exists, since is_markup_at() accepts "</" just when another character follows.
  if (markup[1] == '/' && is_ascii_letter(markup[2])) return read_tag(HtmlToken::Kind::EndTag);

  const auto close = markup.find('>');
  // npos must not be increased: npos + 1 is 0, so nothing would be taken and next() would loop
  // forever.
  take(markup.starts_with("<!--") ? comment_length(markup) : close == npos ? npos : close + 1);
  return std::nullopt;
}

std::optional<HtmlToken> HtmlTokenizer::read_tag(HtmlToken::Kind kind) {
  take(kind == HtmlToken::Kind::StartTag ? 1 : 2);
  HtmlToken tag;
  tag.kind = kind;
  tag.name = ascii_lower(replace_nulls(take(rest().find_first_of(tag_name_ends))));
  while (true) {
    // Set anew before each attribute, so just the run before ">" counts. "<br/>" is self-closing,
    // "<a / b>" is not.
    tag.self_closing = take(rest().find_first_not_of("\t\n\f /")).ends_with('/');
    if (at_end()) return std::nullopt;
    if (rest().starts_with('>')) break;
    tag.attributes.push_back(read_attribute());
  }
  take(1);
  if (kind == HtmlToken::Kind::StartTag) last_start_tag_ = tag.name;
  return tag;
}

HtmlAttribute HtmlTokenizer::read_attribute() {
  HtmlAttribute attribute;
  // Searching from index 1 makes a leading "=" part of the name and takes at least one character,
  // without which read_tag() would not advance.
  attribute.name = ascii_lower(replace_nulls(take(rest().find_first_of("\t\n\f />=", 1))));
  take(rest().find_first_not_of(blanks));
  if (rest().starts_with('=')) {
    take(rest().find_first_not_of(blanks, 1));
    attribute.value = decode_character_references(replace_nulls(read_attribute_value()),
                                                  ReferenceContext::Attribute);
  }
  return attribute;
}

std::string_view HtmlTokenizer::read_attribute_value() {
  if (!rest().starts_with('"') && !rest().starts_with('\'')) {
    // A slash belongs to an unquoted value: "<a href=/x/>" gives "/x/" and no self-closing tag.
    return take(rest().find_first_of("\t\n\f >"));
  }
  const char quote = take(1).front();
  // Without a closing quote the value takes the rest of the input, and read_tag() then drops the
  // tag.
  const auto value = take(rest().find(quote));
  take(1);
  return value;
}

}  // namespace orvu

#include <set>

#include "base/text.h"
#include "research/layout_text.h"

namespace orvu {
namespace {

/// Finds what a parsed value no longer shows: a field given twice, as a bad merge leaves it, and
/// the line at which the text stops being JSON.
class LayoutTextCheck : public nlohmann::detail::json_sax_acceptor<Json> {
 public:
  explicit LayoutTextCheck(std::string_view text) : text_(text) {}

  bool start_object(size_t) { return enter(true); }
  bool start_array(size_t) { return enter(false); }
  bool end_object() { return leave(); }
  bool end_array() { return leave(); }

  bool key(const std::string& name) {
    Container& object = open_.back();
    object.key = name;
    if (is_field(name) && !object.fields.insert(name).second) {
      throw JsonError("duplicate field `{}`", name);
    }
    return true;
  }

  bool parse_error(size_t bytes_read, const std::string&, const Json::exception& error) const {
    const std::string_view read = text_.substr(0, bytes_read);
    const auto lines = split(read, "\n");
    const std::string_view reason =
        bytes_read > text_.size() ? early_end(error.what()) : wrong_token(error.what());
    throw JsonError("{} at line {} column {}", reason, lines.size(), lines.back().size());
  }

 private:
  struct Container {
    bool is_object;
    /// The key of the member being read.
    std::string key = {};
    std::set<std::string> fields = {};
  };

  bool enter(bool is_object) {
    // Deeper texts are left to `parse_json`, which refuses them.
    constexpr size_t depth_limit = 256;
    open_.push_back({is_object});
    return open_.size() < depth_limit;
  }

  bool leave() {
    open_.pop_back();
    return true;
  }

  /// Whether the innermost object is a record that lists `name`. Other keys may repeat.
  bool is_field(std::string_view name) const {
    const std::string& section = open_.front().key;
    if (open_.size() == 1) return is_one_of(name, {"version", "cards", "groups", "view"});
    if (open_.size() == 2) return section == "view" && is_one_of(name, {"mode", "x", "y", "zoom"});
    if (open_.size() > 3) return false;
    if (section == "cards") return is_one_of(name, {"x", "y"});
    return section == "groups" && is_one_of(name, {"id", "name", "cards", "named", "arranged", "x",
                                                   "y", "width", "height"});
  }

  std::string_view early_end(std::string_view detail) const {
    if (contains(detail, "invalid string")) return "EOF while parsing a string";
    if (open_.empty() || contains(detail, "parsing value")) return "EOF while parsing a value";
    return open_.back().is_object ? "EOF while parsing an object" : "EOF while parsing a list";
  }

  static std::string_view wrong_token(std::string_view detail) {
    if (detail.ends_with("expected end of input")) return "trailing characters";
    return contains(detail, "parsing value") ? "expected value" : "unexpected text";
  }

  std::string_view text_;
  std::vector<Container> open_;
};

}  // namespace

Layout parse_layout_text(std::string_view text) {
  if (!is_valid_utf8(text)) throw JsonError("stream did not contain valid UTF-8");
  if (is_blank(text)) return {};
  if (text.starts_with(byte_order_mark)) throw JsonError("expected value at line 1 column 1");
  LayoutTextCheck check(text);
  Json::sax_parse(text, &check);
  return decode_json<Layout>(parse_json(text));
}

}  // namespace orvu

#include "base/json.h"

#include <unordered_set>
#include <vector>

#include "base/text.h"

namespace orvu {
namespace {

constexpr size_t max_depth = 127;

using ValueBuilder = nlohmann::detail::json_sax_dom_parser<Json>;

/// Builds the value as the library would, but watches the nesting and the keys.
class CheckedBuilder : public ValueBuilder {
 public:
  CheckedBuilder(Json& result, RepeatedKeys repeated) : ValueBuilder(result), repeated_(repeated) {}

  bool start_object(size_t size) { return enter() && ValueBuilder::start_object(size); }
  bool start_array(size_t size) { return enter() && ValueBuilder::start_array(size); }
  bool end_object() { return leave() && ValueBuilder::end_object(); }
  bool end_array() { return leave() && ValueBuilder::end_array(); }

  bool key(std::string& name) {
    if (repeated_ == RepeatedKeys::Refuse && !open_keys_.back().insert(name).second) {
      throw JsonError("duplicate field `{}`", name);
    }
    return ValueBuilder::key(name);
  }

 private:
  bool enter() {
    if (open_keys_.size() == max_depth) throw JsonError("recursion limit exceeded");
    open_keys_.emplace_back();
    return true;
  }

  bool leave() {
    open_keys_.pop_back();
    return true;
  }

  RepeatedKeys repeated_;
  std::vector<std::unordered_set<std::string>> open_keys_;
};

/// The library's message without its identifier and without the input, which may be long.
std::string describe(const Json::exception& error) {
  std::string_view message = error.what();
  if (const auto halves = split_once(message, "] ")) message = halves->second;
  return lossy_utf8(message.substr(0, message.find("; last read")));
}

}  // namespace

Json parse_json(std::string_view text, RepeatedKeys repeated) {
  Json value;
  CheckedBuilder builder(value, repeated);
  try {
    Json::sax_parse(text, &builder);
  } catch (const Json::exception& error) {
    throw JsonError(describe(error));
  }
  return value;
}

std::string dump_json(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string dump_pretty_json(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

const Json& json_member(const Json& value, std::string_view key) {
  static const Json null;
  const auto found = value.find(key);
  return found == value.end() ? null : *found;
}

const std::string& json_text(const Json& value) {
  static const std::string empty;
  return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

}  // namespace orvu

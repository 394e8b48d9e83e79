#include "base/json.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "base/text.h"

namespace orvu {
namespace {

constexpr size_t max_depth = 127;

/// The library's message without its identifier and without the input, which may be long.
std::string describe(const Json::exception& error) {
  std::string_view message = error.what();
  if (const auto halves = split_once(message, "] ")) message = halves->second;
  return lossy_utf8(message.substr(0, message.find("; last read")));
}

/// Builds the value as the library would, but watches the nesting and the keys, and finds a
/// repeated key by a hash rather than by reading the object's keys again: otherwise an object of
/// many members takes a time that grows with the square of their number.
class CheckedBuilder {
 public:
  CheckedBuilder(Json& result, RepeatedKeys repeated) : result_(result), repeated_(repeated) {}

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(Json::number_integer_t value) { return put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return put(value); }
  bool string(std::string& value) { return put(std::move(value)); }
  bool binary(Json::binary_t& value) { return put(Json::binary_t(std::move(value))); }

  bool start_object(size_t) { return enter(Json::object()); }
  bool start_array(size_t) { return enter(Json::array()); }
  bool end_object() { return leave(); }
  bool end_array() { return leave(); }

  bool key(std::string& name) {
    Open& object = open_.back();
    auto& members = static_cast<Members&>(object.value->get_ref<Json::object_t&>());
    const auto [place, added] = object.keys.try_emplace(name, members.size());
    if (!added && repeated_ == RepeatedKeys::Refuse) {
      throw JsonError("duplicate field `{}`", name);
    }
    if (added) members.emplace_back(std::move(name), nullptr);
    member_ = &members[place->second].second;
    return true;
  }

  bool parse_error(size_t, const std::string&, const Json::exception& error) {
    throw JsonError(describe(error));
  }

 private:
  using Members = std::vector<std::pair<const std::string, Json>>;

  struct Open {
    Json* value;
    /// Where each key of an object lies among its members.
    std::unordered_map<std::string, size_t> keys;
  };

  /// The place of the next value: the whole, a new element of an array, or a member's value.
  Json* place() {
    if (open_.empty()) return &result_;
    Json& container = *open_.back().value;
    if (container.is_array()) return &container.emplace_back();
    return std::exchange(member_, nullptr);
  }

  bool put(Json value) {
    *place() = std::move(value);
    return true;
  }

  bool enter(Json empty) {
    if (open_.size() == max_depth) throw JsonError("recursion limit exceeded");
    Json* value = place();
    *value = std::move(empty);
    open_.push_back({value, {}});
    return true;
  }

  bool leave() {
    open_.pop_back();
    return true;
  }

  Json& result_;
  RepeatedKeys repeated_;
  /// The arrays and objects being filled, outermost first. A value's place stays put while it is
  /// open: its container grows again only once it is closed.
  std::vector<Open> open_;
  Json* member_ = nullptr;
};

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

#include "base/record.h"

#include <algorithm>

#include "base/text.h"

namespace orvu {
namespace {

std::string describe(const Json& json) {
  if (json.is_null()) return "null";
  if (json.is_array()) return "sequence";
  if (json.is_object()) return "map";
  if (json.is_string()) return "string " + dump_json(first_code_points(json_text(json), 80));
  const char* kind = json.is_boolean()        ? "boolean"
                     : json.is_number_float() ? "floating point"
                                              : "integer";
  return fmt::format("{} `{}`", kind, dump_json(json));
}

JsonError out_of_range(const Json& found, auto min, auto max) {
  return JsonError("invalid value: {}, expected an integer from {} to {}", describe(found), min,
                   max);
}

bool is_empty(const Json& json) {
  if (json.is_string()) return json_text(json).empty();
  return json.is_boolean() ? !json.get<bool>() : json.empty();
}

/// A variant is written as its name, or as an object that maps only its name to null.
const std::string& variant_name(const Json& json) {
  if (json.is_string()) return json_text(json);
  if (!json.is_object()) throw wrong_json_type(json, "string or map");
  if (json.size() != 1) throw JsonError("invalid value: map, expected map with a single key");
  if (!json.front().is_null()) throw wrong_json_type(json.front(), "unit");
  return json.begin().key();
}

}  // namespace

JsonError wrong_json_type(const Json& found, std::string_view expected) {
  return JsonError("invalid type: {}, expected {}", describe(found), expected);
}

namespace record_detail {

Reader::Reader(const Json& json, std::string_view name, size_t field_count)
    : json_(json), name_(name), field_count_(field_count) {
  if (!json.is_structured()) throw wrong_json_type(json, fmt::format("struct {}", name));
  if (!json.is_array()) return;
  if (json.empty()) throw too_short(0);
  if (json.size() > field_count) {
    throw JsonError("invalid length {}, expected fewer elements in array", json.size());
  }
}

const Json* Reader::next(std::string_view key, bool required) {
  if (json_.is_array()) {
    const size_t position = position_++;
    if (position < json_.size()) return &json_[position];
    if (required) throw too_short(position);
    return nullptr;
  }
  if (const auto found = json_.find(key); found != json_.end()) return &*found;
  if (required && !missing_key_) missing_key_ = key;
  return nullptr;
}

void Reader::finish() const {
  if (missing_key_) throw JsonError("missing field `{}`", *missing_key_);
}

JsonError Reader::too_short(size_t missing_position) const {
  return JsonError("invalid length {}, expected struct {} with {} elements", missing_position,
                   name_, field_count_);
}

void append_member(Json& object, std::string_view key, Json value) {
  object.get_ref<Json::object_t&>().emplace_back(key, std::move(value));
}

void write_field(Json& object, const char* key, Json value, bool written_when_empty) {
  if (written_when_empty || !is_empty(value)) append_member(object, key, std::move(value));
}

size_t read_variant(const Json& json, std::span<const char* const> names) {
  const std::string& name = variant_name(json);
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) {
    throw JsonError("unknown variant `{}`, expected one of `{}`", name, join(names, "`, `"));
  }
  return found - names.begin();
}

uint64_t read_unsigned(const Json& json, uint64_t max) {
  if (!json.is_number_integer()) throw wrong_json_type(json, "an integer");
  const bool negative = !json.is_number_unsigned() && json.get<int64_t>() < 0;
  if (negative || json.get<uint64_t>() > max) throw out_of_range(json, 0, max);
  return json.get<uint64_t>();
}

int64_t read_signed(const Json& json, int64_t min, int64_t max) {
  if (!json.is_number_integer()) throw wrong_json_type(json, "an integer");
  const auto value = json.get<int64_t>();
  const bool wrapped = json.is_number_unsigned() && value < 0;
  if (wrapped || value < min || value > max) throw out_of_range(json, min, max);
  return value;
}

}  // namespace record_detail

bool JsonCodec<bool>::decode(const Json& json) {
  if (!json.is_boolean()) throw wrong_json_type(json, "a boolean");
  return json.get<bool>();
}

Json JsonCodec<std::string>::encode(const std::string& value) {
  return value;
}

std::string JsonCodec<std::string>::decode(const Json& json) {
  if (!json.is_string()) throw wrong_json_type(json, "a string");
  return json_text(json);
}

Json JsonCodec<Path>::encode(const Path& value) {
  if (!is_valid_utf8(value.native())) throw JsonError("path contains invalid UTF-8 characters");
  return value.native();
}

Path JsonCodec<Path>::decode(const Json& json) {
  if (!json.is_string()) throw wrong_json_type(json, "path string");
  if (json_text(json).find('\0') != std::string::npos) {
    throw JsonError("invalid value: a path can't contain a NUL character");
  }
  return json_text(json);
}

}  // namespace orvu

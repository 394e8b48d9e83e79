#pragma once

#include <concepts>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "base/enum_names.h"
#include "base/json.h"

// Typed values to JSON and back. A struct says once how it is written, and is read the same way:
//
//     struct Change {
//       std::string path;
//       std::optional<std::string> old_path;
//
//       static constexpr auto record() {
//         return Record{"Change", Field{"path", &Change::path}, Field{"oldPath",
//         &Change::old_path}};
//       }
//     };
//
// A type with a form of its own specialises `JsonCodec` instead.

namespace orvu {

template <class T>
struct JsonCodec;

/// Throws `JsonError` only for a path that is not UTF-8.
template <class T>
Json encode_json(const T& value) {
  return JsonCodec<T>::encode(value);
}

/// Throws `JsonError` with the reason when `json` is no `T`.
template <class T>
T decode_json(const Json& json) {
  return JsonCodec<T>::decode(json);
}

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

/// One key of a record. It is always written, and required unless its value is optional.
template <class Owner, class Value>
struct Field {
  constexpr Field(const char* key, Value Owner::*member) : key(key), member(member) {}

  /// When the key is absent, the member keeps its initial value.
  constexpr Field defaulted() const {
    Field field = *this;
    field.required = false;
    return field;
  }

  /// Defaulted, and not written while null, false, "", [] or {}.
  constexpr Field omitted_when_empty() const {
    Field field = defaulted();
    field.written_when_empty = false;
    return field;
  }

  const char* key;
  Value Owner::*member;
  bool required = !is_optional<Value>;
  bool written_when_empty = true;
};

/// A struct's name, for the reasons of a refusal, and its keys in order.
template <class... Fields>
struct Record {
  constexpr Record(const char* name, Fields... fields) : name(name), fields(fields...) {}

  const char* name;
  std::tuple<Fields...> fields;
};

/// The refusal "invalid type: {what `found` is}, expected {expected}".
JsonError wrong_json_type(const Json& found, std::string_view expected);

namespace record_detail {

/// Finds the fields of a record in an object, or by position in an array.
class Reader {
 public:
  Reader(const Json& json, std::string_view name, size_t field_count);
  /// The value of the next field; null when it is absent.
  const Json* next(std::string_view key, bool required);
  /// Refuses the first required key that was absent. A wrong value is thus reported before it.
  void finish() const;

 private:
  JsonError too_short(size_t missing_position) const;

  const Json& json_;
  std::string_view name_;
  size_t field_count_;
  size_t position_ = 0;
  std::optional<std::string_view> missing_key_;
};

/// Adds a key that `object` is known to lack, without searching for it.
void append_member(Json& object, std::string_view key, Json value);
void write_field(Json& object, const char* key, Json value, bool written_when_empty);
size_t read_variant(const Json& json, std::span<const char* const> names);
uint64_t read_unsigned(const Json& json, uint64_t max);
int64_t read_signed(const Json& json, int64_t min, int64_t max);

}  // namespace record_detail

template <class T>
requires requires {
  T::record();
}
struct JsonCodec<T> {
  static Json encode(const T& value) {
    Json object = Json::object();
    const auto write = [&](const auto& field) {
      record_detail::write_field(object, field.key, encode_json(value.*field.member),
                                 field.written_when_empty);
    };
    std::apply([&](const auto&... fields) { (write(fields), ...); }, T::record().fields);
    return object;
  }

  static T decode(const Json& json) {
    constexpr auto record = T::record();
    record_detail::Reader reader(json, record.name, std::tuple_size_v<decltype(record.fields)>);
    T value{};
    const auto read = [&]<class Owner, class Value>(const Field<Owner, Value>& field) {
      const Json* found = reader.next(field.key, field.required);
      if (found) value.*field.member = decode_json<Value>(*found);
    };
    std::apply([&](const auto&... fields) { (read(fields), ...); }, record.fields);
    reader.finish();
    return value;
  }
};

template <NamedEnum T>
struct JsonCodec<T> {
  static Json encode(T value) { return name_of(value); }
  static T decode(const Json& json) {
    return static_cast<T>(record_detail::read_variant(json, enum_names(T{})));
  }
};

template <>
struct JsonCodec<Json> {
  static Json encode(const Json& value) { return value; }
  static Json decode(const Json& json) { return json; }
};

template <>
struct JsonCodec<bool> {
  static Json encode(bool value) { return value; }
  static bool decode(const Json& json);
};

template <>
struct JsonCodec<std::string> {
  static Json encode(const std::string& value);
  static std::string decode(const Json& json);
};

template <>
struct JsonCodec<Path> {
  static Json encode(const Path& value);
  static Path decode(const Json& json);
};

template <std::integral T>
struct JsonCodec<T> {
  static Json encode(T value) { return value; }
  static T decode(const Json& json) {
    using Limits = std::numeric_limits<T>;
    if constexpr (Limits::is_signed) {
      return static_cast<T>(record_detail::read_signed(json, Limits::min(), Limits::max()));
    } else {
      return static_cast<T>(record_detail::read_unsigned(json, Limits::max()));
    }
  }
};

template <std::floating_point T>
struct JsonCodec<T> {
  static Json encode(T value) { return value; }
  static T decode(const Json& json) {
    if (!json.is_number()) throw wrong_json_type(json, "a number");
    return json.get<T>();
  }
};

template <class T>
struct JsonCodec<std::optional<T>> {
  static Json encode(const std::optional<T>& value) { return value ? encode_json(*value) : Json(); }
  static std::optional<T> decode(const Json& json) {
    if (json.is_null()) return std::nullopt;
    return decode_json<T>(json);
  }
};

template <class T>
struct JsonCodec<std::vector<T>> {
  static Json encode(const std::vector<T>& values) {
    Json array = Json::array();
    for (const T& value : values) array.push_back(encode_json(value));
    return array;
  }

  static std::vector<T> decode(const Json& json) {
    if (!json.is_array()) throw wrong_json_type(json, "a sequence");
    std::vector<T> values;
    values.reserve(json.size());
    for (const Json& element : json) values.push_back(decode_json<T>(element));
    return values;
  }
};

template <class T, class Order>
struct JsonCodec<std::map<std::string, T, Order>> {
  using Map = std::map<std::string, T, Order>;

  static Json encode(const Map& values) {
    Json object = Json::object();
    for (const auto& [key, value] : values) {
      record_detail::append_member(object, key, encode_json(value));
    }
    return object;
  }

  static Map decode(const Json& json) {
    if (!json.is_object()) throw wrong_json_type(json, "a map");
    Map values;
    for (const auto& [key, value] : json.get_ref<const Json::object_t&>()) {
      values.emplace(key, decode_json<T>(value));
    }
    return values;
  }
};

}  // namespace orvu

#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "base/error.h"

namespace orvu {

/// A JSON value whose objects keep their keys in the order they were given.
using Json = nlohmann::ordered_json;

/// Text that is no JSON, or a value that doesn't have the expected shape.
class JsonError : public Error {
 public:
  using Error::Error;
};

/// A failure that reaches the interface as an object, not as a sentence.
class StructuredError : public Error {
 public:
  using Error::Error;
  virtual Json failure_value() const = 0;
};

enum class RepeatedKeys { LastWins, Refuse };

/// Throws `JsonError`, also for nesting deeper than 127.
Json parse_json(std::string_view text, RepeatedKeys repeated = RepeatedKeys::LastWins);

/// Compact text, with U+FFFD for bytes that are not UTF-8.
std::string dump_json(const Json& value);
/// Like `dump_json`, but one member a line, indented by two blanks; no final line break.
std::string dump_pretty_json(const Json& value);

/// The member `key` of an object. Null when it is absent or `value` is no object, so calls chain.
const Json& json_member(const Json& value, std::string_view key);
/// The text of a string; empty for any other value.
const std::string& json_text(const Json& value);

}  // namespace orvu

#pragma once

#include <optional>
#include <span>
#include <stop_token>
#include <string_view>

#include "base/record.h"
#include "commands/call.h"

namespace orvu {

/// Whether a parameter of this type is read from the arguments by a key.
template <class T>
inline constexpr bool is_keyed = !std::is_same_v<T, Call> && !std::is_same_v<T, std::stop_token>;

/// Hands out the values for a command's parameters, one after the other.
class Arguments {
 public:
  Arguments(const Call& call, std::span<const std::string_view> keys, std::stop_token stop)
      : call_(call), keys_(keys), stop_(std::move(stop)) {}

  /// Throws `Error`, naming the key and the command, when the value is no `T`.
  template <class T>
  decltype(auto) next() {
    if constexpr (std::is_same_v<T, Call>) {
      return (call_);
    } else if constexpr (std::is_same_v<T, std::stop_token>) {
      return std::stop_token(stop_);
    } else {
      const std::string_view key = keys_[position_++];
      try {
        return decode_json<T>(find(key, !is_optional<T>));
      } catch (const JsonError& error) {
        throw refusal(key, error);
      }
    }
  }

 private:
  const Json& find(std::string_view key, bool required);
  Error refusal(std::string_view key, const JsonError& reason) const;

  const Call& call_;
  std::span<const std::string_view> keys_;
  std::stop_token stop_;
  size_t position_ = 0;
  std::optional<Json> payload_;
};

}  // namespace orvu

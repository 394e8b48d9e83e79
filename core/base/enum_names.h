#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <type_traits>

namespace orvu {

/// An enumeration that lists its names, in the order of its values, in a function beside it:
///
///     enum class Side { Ours, Theirs };
///     constexpr auto enum_names(Side) { return std::array{"ours", "theirs"}; }
template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T value) {
  enum_names(value);
};

template <NamedEnum T>
constexpr std::string_view name_of(T value) {
  return enum_names(value)[static_cast<size_t>(value)];
}

template <NamedEnum T>
constexpr std::optional<T> enum_named(std::string_view name) {
  constexpr auto names = enum_names(T{});
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return std::nullopt;
  return static_cast<T>(found - names.begin());
}

}  // namespace orvu

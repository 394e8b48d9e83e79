#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvu {

struct CharacterReference {
  /// How many bytes of the source it takes, the "&" included.
  std::size_t length;
  std::string text;
};

/// The HTML character reference, named or numeric, with which `html` begins.
std::optional<CharacterReference> read_character_reference(std::string_view html);

enum class ReferenceContext { Text, Attribute };

/// `html` with its character references decoded. In an attribute the "&copy" of "?a&copy=1" stays.
std::string decode_character_references(std::string_view html, ReferenceContext context);

}  // namespace orvu

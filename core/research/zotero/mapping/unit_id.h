#pragma once

#include <string>
#include <string_view>

#include "base/text.h"

// A unit is what one Zotero item stands for: a card, under the card's id, or a card's note.

namespace orvu::zotero {

inline constexpr std::string_view note_unit_suffix = "/note";

inline std::string note_unit_id(std::string card_id) {
  return card_id.append(note_unit_suffix);
}

inline bool is_note_unit(std::string_view unit_id) {
  return unit_id.ends_with(note_unit_suffix);
}

inline std::string card_id_of_unit(std::string_view unit_id) {
  consume_suffix(unit_id, note_unit_suffix);
  return std::string(unit_id);
}

}  // namespace orvu::zotero

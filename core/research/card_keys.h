#pragma once

#include <array>

#include "base/text.h"
#include "research/card.h"

// The front-matter keys of a card file, shared by its reader and its writer.

namespace orvu::card_keys {

/// A key whose value is an optional line of text.
struct Text {
  std::string_view key;
  std::optional<std::string> Card::*field;
};

inline constexpr std::array before_created = {
    Text{"title", &Card::title}, Text{"url", &Card::url},
    Text{"site", &Card::site},   Text{"description", &Card::description},
    Text{"image", &Card::image}, Text{"file", &Card::file},
};

inline constexpr std::array after_created = {
    Text{"fetched", &Card::fetched},
    Text{"fetch-failed", &Card::fetch_failed},
    Text{"library", &Card::library},
    Text{"from", &Card::from},
    Text{"cited", &Card::cited},
    Text{"zotero", &Card::zotero},
    Text{"zotero-note", &Card::zotero_note},
};

inline bool is_known(std::string_view key) {
  return is_one_of(key, {"id", "kind", "created", "zotero-fields", "topics", "connections"}) ||
         std::ranges::count(before_created, key, &Text::key) ||
         std::ranges::count(after_created, key, &Text::key);
}

}  // namespace orvu::card_keys

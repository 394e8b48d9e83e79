#pragma once

#include "research/card.h"

namespace orvu {

/// What the user gives for a new card.
struct Draft {
  std::optional<CardKind> kind = {};
  std::optional<std::string> title = {};
  std::optional<std::string> url = {};
  std::optional<std::string> site = {};
  std::optional<std::string> quote = {};
  std::optional<std::string> note = {};

  static constexpr auto record() {
    return Record{"Draft",
                  Field{"kind", &Draft::kind},
                  Field{"title", &Draft::title},
                  Field{"url", &Draft::url},
                  Field{"site", &Draft::site},
                  Field{"quote", &Draft::quote},
                  Field{"note", &Draft::note}};
  }
};

/// A card made now, with a fresh id. Without a kind, the draft's contents decide it.
Card build_card_from_draft(const Draft& draft);

/// A card for the file `name`, which may be a path: it gives the kind and, unless the draft has
/// one, the title. The caller attaches the file.
Card build_card_from_file(Draft draft, std::string_view name);

}  // namespace orvu

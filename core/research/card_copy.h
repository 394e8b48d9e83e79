#pragma once

#include <string>

#include "research/card.h"
#include "research/space.h"
#include "research/store_writer.h"

namespace orvu {

struct CopyResult {
  /// The card in the target: the copy, or the one that was there already.
  CardEntry card;
  /// The original as it is now.
  CardEntry source;
  bool existed = false;

  static constexpr auto record() {
    return Record{"CopyResult", Field{"card", &CopyResult::card},
                  Field{"source", &CopyResult::source}, Field{"existed", &CopyResult::existed}};
  }
};

/// Copies the card file `name` with its attachments and its saved page, unless `target` holds the
/// card or its counterpart. A card that goes to the library is linked to the one there, and a copy
/// made there names `origin` as the project it came from.
///
/// Throws `Error` with a whole sentence. What was written by then stays, and a second call finds
/// it.
CopyResult copy_card(const ResearchSpace& source, const std::string& name,
                     const ResearchSpace& target, const std::string& origin,
                     const WriteNotice& notice);

}  // namespace orvu

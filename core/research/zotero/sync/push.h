#pragma once

#include <string>
#include <vector>

#include "research/zotero/sync/context.h"

// The local side of a pass: subcollections for groups, items for new cards, the changes of edited
// cards, child notes and attachment files, in up to four cycles.

namespace orvu::zotero {

struct GroupToMirror {
  std::string id;
  /// Trimmed.
  std::string name;
};

/// The board groups that hold a loaded card and have no subcollection yet, in board order.
std::vector<GroupToMirror> groups_needing_collections(const SyncContext& context);

/// The units whose card now gives other item fields than the unit's `local`, in id order.
std::vector<std::string> changed_units(const SyncContext& context);

void push_cards(SyncContext& context);

}  // namespace orvu::zotero

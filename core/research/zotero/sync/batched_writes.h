#pragma once

#include <optional>
#include <string>
#include <vector>

#include "research/zotero/sync/context.h"

// Item writes sent to Zotero in batches, with what Zotero saved recorded in units and cards.

namespace orvu::zotero {

struct PendingWrite {
  std::string unit_id;
  /// The item as sent: the whole of a new one, or the changed fields with "key" and "version".
  Json data;
  /// The card side that `data` was made from; the unit's `local` once Zotero saved it.
  ItemData snapshot;
  bool created = false;
};

/// Sends the writes, saving the sync files after each batch. An item that changed in Zotero
/// meanwhile is merged and, with `retry_conflicts`, written once more; after that it waits for the
/// next sync.
void post_items_batched(SyncContext& context, const std::vector<PendingWrite>& writes,
                        bool retry_conflicts);

/// The changed fields of an existing unit's card, sent with the unit's version; nothing when no
/// field needs sending, in which case the unit takes the card's fields as agreed.
std::optional<PendingWrite> build_item_update(SyncContext& context, const std::string& unit_id);

void record_saved_item(SyncContext& context, const PendingWrite& write, const Saved& saved);

}  // namespace orvu::zotero

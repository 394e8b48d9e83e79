#pragma once

#include <unordered_set>
#include <vector>

#include "research/zotero/sync/context.h"

namespace orvu::zotero {

/// Takes the items of the cards restored here with an Undo back out of Zotero's trash, with their
/// notes, where the removal's sync put them, and keeps their keys: `items`, this pass's items,
/// then hold them as Zotero does now, and the cards bind to them with the units that the removal's
/// sync kept (`State::trashed`), so that edits on either side merge as edits. A card whose item was
/// deleted for good or has changed in the trash since loses its keys, so that the push adds it
/// anew, and a notice says so. An item or note that Zotero refuses for now keeps its key and its
/// card's mark, and the next pass asks again. `deleted` are the keys that Zotero deleted for good.
void take_restored_out_of_trash(SyncContext& context, std::vector<Item>& items,
                                const std::unordered_set<std::string>& deleted);

}  // namespace orvu::zotero

#pragma once

#include "research/zotero/sync/context.h"

namespace orvu::zotero {

/// One two-way synchronisation: Zotero's changes into the cards, then the items of removed cards
/// to the trash, then the local changes to Zotero. The library version advances only once every
/// change of Zotero's has been taken in.
SyncReport sync_pass(SyncContext context);

}  // namespace orvu::zotero

#pragma once

#include "research/zotero/sync/context.h"

namespace orvu::zotero {

/// One synchronisation of a linked space with its collection, through `api`. Throws `SyncFailure`:
/// `not_linked` without a link, `collection_missing` when its collection is gone.
SyncReport run_zotero_sync(const ResearchSpace& space, ZoteroApi& api, PushOptions options,
                           const WriteNotice& notice);

}  // namespace orvu::zotero

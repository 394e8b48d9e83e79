#pragma once

#include "research/zotero/sync/context.h"

namespace orvu::zotero {

/// One synchronisation of a linked space with its collection, through `api`. Throws `SyncFailure`:
/// `not_linked` without a link, `collection_missing` when its collection is gone. The notices hear
/// of every file that the pass writes or moves away.
SyncReport run_zotero_sync(const ResearchSpace& space, ZoteroApi& api, PushOptions options,
                           const WriteNotice& notice, const RemovalNotice& removal_notice);

}  // namespace orvu::zotero

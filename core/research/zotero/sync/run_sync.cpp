/*
 * Runs one pass over a linked space: it reads the link, wraps the API as the pass's remote and
 * hands `sync_pass` a context opened from these and the collections listed now.
 */
#include "research/zotero/sync/run_sync.h"

#include "research/zotero/sync/pass.h"

namespace orvu::zotero {

SyncReport run_zotero_sync(const ResearchSpace& space, ZoteroApi& api, PushOptions options,
                           const WriteNotice& notice, const RemovalNotice& removal_notice) {
  const auto link = read_link(space);
  // Thrown before `api` is used, so an unlinked space sends no request.
  if (!link) throw SyncFailure::not_linked();
  ApiRemote remote(api);
  return sync_pass(open_sync_context({.space = space,
                                      .remote = remote,
                                      .link = *link,
                                      .collections = api.collections(),
                                      .options = std::move(options),
                                      .notice = notice,
                                      .removal_notice = removal_notice}));
}

}  // namespace orvu::zotero

/*
 * Registers the commands that link a research space to a Zotero library, sync it, show its link
 * and remove it. Each one prepares the library folder before resolving the space. Enabling,
 * syncing and disabling then take a guard for that space from the shared `busy` state and hold it
 * until their work ends, so that they don't change the same link at once. Writes made by linking
 * and syncing are reported to the project watch as the program's own.
 */
#include "commands/zotero_link_commands.h"

#include "commands/own_writes.h"
#include "research/link_bibtex.h"
#include "research/zotero/account.h"
#include "research/zotero/failure.h"
#include "research/zotero/link/linking.h"
#include "research/zotero/sync/run_sync.h"

namespace orvu {

using zotero::Link;

void add_zotero_link_commands(Commands& commands, const ServiceAddresses& services,
                              ResearchSpaces& spaces, zotero::ZoteroSyncState& busy,
                              ProjectWatch& watch) {
  commands.async(
      "zotero_enable", {"root", "library", "name"},
      [&, address = services.zotero_api](Path root, zotero::LibraryRef library, std::string name,
                                         std::stop_token stop) {
        return zotero::guarded_answer(zotero::failing_as_sync([&]() -> std::optional<Link> {
          spaces.init_library_folder();
          const ResearchSpace space = spaces.resolve_research_space(root);
          // The guard lives until the inner lambda returns and so covers the whole linking. When
          // none is given, the answer is empty instead of a failure, and nothing has been linked.
          const auto guard = busy.begin_sync_guard(space);
          if (!guard) return std::nullopt;
          // Read at each call, so a key that was connected or removed since the last one takes
          // effect at once.
          const auto key = zotero::read_api_key();
          if (!key) throw zotero::SyncFailure::no_account();
          zotero::ZoteroClient client(address, *key, std::move(stop));
          zotero::ZoteroApi api(client, library);
          return zotero::link_research_space(space, api, library, name, note_own_write(watch));
        }));
      });

  commands.async("zotero_sync", {"root", "uploadFiles"},
                 [&, services](Path root, bool upload_files, std::stop_token stop) {
                   return zotero::guarded_answer(
                       zotero::failing_as_sync([&]() -> std::optional<zotero::SyncReport> {
                         spaces.init_library_folder();
                         const ResearchSpace space = spaces.resolve_research_space(root);
                         // Taken before the link is read, so the link can't be removed by
                         // `zotero_disable` between the read and the end of the sync.
                         const auto guard = busy.begin_sync_guard(space);
                         if (!guard) return std::nullopt;
                         // The link comes before the key, so that an unlinked space says so first.
                         const auto link = zotero::read_link(space);
                         if (!link) throw zotero::SyncFailure::not_linked();
                         const auto key = zotero::read_api_key();
                         if (!key) throw zotero::SyncFailure::no_account();
                         // The stop token is copied here, not moved as in `zotero_enable`, because
                         // the metadata lookup below needs it as well. One stop request thus
                         // reaches both.
                         zotero::ZoteroClient client(services.zotero_api, *key, stop);
                         // The library comes from the stored link and not from the page, so a sync
                         // works with the library chosen when the space was linked.
                         zotero::ZoteroApi api(client, link->library);
                         return zotero::run_zotero_sync(
                             space, api,
                             {.metadata_lookup = remembering_link_lookup(services, stop),
                              .upload_files = upload_files},
                             // The interface reloads the board after a pass, and must not take
                             // the pass's cards for the user's.
                             note_own_write(watch, OwnWrite::Quiet), note_own_removal(watch));
                       }));
                 });

  // Reads the link without a guard, so the page can ask for it while a sync runs.
  commands.async("zotero_space", {"root"}, [&](Path root) {
    spaces.init_library_folder();
    return zotero::read_link(spaces.resolve_research_space(root));
  });

  commands.async("zotero_disable", {"root"}, [&](Path root, std::stop_token stop) {
    spaces.init_library_folder();
    const ResearchSpace space = spaces.resolve_research_space(root);
    // A sync that ran on would write the link file again after it is gone.
    const auto guard = busy.await_sync_guard(space, stop);
    if (!guard) throw Error("Orvu is quitting, so Zotero sync stays on for now.");
    zotero::unlink_research_space(space);
  });
}

}  // namespace orvu

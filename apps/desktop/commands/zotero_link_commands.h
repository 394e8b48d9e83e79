#pragma once

#include "commands/commands.h"
#include "io/service_addresses.h"
#include "research/space.h"
#include "research/zotero/link/sync_guard.h"
#include "watch/project_watch.h"

namespace orvu {

/// Adds zotero_enable, zotero_space, zotero_disable and zotero_sync. The arguments must outlive
/// `commands`.
void add_zotero_link_commands(Commands& commands, const ServiceAddresses& services,
                              ResearchSpaces& spaces, zotero::ZoteroSyncState& busy,
                              ProjectWatch& watch);

}  // namespace orvu

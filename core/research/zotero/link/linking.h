#pragma once

#include <optional>
#include <string>

#include "research/space.h"
#include "research/store_writer.h"
#include "research/zotero/api/api.h"
#include "research/zotero/link/link.h"

// Tying a research space to a Zotero collection. All spaces of one library share a top collection
// "Orvu"; each space gets a child collection of it, found or created by name.

namespace orvu::zotero {

/// What a blank name stands for: "Library" for the library, else the research folder's name.
std::string default_child_name(const ResearchSpace& space);

/// The space's link to `library`: the one it has when its collection still exists there, else a
/// new one to the child collection named `name` (trimmed; blank for the default), which is found or
/// created and then written. Throws `SyncFailure`.
Link link_research_space(const ResearchSpace& space, ZoteroApi& api, const LibraryRef& library,
                         std::string_view name, const WriteNotice& notice);

/// Removes the link file and then the state file; missing ones are fine. Nothing in Zotero
/// changes. Throws `Error`.
void unlink_research_space(const ResearchSpace& space);

}  // namespace orvu::zotero

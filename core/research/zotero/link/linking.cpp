/*
 * Ties a research space to a Zotero collection and unties it again. Linking fetches the
 * collections once and keeps the stored link if its collection is still among them. Otherwise it
 * finds or creates the top collection, then the child below it, and writes the link file.
 */
#include "research/zotero/link/linking.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "platform/folders.h"
#include "research/zotero/failure.h"

namespace orvu::zotero {
namespace {

constexpr const char* top_collection_name = "Orvu";

// The parent must match as well as the name, so an "Orvu" nested in another collection doesn't
// pass for the top one. The result points into `collections`.
const Collection* find_collection(const std::vector<Collection>& collections,
                                  const std::optional<std::string>& parent, std::string_view name) {
  const auto found = std::ranges::find_if(collections, [&](const Collection& collection) {
    return collection.parent_collection == parent && collection.name == name;
  });
  return found == collections.end() ? nullptr : &*found;
}

std::string found_or_created(ZoteroApi& api, const std::vector<Collection>& collections,
                             const std::optional<std::string>& parent, const std::string& name) {
  if (const Collection* found = find_collection(collections, parent, name)) return found->key;
  return api.create_collection(name, parent).key;
}

std::string child_name(const ResearchSpace& space, std::string_view name) {
  std::string wanted(trim(name));
  if (wanted.empty()) wanted = trim(default_child_name(space));
  return wanted.empty() ? "Research" : wanted;
}

}  // namespace

std::string default_child_name(const ResearchSpace& space) {
  if (space.is_library()) return "Library";
  const Path name = space.research_dir().filename();
  return name.empty() ? "Research" : lossy_utf8(name.native());
}

Link link_research_space(const ResearchSpace& space, ZoteroApi& api, const LibraryRef& library,
                         std::string_view name, const WriteNotice& notice) {
  const std::string child = child_name(space, name);
  const std::vector<Collection> collections = api.collections();

  // A link to another library doesn't count, nor does one whose collection is gone. When the old
  // link holds, `name` plays no part and nothing is written.
  if (auto link = read_link(space); link && link->library == library) {
    const bool exists = std::ranges::any_of(collections, [&](const Collection& collection) {
      return collection.key == link->collection;
    });
    if (exists) return *std::move(link);
  }

  // The top collection comes first because its key is the parent by which the child is sought or
  // created.
  const std::string top = found_or_created(api, collections, std::nullopt, top_collection_name);
  const Link link{library, found_or_created(api, collections, top, child)};
  write_link(space, link, notice);
  return link;
}

void unlink_research_space(const ResearchSpace& space) {
  // The link file goes first: if removing the state file then fails, the space is already
  // unlinked.
  for (const Path& file : {space.research_path(sync_file_name), space.meta_path(sync_file_name)}) {
    try {
      remove_file(file);
    } catch (const Error& error) {
      throw Error("Couldn't turn off Zotero sync: {}", store_failure_text(error));
    }
  }
}

}  // namespace orvu::zotero

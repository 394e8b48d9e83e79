/*
 * Reads items, deletions and collections from a library. Listings of unknown length go through
 * `get_all_pages` and then `read_distinct`, since pages can shift while they are read; lookups by
 * key go in batches that each fit one answer. The listings skip entries that can't be parsed,
 * while `items_by_keys` throws for them.
 */
#include <unordered_map>

#include "base/text.h"
#include "research/zotero/api/api.h"
#include "research/zotero/api/batches.h"
#include "research/zotero/json_values.h"

namespace orvu::zotero {
namespace {

// Counts whole listings, the first one included.
constexpr int collection_listing_tries = 3;

/// The readable entries in their order; of those that shifting pages repeated, the latest version.
template <class Object>
std::vector<Object> read_distinct(const Listing& listing,
                                  std::optional<Object> (*parse)(const Json&)) {
  std::vector<Object> objects;
  std::unordered_map<std::string, size_t> index_by_key;
  for (const Json& entry : listing.entries) {
    auto object = parse(entry);
    if (!object) continue;
    // The stored index is the size before the push, so it is the object's position. A at version
    // 5, B at 6 and A again at 8 give A at 8, then B at 6.
    const auto [known, is_new] = index_by_key.try_emplace(object->key, objects.size());
    if (is_new) {
      objects.push_back(std::move(*object));
    } else if (object->version > objects[known->second].version) {
      objects[known->second] = std::move(*object);
    }
  }
  return objects;
}

}  // namespace

ChangedItems ZoteroApi::items_since(uint64_t since) {
  const Listing listing = client_.get_all_pages(
      fmt::format("{}/items?since={}&format=json&includeTrashed=1", library_path_, since));
  // Without a version in the answers `since` comes back, so the caller's position doesn't move.
  return {read_distinct(listing, parse_item), listing.version.value_or(since), listing.shifted};
}

std::vector<std::string> ZoteroApi::deleted_since(uint64_t since) {
  const Json answer = client_.api_get(fmt::format("{}/deleted?since={}", library_path_, since));
  return json_string_list(json_member(answer, "items"));
}

std::vector<Item> ZoteroApi::items_by_keys(std::vector<std::string> keys) {
  // With no well-formed key left there is no batch and so no request.
  std::erase_if(keys, std::not_fn(is_item_key));
  std::vector<Item> items;
  for_each_batch(std::span(keys), [&](std::span<const std::string> batch) {
    const Json answer =
        client_.api_get(fmt::format("{}/items?itemKey={}&format=json&includeTrashed=1&limit={}",
                                    library_path_, join(batch, ","), batch_size));
    if (!answer.is_array()) throw ApiError::unexpected("expected a list of items");
    for (const Json& entry : answer) {
      auto item = parse_item(entry);
      // Skipping the entry would make the item look like one that Zotero doesn't know.
      if (!item) throw ApiError::unexpected("an item had no key or version");
      items.push_back(std::move(*item));
    }
  });
  return items;
}

std::vector<Collection> ZoteroApi::collections() {
  // A collection that slipped between two pages would be taken for deleted.
  Listing listing;
  // Each try lists from the start again and replaces the earlier listing.
  for (int tries = 0; tries < collection_listing_tries; ++tries) {
    listing = client_.get_all_pages(library_path_ + "/collections?format=json");
    if (!listing.shifted) break;
  }
  return read_distinct(listing, parse_collection);
}

}  // namespace orvu::zotero

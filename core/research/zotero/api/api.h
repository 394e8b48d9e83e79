#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "research/zotero/api/client.h"
#include "research/zotero/api/item.h"
#include "research/zotero/library.h"

namespace orvu::zotero {

/// The most items that one request may name or write.
inline constexpr size_t batch_size = 50;

struct ChangedItems {
  /// Each key once, in its latest version.
  std::vector<Item> items;
  uint64_t version = 0;
  /// The library changed between two pages, so a change may be missing: the next synchronisation
  /// must ask from the same version again.
  bool keep_version = false;
};

struct Saved {
  Item item;
  /// Zotero found nothing to change. `item.data` is then only what was sent, not the whole item.
  bool unchanged = false;
};
/// The item has changed in Zotero since the version on which the write was based.
struct Conflict {};
struct Failed {
  std::string reason;
};
using WriteOutcome = std::variant<Saved, Conflict, Failed>;
/// Zotero doesn't know the item: it was deleted for good, not only put in the trash.
struct Gone {};
using RestoreOutcome = std::variant<Saved, Conflict, Gone, Failed>;

enum class UploadOutcome { Uploaded, Exists, StorageFull };

/// The items, collections and files of one library. Every operation blocks, and throws `ApiError`
/// when it can't be carried out as a whole. A key that is no `is_item_key` is never sent; it counts
/// as one that Zotero doesn't know.
class ZoteroApi {
 public:
  /// `client` must outlive this object.
  ZoteroApi(ZoteroClient& client, const LibraryRef& library)
      : client_(client), library_path_(library_path(library)) {}

  /// The items changed after the library version `since`, children and trashed ones included.
  ChangedItems items_since(uint64_t since);
  /// The keys of the items deleted for good after `since`.
  std::vector<std::string> deleted_since(uint64_t since);
  /// Any number of items, in no particular order. Unknown keys are left out.
  std::vector<Item> items_by_keys(std::vector<std::string> keys);

  std::vector<Collection> collections();
  Collection create_collection(const std::string& name, const std::optional<std::string>& parent);

  /// Creates items, and updates those with a "key" and "version"; one outcome each, in order. A
  /// failure loses the outcomes of earlier requests, so pass no more than `batch_size` to record
  /// all.
  std::vector<WriteOutcome> post_items(std::span<const Json> items);
  /// Moves the item to Zotero's trash if it is still at `version`. An unknown item counts as saved.
  WriteOutcome patch_item(const std::string& key, uint64_t version);
  /// Takes the item out of Zotero's trash, keeping its key, if it is still at `version`.
  RestoreOutcome restore_item(const std::string& key, uint64_t version);

  std::string download_file(const std::string& key);
  /// Makes `contents` the file of the attachment `key`. `mtime` is in milliseconds since 1970.
  UploadOutcome upload_file(const std::string& key, std::string_view file_name,
                            std::string_view contents, uint64_t mtime);

 private:
  std::string item_path(const std::string& key) const { return library_path_ + "/items/" + key; }
  /// Sets the item's "deleted", which puts it in the trash or takes it out.
  HttpResponse patch_deleted(const std::string& key, uint64_t version, int deleted);

  ZoteroClient& client_;
  std::string library_path_;
};

}  // namespace orvu::zotero

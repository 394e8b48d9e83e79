#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "research/zotero/sync/remote.h"

namespace orvu::zotero {

/// A Zotero library in memory that keeps versions as Zotero does: one per library, raised by each
/// request that changes something, and stamped on what it changed. For the pass's own tests; the
/// web API's stand-in server is what the end-to-end tests meet.
class FakeLibrary final : public SyncRemote {
 public:
  FakeLibrary();

  ChangedItems items_since(uint64_t since) override;
  std::vector<std::string> deleted_since(uint64_t since) override;
  std::vector<Item> items_by_keys(std::vector<std::string> keys) override;
  Collection create_collection(const std::string& name,
                               const std::optional<std::string>& parent) override;
  std::vector<WriteOutcome> post_items(std::span<const Json> items) override;
  WriteOutcome patch_item(const std::string& key, uint64_t version) override;
  RestoreOutcome restore_item(const std::string& key, uint64_t version) override;
  std::string download_file(const std::string& key) override;
  UploadOutcome upload_file(const std::string& key, std::string_view file_name,
                            std::string_view contents, uint64_t mtime) override;

  // As another Zotero client would.
  /// Answers the new item's key.
  std::string add(Json data);
  void edit(const std::string& key, const Json& fields);
  void delete_for_good(const std::string& key);
  /// Deletes the collection and takes its items out of it; the items themselves stay.
  void delete_collection(const std::string& key);
  void replace_file(const std::string& key, std::string contents);

  const Json& data(const std::string& key) const { return items_.at(key).data; }
  uint64_t version_of(const std::string& key) const { return items_.at(key).version; }
  std::vector<std::string> keys() const;
  /// The top-level items of the collection `key` or below it.
  std::vector<std::string> items_in(const std::string& collection) const;
  std::vector<Item> children_of(const std::string& key) const;
  const std::vector<Collection>& collections() const { return collections_; }
  /// The collections as a synchronisation lists them first, which counts as a call.
  std::vector<Collection> list_collections() {
    calls.push_back("collections");
    return collections_;
  }
  uint64_t version() const { return version_; }
  std::optional<std::string> file(const std::string& key) const;

  /// Calls that changed or could have changed something: posts, patches, creations, uploads.
  size_t writes = 0;
  /// Every call by name.
  std::vector<std::string> calls;
  /// Run before the next `post_items` handles its items, once.
  std::function<void()> before_next_post;
  /// Run before the next `restore_item` looks at its item, once.
  std::function<void()> before_next_restore;
  bool storage_full = false;
  /// How many more patches and uploads get through before the connection drops for good.
  std::optional<size_t> connection_lasts;
  /// What `patch_item` and `restore_item` answer instead of a change, such as "status 500".
  std::optional<std::string> refuse_patches;
  std::string root = "ROOT0000";

 private:
  std::string next_key();
  void use_connection();
  uint64_t raise() { return ++version_; }
  Json stored_form(Json data, const std::string& key, uint64_t version) const;
  WriteOutcome write_one(const Json& entry, uint64_t version);

  struct Stored {
    Json data;
    uint64_t version = 0;
  };
  std::map<std::string, Stored> items_;
  std::map<std::string, uint64_t> deleted_;
  std::map<std::string, std::string> files_;
  std::vector<Collection> collections_;
  uint64_t version_ = 0;
  size_t made_ = 0;
};

}  // namespace orvu::zotero

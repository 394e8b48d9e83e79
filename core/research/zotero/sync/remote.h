#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "research/zotero/api/api.h"

namespace orvu::zotero {

/// What a synchronisation asks of one Zotero library. Every call blocks and throws `ApiError` when
/// it can't be carried out; the meaning of each is that of the `ZoteroApi` call of the same name.
class SyncRemote {
 public:
  virtual ~SyncRemote() = default;

  virtual ChangedItems items_since(uint64_t since) = 0;
  virtual std::vector<std::string> deleted_since(uint64_t since) = 0;
  /// At most `batch_size` keys.
  virtual std::vector<Item> items_by_keys(std::vector<std::string> keys) = 0;
  virtual Collection create_collection(const std::string& name,
                                       const std::optional<std::string>& parent) = 0;
  /// At most `batch_size` items.
  virtual std::vector<WriteOutcome> post_items(std::span<const Json> items) = 0;
  virtual WriteOutcome patch_item(const std::string& key, uint64_t version) = 0;
  virtual RestoreOutcome restore_item(const std::string& key, uint64_t version) = 0;
  virtual std::string download_file(const std::string& key) = 0;
  virtual UploadOutcome upload_file(const std::string& key, std::string_view file_name,
                                    std::string_view contents, uint64_t mtime) = 0;
};

/// The web API as a synchronisation's library.
class ApiRemote final : public SyncRemote {
 public:
  /// `api` must outlive this object.
  explicit ApiRemote(ZoteroApi& api) : api_(api) {}

  ChangedItems items_since(uint64_t since) override { return api_.items_since(since); }
  std::vector<std::string> deleted_since(uint64_t since) override {
    return api_.deleted_since(since);
  }
  std::vector<Item> items_by_keys(std::vector<std::string> keys) override {
    return api_.items_by_keys(std::move(keys));
  }
  Collection create_collection(const std::string& name,
                               const std::optional<std::string>& parent) override {
    return api_.create_collection(name, parent);
  }
  std::vector<WriteOutcome> post_items(std::span<const Json> items) override {
    return api_.post_items(items);
  }
  WriteOutcome patch_item(const std::string& key, uint64_t version) override {
    return api_.patch_item(key, version);
  }
  RestoreOutcome restore_item(const std::string& key, uint64_t version) override {
    return api_.restore_item(key, version);
  }
  std::string download_file(const std::string& key) override { return api_.download_file(key); }
  UploadOutcome upload_file(const std::string& key, std::string_view file_name,
                            std::string_view contents, uint64_t mtime) override {
    return api_.upload_file(key, file_name, contents, mtime);
  }

 private:
  ZoteroApi& api_;
};

}  // namespace orvu::zotero

/*
 * Plays a Zotero library in memory, with versions that let a caller ask what changed since its
 * last look. The calls of the interface record their names in `calls`, and those that write also
 * count in `writes`; `add`, `edit` and the deletions change the library directly and record
 * nothing. Stored items pass through `stored_form`, which fills in what a server would add. Hooks,
 * refusals and a limited connection let a test bring about conflicts and failures at a chosen
 * moment.
 */
#include "testing/fake_zotero_library.h"

#include "base/hash.h"
#include "research/zotero/json_values.h"

namespace orvu::zotero {
namespace {

// One fixed time keeps the stored data the same from run to run.
constexpr const char* clock_time = "2030-01-01T00:00:00Z";

bool is_child(const Json& data) {
  return json_member(data, "parentItem").is_string();
}

}  // namespace

FakeLibrary::FakeLibrary() {
  collections_.push_back({root, "Orvu / Project", std::nullopt, raise()});
}

std::string FakeLibrary::next_key() {
  // A count of 1 gives "K0000001", eight characters in all.
  return fmt::format("K{:07}", ++made_);
}

// Key, version and modification time are overwritten each time, while the other fields are filled
// in only when missing. That makes it fit for both new data and items stored before, whose tags
// and collections survive. A child gets no "collections".
Json FakeLibrary::stored_form(Json data, const std::string& key, uint64_t version) const {
  data["key"] = key;
  data["version"] = version;
  data["dateModified"] = clock_time;
  if (!data.contains("dateAdded")) data["dateAdded"] = clock_time;
  if (!data.contains("tags")) data["tags"] = Json::array();
  if (!data.contains("relations")) data["relations"] = Json::object();
  if (!is_child(data) && !data.contains("collections")) data["collections"] = Json::array();
  // An attachment without a file yet has a null "md5" and "mtime" until `upload_file` sets them.
  if (json_member(data, "linkMode") == "imported_file" && !data.contains("md5")) {
    data["md5"] = nullptr;
    data["mtime"] = nullptr;
  }
  return data;
}

ChangedItems FakeLibrary::items_since(uint64_t since) {
  calls.push_back("items_since");
  ChangedItems changed{.version = version_};
  for (const auto& [key, stored] : items_) {
    // Strictly greater, so a caller that passes the version it got last time doesn't see the same
    // items again.
    if (stored.version > since) changed.items.push_back({key, stored.data, stored.version});
  }
  // Newest first. Items written by one post share a version, and their order among themselves
  // isn't fixed.
  std::ranges::sort(changed.items, std::greater{}, &Item::version);
  return changed;
}

std::vector<std::string> FakeLibrary::deleted_since(uint64_t since) {
  calls.push_back("deleted_since");
  std::vector<std::string> keys;
  for (const auto& [key, version] : deleted_) {
    if (version > since) keys.push_back(key);
  }
  return keys;
}

// Follows the order of the request and leaves unknown keys out, so the result can be shorter than
// `keys`.
std::vector<Item> FakeLibrary::items_by_keys(std::vector<std::string> keys) {
  calls.push_back("items_by_keys");
  if (keys.size() > batch_size) throw ApiError::unexpected("too many keys");
  std::vector<Item> items;
  for (const std::string& key : keys) {
    const auto found = items_.find(key);
    if (found != items_.end()) items.push_back({key, found->second.data, found->second.version});
  }
  return items;
}

Collection FakeLibrary::create_collection(const std::string& name,
                                          const std::optional<std::string>& parent) {
  calls.push_back("create_collection");
  ++writes;
  Collection made{next_key(), name, parent, raise()};
  collections_.push_back(made);
  return made;
}

// Creates an item when the entry has no key, and otherwise merges the entry's fields into the
// stored item. The entry must carry the exact stored version: with 5 stored, an entry at 4 is a
// `Conflict`. `version` is the one that a changed item receives.
WriteOutcome FakeLibrary::write_one(const Json& entry, uint64_t version) {
  const auto key = json_string(json_member(entry, "key"));
  if (!key) {
    const std::string made = next_key();
    Json data = stored_form(entry, made, version);
    items_[made] = {data, version};
    return Saved{{made, data, version}};
  }
  const auto found = items_.find(*key);
  if (found == items_.end()) return Failed{"Not found"};
  if (json_unsigned(json_member(entry, "version")) != found->second.version) return Conflict{};
  Json data = found->second.data;
  bool differs = false;
  for (const auto& [name, value] : entry.items()) {
    if (name == "key" || name == "version") continue;
    differs |= data[name] != value;
    data[name] = value;
  }
  // An entry that changes nothing keeps the item's old version and is marked unchanged, so that
  // `post_items` doesn't count it as a change.
  if (!differs) return Saved{{*key, entry, found->second.version}, true};
  data = stored_form(std::move(data), *key, version);
  found->second = {data, version};
  return Saved{{*key, data, version}};
}

std::vector<WriteOutcome> FakeLibrary::post_items(std::span<const Json> items) {
  calls.push_back("post_items");
  ++writes;
  if (items.size() > batch_size) throw ApiError::unexpected("the batch of items was too large");
  // The hook is taken out before it runs, so it fires once. It runs before the new version is
  // worked out, so that its edits can make the entries of this very post outdated.
  if (auto hook = std::exchange(before_next_post, nullptr)) hook();
  const uint64_t version = version_ + 1;
  std::vector<WriteOutcome> outcomes;
  bool changed = false;
  for (const Json& entry : items) {
    outcomes.push_back(write_one(entry, version));
    const auto* saved = std::get_if<Saved>(&outcomes.back());
    changed |= saved && !saved->unchanged;
  }
  // The whole batch shares one version. From 7, a batch with one new and one unchanged item stores
  // the new one at 8 and moves the library to 8; if nothing changed, it stays at 7.
  if (changed) version_ = version;
  return outcomes;
}

// Without a value the connection never fails. With 2, two calls pass and the third throws. Callers
// run this first, so a call that fails here is neither recorded nor counted as a write.
void FakeLibrary::use_connection() {
  if (!connection_lasts) return;
  if (*connection_lasts == 0)
    throw ApiError::offline("the connection failed, you might be offline");
  --*connection_lasts;
}

WriteOutcome FakeLibrary::patch_item(const std::string& key, uint64_t version) {
  use_connection();
  calls.push_back("patch_item");
  ++writes;
  if (refuse_patches) return Failed{*refuse_patches};
  const auto found = items_.find(key);
  // An item that is already gone counts as a success, with empty data and the caller's own
  // version.
  if (found == items_.end()) return Saved{{key, Json::object(), version}};
  if (found->second.version > version) return Conflict{};
  // Marks the item as deleted but keeps it in the library; `delete_for_good` is what takes it out.
  // `edit` replaces the value under the same key, so `found` shows the new data and version below.
  edit(key, {{"deleted", 1}});
  return Saved{{key, found->second.data, found->second.version}};
}

RestoreOutcome FakeLibrary::restore_item(const std::string& key, uint64_t version) {
  use_connection();
  calls.push_back("restore_item");
  ++writes;
  // Runs before the lookup, so the hook can still change or delete the item that is about to be
  // restored.
  if (before_next_restore) std::exchange(before_next_restore, {})();
  if (refuse_patches) return Failed{*refuse_patches};
  const auto found = items_.find(key);
  // Unlike in `patch_item`, a missing item is no success here, as there is nothing left to bring
  // back.
  if (found == items_.end()) return Gone{};
  if (found->second.version > version) return Conflict{};
  edit(key, {{"deleted", 0}});
  return Saved{{key, found->second.data, found->second.version}};
}

std::string FakeLibrary::download_file(const std::string& key) {
  calls.push_back("download_file");
  const auto found = files_.find(key);
  if (found == files_.end()) throw ApiError::unexpected("Zotero has no file for this attachment");
  return found->second;
}

UploadOutcome FakeLibrary::upload_file(const std::string& key, std::string_view,
                                       std::string_view contents, uint64_t mtime) {
  use_connection();
  calls.push_back("upload_file");
  ++writes;
  if (storage_full) return UploadOutcome::StorageFull;
  const std::string digest = md5_hex(contents);
  // The same contents again change neither the file nor the version, though the call still counts
  // as a write. A full storage is answered before this comparison.
  if (json_member(data(key), "md5") == digest) return UploadOutcome::Exists;
  files_[key] = std::string(contents);
  edit(key, {{"md5", digest}, {"mtime", mtime}});
  return UploadOutcome::Uploaded;
}

std::string FakeLibrary::add(Json data) {
  const std::string key = next_key();
  const uint64_t version = raise();
  items_[key] = {stored_form(std::move(data), key, version), version};
  return key;
}

void FakeLibrary::edit(const std::string& key, const Json& fields) {
  // Each edit takes a new version of its own, so the item shows up in the next `items_since`. The
  // key must exist, since `at` throws for an unknown one.
  const uint64_t version = raise();
  Json data = items_.at(key).data;
  for (const auto& [name, value] : fields.items()) data[name] = value;
  items_[key] = {stored_form(std::move(data), key, version), version};
}

void FakeLibrary::delete_for_good(const std::string& key) {
  const uint64_t version = raise();
  // `children_of` returns a list of its own, so erasing from `items_` inside the loop is fine. The
  // children get the same deletion version as their parent.
  for (const Item& child : children_of(key)) {
    items_.erase(child.key);
    deleted_[child.key] = version;
  }
  items_.erase(key);
  deleted_[key] = version;
}

// The items stay in the library and only lose this collection from their lists, each through an
// `edit` with its own version.
void FakeLibrary::delete_collection(const std::string& key) {
  std::erase_if(collections_, [&](const Collection& collection) { return collection.key == key; });
  for (const std::string& item : items_in(key)) {
    Json kept = Json::array();
    for (const std::string& other : json_string_list(json_member(data(item), "collections"))) {
      if (other != key) kept.push_back(other);
    }
    edit(item, {{"collections", kept}});
  }
}

void FakeLibrary::replace_file(const std::string& key, std::string contents) {
  // The digest must be taken before `contents` is moved away. "mtime" keeps its old value, unlike
  // after `upload_file`.
  const std::string digest = md5_hex(contents);
  files_[key] = std::move(contents);
  edit(key, {{"md5", digest}});
}

std::vector<std::string> FakeLibrary::keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, stored] : items_) keys.push_back(key);
  return keys;
}

// Goes by the "collections" field alone, so items marked as deleted are included.
std::vector<std::string> FakeLibrary::items_in(const std::string& collection) const {
  std::vector<std::string> keys;
  for (const auto& [key, stored] : items_) {
    const auto in = json_string_list(json_member(stored.data, "collections"));
    if (std::ranges::find(in, collection) != in.end()) keys.push_back(key);
  }
  return keys;
}

std::vector<Item> FakeLibrary::children_of(const std::string& key) const {
  std::vector<Item> children;
  for (const auto& [child, stored] : items_) {
    if (json_member(stored.data, "parentItem") == key) {
      children.push_back({child, stored.data, stored.version});
    }
  }
  return children;
}

std::optional<std::string> FakeLibrary::file(const std::string& key) const {
  const auto found = files_.find(key);
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

}  // namespace orvu::zotero

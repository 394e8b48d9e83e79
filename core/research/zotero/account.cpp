/*
 * Connects a Zotero API key with the account it belongs to, and keeps the key in the keychain and
 * the account in a JSON file. `fetch_key_info` asks for the key's user, then for that user's
 * groups, and `parse_key_info` turns both answers into an `Account`. Failures of the API or the
 * keychain are rethrown as `Error` with a sentence for the user. Storing the key and saving the
 * account are separate steps that the caller must combine.
 */
#include "research/zotero/account.h"

#include <algorithm>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/replace_file.h"
#include "platform/secrets.h"

namespace orvu::zotero {
namespace {

constexpr const char* no_user_id = "Zotero didn't say which account this key belongs to.";
constexpr const char* open_failure = "Orvu couldn't open the system keychain: ";

// Negative numbers, fractions and strings give nothing. The unsigned case comes first because an
// id above the signed 64-bit range would turn negative in the second check.
std::optional<uint64_t> unsigned_member(const Json& value) {
  if (value.is_number_unsigned()) return value.get<uint64_t>();
  if (value.is_number_integer() && value.get<int64_t>() >= 0) return value.get<uint64_t>();
  return std::nullopt;
}

// A missing or non-boolean "write" counts as no permission.
bool may_write(const Json& access) {
  const Json& write = json_member(access, "write");
  return access.is_object() && write.is_boolean() && write.get<bool>();
}

bool holds_user(const Json& list, uint64_t user_id) {
  return list.is_array() && std::ranges::any_of(list, [user_id](const Json& entry) {
           // An entry that isn't a whole number gives an empty optional, which never equals an id;
           // the string "7" doesn't match 7.
           return unsigned_member(entry) == user_id;
         });
}

SecretEntry api_key_entry() {
  try {
    return SecretEntry("Orvu", "zotero-api-key");
  } catch (const SecretError& error) {
    throw Error(std::string(open_failure) + error.what());
  }
}

}  // namespace

std::string checked_api_key(std::string_view pasted) {
  const std::string_view key = trim(pasted);
  // The size counts bytes, so an accented letter counts twice in UTF-8; `is_item_key` has to
  // refuse such characters.
  if (key.size() != 24 || !is_item_key(key)) {
    throw Error("That doesn't look like a Zotero API key. A key has 24 letters and digits.");
  }
  return std::string(key);
}

bool is_group_member(const Json& group, uint64_t user_id) {
  return holds_user(json_member(group, "members"), user_id);
}

Account parse_key_info(const Json& key_info, const Json& groups) {
  const auto user_id = unsigned_member(json_member(key_info, "userID"));
  if (!key_info.is_object() || !user_id) throw Error(no_user_id);

  Account account{.username = json_text(json_member(key_info, "username")), .user_id = *user_id};
  const Json& access = json_member(key_info, "access");
  const Json& group_access = json_member(access, "groups");
  // The user's own library is listed even when the key can't write to it, unlike the groups below.
  account.libraries.push_back({.ref = {LibraryKind::User, *user_id},
                               .name = "My Library",
                               .writable = may_write(json_member(access, "user"))});
  if (!groups.is_array()) return account;

  for (const Json& element : groups) {
    if (!element.is_object() || element.empty()) continue;
    // A group may come wrapped, with its details under "data", or flat.
    const Json& data = element.contains("data") ? element["data"] : element;
    // An outer "id" decides by being present: if it is unusable, the group is skipped and the one
    // in "data" isn't tried.
    const auto id =
        unsigned_member(element.contains("id") ? element["id"] : json_member(data, "id"));
    if (!id) continue;

    bool writable = false;
    if (group_access.is_object()) {
      // JSON member names are strings, so the rule for group 6 is found under "6".
      const std::string own = std::to_string(*id);
      // A rule for the group itself decides alone, even when it says nothing of writing.
      writable = may_write(group_access.contains(own) ? group_access[own]
                                                      : json_member(group_access, "all"));
    }
    const Json& editing = json_member(data, "libraryEditing");
    const bool owner = unsigned_member(json_member(data, "owner")) == *user_id;
    // The owner and admins may edit under any setting. Plain members may only when
    // "libraryEditing" is "members", which is also assumed when it is missing or no string.
    const bool may_edit = owner || holds_user(json_member(data, "admins"), *user_id) ||
                          ((editing.is_string() ? json_text(editing) : "members") == "members" &&
                           is_group_member(data, *user_id));
    // Key and group must both allow writing, which is why the entry below can set `writable` to
    // true outright.
    if (!may_edit || !writable) continue;

    const Json& name = json_member(data, "name");
    // An empty name is kept; only a missing or non-string one is replaced.
    account.libraries.push_back({.ref = {LibraryKind::Group, *id},
                                 .name = name.is_string() ? json_text(name) : "Group library",
                                 .writable = true});
  }
  return account;
}

std::string account_error_text(const ApiError& error) {
  switch (error.kind()) {
    case FailureKind::Auth:
      return "Zotero didn't accept this key. Check that you copied all of it, or create a new one.";
    case FailureKind::Offline:
      return "Orvu couldn't reach Zotero. Check your connection and try again.";
    default: return error.what();
  }
}

Account fetch_key_info(ZoteroClient& client) {
  try {
    const HttpResponse answer = client.api_request({.url = "/keys/current"});
    // Here 404 means that the key is unknown, so it gets the text for a refused key. Both errors
    // thrown here reach the outer handler, which words them for the user.
    if (answer.status == 404) throw ApiError::auth();
    if (answer.status != 200) throw ApiError::unexpected(status_error(answer));
    const Json key_info = json_body(answer);
    const auto user_id = unsigned_member(json_member(key_info, "userID"));
    // Checked before the second request, whose address needs the id.
    if (!user_id) throw Error(no_user_id);

    Json groups = Json::array();
    try {
      groups = client.api_get(fmt::format("/users/{}/groups?limit=100", *user_id));
    } catch (const ApiError& error) {
      // A key that may not list groups still serves the user's own library.
      if (error.kind() != FailureKind::Auth) throw;
    }
    return parse_key_info(key_info, groups);
  } catch (const ApiError& error) {
    throw Error(account_error_text(error));
  }
}

std::optional<std::string> read_api_key() {
  // Opened outside the `try`, so that a keychain that can't be opened keeps its own message; the
  // same holds for storing and removing.
  const SecretEntry entry = api_key_entry();
  try {
    return entry.read();
  } catch (const SecretError& error) {
    throw Error(fmt::format("Orvu couldn't read the Zotero key from the system keychain: {}",
                            error.what()));
  }
}

void store_api_key(const std::string& key) {
  const SecretEntry entry = api_key_entry();
  try {
    entry.store(key);
  } catch (const SecretError& error) {
    throw Error(fmt::format("Orvu couldn't save the key in the system keychain: {}", error.what()));
  }
}

void remove_api_key() {
  const SecretEntry entry = api_key_entry();
  try {
    entry.remove();
  } catch (const SecretError& error) {
    throw Error(
        fmt::format("Orvu couldn't remove the key from the system keychain: {}", error.what()));
  }
}

Path account_file_path() {
  return app_data_folder() / "zotero-account.json";
}

void save_account_file(const Account& account) {
  const Path path = account_file_path();
  create_folders(path.parent_path());
  replace_file(path, dump_pretty_json(encode_json(account)), ".tmp");
}

std::optional<Account> read_account_file() {
  try {
    const auto text = try_read_file(account_file_path());
    if (!text) return std::nullopt;
    // A repeated member makes the whole record count as none, instead of one of its values
    // silently winning.
    return decode_json<Account>(parse_json(*text, RepeatedKeys::Refuse));
  } catch (const Error&) {
    return std::nullopt;
  }
}

void remove_account_file() {
  remove_file(account_file_path());
}

}  // namespace orvu::zotero

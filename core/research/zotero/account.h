#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "research/zotero/api/client.h"
#include "research/zotero/library.h"

// The Zotero account that a web API key belongs to, and the key itself, which lives only in the
// system keychain and in the header of requests to the API.

namespace orvu::zotero {

/// A library that the account's key reaches.
struct Library {
  LibraryRef ref;
  std::string name;
  bool writable = false;

  bool operator==(const Library&) const = default;

  static constexpr auto record() {
    return Record{"Library", Field{"ref", &Library::ref}, Field{"name", &Library::name},
                  Field{"writable", &Library::writable}};
  }
};

/// The connected account: the user's own library first, then the group libraries it may write.
struct Account {
  std::string username;
  uint64_t user_id = 0;
  std::vector<Library> libraries = {};

  bool operator==(const Account&) const = default;

  static constexpr auto record() {
    return Record{"Account", Field{"username", &Account::username},
                  Field{"userId", &Account::user_id}, Field{"libraries", &Account::libraries}};
  }
};

/// The trimmed key when `pasted` looks like one; else throws `Error` with the sentence to show.
std::string checked_api_key(std::string_view pasted);

/// The account of the client's key, in two requests. Throws `Error` with the sentence to show.
Account fetch_key_info(ZoteroClient& client);
/// The account from the answers of "/keys/current" and of the user's groups.
/// Throws `Error` when the first names no user.
Account parse_key_info(const Json& key_info, const Json& groups);
bool is_group_member(const Json& group, uint64_t user_id);
/// What the settings say when `error` ended a request about the key.
std::string account_error_text(const ApiError& error);

/// The stored key; nothing when none is stored. Throws `Error` with the sentence to show.
std::optional<std::string> read_api_key();
/// Replaces the stored key. Throws `Error`.
void store_api_key(const std::string& key);
/// Forgets the stored key; none stored is fine. Throws `Error`.
void remove_api_key();

Path account_file_path();
/// Throws `Error`.
void save_account_file(const Account& account);
/// The recorded account; nothing when there is none or it can't be read.
std::optional<Account> read_account_file();
/// Removes the record; none is fine. Throws `Error`.
void remove_account_file();

}  // namespace orvu::zotero

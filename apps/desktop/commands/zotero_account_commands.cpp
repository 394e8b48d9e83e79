/*
 * Registers the commands that connect, refresh, show and disconnect the Zotero account. The API
 * key and the account record are stored separately, and the record is what `zotero_account` reads,
 * without asking the service.
 */
#include "commands/zotero_account_commands.h"

#include "research/zotero/account.h"

namespace orvu {

using zotero::Account;

void add_zotero_account_commands(Commands& commands, const ServiceAddresses& services) {
  // Copied so that the handlers own the address and don't depend on `services` staying alive.
  const std::string address = services.zotero_api;

  commands.async("zotero_connect", {"key"}, [address](std::string pasted, std::stop_token stop) {
    const std::string key = zotero::checked_api_key(pasted);
    zotero::ZoteroClient client(address, key, std::move(stop));
    // The key is tried against the service before anything is stored, so a failed request leaves
    // an earlier key and record untouched.
    const Account account = zotero::fetch_key_info(client);
    zotero::store_api_key(key);
    zotero::save_account_file(account);
    return account;
  });

  commands.async("zotero_refresh_account", {}, [address](std::stop_token stop) {
    return zotero::failing_as_sync([&]() -> std::optional<Account> {
      const auto key = zotero::read_api_key();
      // Having no key is not an error here: the answer is empty and the record stays as it is.
      if (!key) return std::nullopt;
      zotero::ZoteroClient client(address, *key, std::move(stop));
      const Account account = zotero::fetch_key_info(client);
      zotero::save_account_file(account);
      return account;
    });
  });

  commands.async("zotero_disconnect", {}, [] {
    // The key goes first: a record without a key is harmless, a key without a record is not.
    zotero::remove_api_key();
    zotero::remove_account_file();
  });

  commands.sync("zotero_account", {}, [] { return zotero::read_account_file(); });
}

}  // namespace orvu

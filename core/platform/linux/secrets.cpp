/*
 * Keeps secrets in the desktop's Secret Service through libsecret, one item for a pair of service
 * and account. Constructing an entry proves that the service can be reached, and throws if it
 * can't; read, store and remove then look the item up by the same two attributes under the same
 * schema. The entry itself holds nothing but the two names, while the connection belongs to
 * libsecret and is shared by the process. Failures arrive as a GError and leave as a SecretError.
 */
#include "platform/secrets.h"

#include <libsecret/secret.h>

#include <memory>

namespace orvu {
namespace {

const SecretSchema* schema() {
  // The entry with a null name ends the attribute list. With no flags set, libsecret also matches
  // on the schema's name, so changing that name would hide the items already stored.
  static const SecretSchema schema = {"app.orvu.Orvu.Secret",
                                      SECRET_SCHEMA_NONE,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

/// Takes the failure that libsecret reported, if any, and throws it.
void throw_if_failed(GError* error, std::string_view prefix) {
  if (error == nullptr) return;
  // The text belongs to the GError, so it is copied before the error is freed.
  std::string message = error->message;
  g_error_free(error);
  throw SecretError(std::string(prefix) + message);
}

constexpr std::string_view store_failure = "Platform secure storage failure: ";

}  // namespace

SecretEntry::SecretEntry(std::string service, std::string account)
    : service_(std::move(service)), account_(std::move(account)) {
  // libsecret keeps one connection to the Secret Service for the process. A session bus that has
  // gone since (the keychain restarted, a new login) leaves it closed for good: start afresh.
  if (SecretService* known = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr)) {
    // No error is asked for above, since a failure here comes up again in the second call, which
    // reports it.
    const bool closed =
        g_dbus_connection_is_closed(g_dbus_proxy_get_connection(G_DBUS_PROXY(known)));
    // The call handed us a reference of our own. Disconnecting drops libsecret's shared one, so
    // that the next call connects anew.
    g_object_unref(known);
    if (closed) secret_service_disconnect();
  }
  GError* error = nullptr;
  // Opening a session here tells a missing Secret Service apart from a failing entry.
  std::unique_ptr<SecretService, decltype(&g_object_unref)> keychain(
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error), &g_object_unref);
  throw_if_failed(error, "Couldn't access platform secure storage: ");
}

std::optional<std::string> SecretEntry::read() const {
  GError* error = nullptr;
  // A null result means either a failure or no such item, so the error has to be looked at first.
  gchar* secret = secret_password_lookup_sync(
      schema(), nullptr, &error, "service", service_.c_str(), "account", account_.c_str(), nullptr);
  throw_if_failed(error, store_failure);
  if (secret == nullptr) return std::nullopt;
  std::string text = secret;
  secret_password_free(secret);
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    throw SecretError("Data is not UTF-8 encoded");
  return text;
}

void SecretEntry::store(std::string_view secret) const {
  // The label is what a keychain manager shows; lookups go by the attributes.
  const std::string label = service_ + " " + account_;
  // A string_view need not end in a NUL, which the C call relies on. An item with the same
  // attributes is overwritten.
  const std::string text(secret);
  GError* error = nullptr;
  secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(),
                             nullptr, &error, "service", service_.c_str(), "account",
                             account_.c_str(), nullptr);
  throw_if_failed(error, store_failure);
}

bool SecretEntry::remove() const {
  GError* error = nullptr;
  const gboolean removed = secret_password_clear_sync(
      schema(), nullptr, &error, "service", service_.c_str(), "account", account_.c_str(), nullptr);
  // FALSE without an error means that nothing matched, which is an answer and no failure.
  throw_if_failed(error, store_failure);
  return removed != FALSE;
}

}  // namespace orvu

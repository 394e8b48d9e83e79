/*
 * Builds the failures of syncing and of web API calls, each pairing a kind with a sentence to
 * show. Callers go through the named functions, since the constructors that take a kind aren't
 * public. failure_value then turns the result into JSON for the interface.
 */
#include "research/zotero/failure.h"

#include "base/record.h"
#include "research/space.h"

namespace orvu::zotero {

SyncFailure SyncFailure::not_linked() {
  return {FailureKind::NotLinked,
          "This space isn't connected to Zotero yet. Turn on Zotero sync for it first."};
}

SyncFailure SyncFailure::collection_missing() {
  return {FailureKind::CollectionMissing,
          "The Zotero collection for this space was deleted. Turn Zotero sync off and on again to "
          "create a new one."};
}

SyncFailure SyncFailure::no_account() {
  return {FailureKind::Auth, "Connect your Zotero account in Settings to sync."};
}

SyncFailure SyncFailure::save(const Error& cause) {
  return other(fmt::format(
      "Orvu couldn't save the synced cards: {}. Check that the folder is writable and sync again.",
      store_failure_text(cause)));
}

SyncFailure SyncFailure::other(const std::string& message) {
  return {FailureKind::Other, message};
}

Json SyncFailure::failure_value() const {
  return {{"kind", name_of(kind_)}, {"message", what()}, {"retryAfter", encode_json(retry_after_)}};
}

ApiError ApiError::auth() {
  return {FailureKind::Auth,
          "Zotero didn't accept the API key. Reconnect your account in Settings."};
}

ApiError ApiError::offline(std::string_view reason) {
  // `reason` lands between the colon and the full stop, so it should bring no full stop of its
  // own.
  return {FailureKind::Offline, fmt::format("Orvu couldn't reach Zotero: {}.", reason)};
}

ApiError ApiError::rate_limited(uint64_t seconds) {
  // The seconds go in twice, as words in the message and as the number behind "retryAfter".
  return {FailureKind::RateLimited,
          fmt::format("Zotero asked Orvu to wait {} seconds before syncing again.", seconds),
          seconds};
}

ApiError ApiError::unexpected(std::string detail) {
  // The message has to be built first, because the next line moves `detail` away.
  ApiError error(FailureKind::Other, "Zotero answered in a way Orvu didn't expect: " + detail);
  error.detail_ = std::move(detail);
  return error;
}

}  // namespace orvu::zotero

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/enum_names.h"
#include "base/json.h"

namespace orvu::zotero {

enum class FailureKind { Auth, Offline, RateLimited, Other, NotLinked, CollectionMissing };

constexpr auto enum_names(FailureKind) {
  return std::array{"auth", "offline", "rateLimited", "other", "notLinked", "collectionMissing"};
}

/// Why synchronising or linking ended early. The interface shows the text and acts on the kind.
class SyncFailure : public StructuredError {
 public:
  static SyncFailure not_linked();
  static SyncFailure collection_missing();
  static SyncFailure no_account();
  /// A file of the space couldn't be written, or its folder listed.
  static SyncFailure save(const Error& cause);
  static SyncFailure other(const std::string& message);

  FailureKind kind() const { return kind_; }
  Json failure_value() const override;

 protected:
  SyncFailure(FailureKind kind, const std::string& message,
              std::optional<uint64_t> retry_after = std::nullopt)
      : StructuredError(message), kind_(kind), retry_after_(retry_after) {}

 private:
  FailureKind kind_;
  std::optional<uint64_t> retry_after_;
};

/// The failure of one call of the web API.
class ApiError : public SyncFailure {
 public:
  static ApiError auth();
  /// `reason` is a clause such as "the connection timed out".
  static ApiError offline(std::string_view reason);
  static ApiError rate_limited(uint64_t seconds);
  /// An answer that can't be used; its kind is `Other`.
  static ApiError unexpected(std::string detail);

  /// What was unexpected, without the sentence around it. Empty for the other kinds.
  const std::string& detail() const { return detail_; }

 private:
  using SyncFailure::SyncFailure;

  std::string detail_;
};

/// Runs the work of a command whose every failure must reach the interface as a `SyncFailure`.
auto failing_as_sync(auto&& work) {
  try {
    return work();
  } catch (const SyncFailure&) {
    throw;
  } catch (const Error& error) {
    throw SyncFailure::other(error.what());
  } catch (const std::exception& fault) {
    throw SyncFailure::other(
        fmt::format("The work with Zotero ended abnormally: {}", fault.what()));
  }
}

/// Runs an operation on the files of a space; its failure becomes `SyncFailure::save`.
auto failing_as_save(auto&& operation) {
  try {
    return operation();
  } catch (const SyncFailure&) {
    throw;
  } catch (const Error& error) {
    throw SyncFailure::save(error);
  }
}

}  // namespace orvu::zotero

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

// The system keychain: one secret per service and account name. It blocks on D-Bus, so it is only
// ever used from a worker.

namespace orvu {

/// A failure of the keychain, with its own description of what went wrong.
class SecretError : public Error {
 public:
  using Error::Error;
};

/// One entry of the keychain. Its secret is UTF-8 text that never leaves this object but through
/// `read`: it is not logged, and no failure text holds it.
class SecretEntry {
 public:
  /// Reaches the keychain; throws `SecretError` when there is none to reach.
  SecretEntry(std::string service, std::string account);

  /// The stored secret; nothing when the entry doesn't exist. Throws `SecretError`.
  std::optional<std::string> read() const;
  /// Stores `secret`, replacing any secret stored before. Throws `SecretError`.
  void store(std::string_view secret) const;
  /// Removes the entry and tells whether there was one. Throws `SecretError`.
  bool remove() const;

 private:
  std::string service_;
  std::string account_;
};

}  // namespace orvu

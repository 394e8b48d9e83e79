#pragma once

#include <optional>
#include <thread>

#include "platform/process.h"
#include "scoped_variable.h"
#include "temp_folder.h"

namespace orvu {

/// A D-Bus session of the test's own with an unlocked keychain in a fresh folder, in use until
/// the end of the scope. The keychain ends with the session. One per test process: libsecret keeps
/// the process's first session bus for good, so a second keychain can't be reached.
class PrivateKeychain {
 public:
  PrivateKeychain();

 private:
  TempFolder folder_;
  std::optional<Process> bus_;
  std::optional<ScopedVariable> address_, data_, runtime_;
  std::jthread keyring_;
};

}  // namespace orvu

#include "keychain.h"

#include "base/error.h"
#include "checks.h"
#include "platform/files.h"

namespace orvu {

PrivateKeychain::PrivateKeychain() {
  const Path socket = folder_.path() / "bus";
  const std::string address = "unix:path=" + socket.string();
  bus_.emplace(
      Launch{.program = "dbus-daemon", .args = {"--session", "--nofork", "--address=" + address}});
  if (!eventually([&] { return entry_exists(socket); })) {
    throw Error("The test's D-Bus session didn't start.");
  }
  address_.emplace("DBUS_SESSION_BUS_ADDRESS", address);
  data_.emplace("XDG_DATA_HOME", folder_.folder("data").string());
  runtime_.emplace("XDG_RUNTIME_DIR", folder_.folder("run").string());
  // The password on the input creates the default keychain, unlocked. In the foreground the daemon
  // stays a child of this test, and ends with it. It starts on this thread, since a start reads
  // the environment, which the test may change as soon as this returns.
  keyring_ = std::jthread(
      [daemon = Process({.program = "gnome-keyring-daemon",
                         .args = {"--foreground", "--unlock", "--components=secrets"}})](
          std::stop_token stop) mutable {
        daemon.finish({.input = "orvu\n", .stop = std::move(stop)});
      });
  // The daemon creates the keychain after it has answered.
  if (!eventually([&] { return entry_exists(folder_.path() / "data/keyrings/login.keyring"); })) {
    throw Error("The test's keychain wasn't created.");
  }
  // Its file is written before the daemon offers it on the bus, so wait until the bus names it as
  // the default keychain. Asking is safe: storing a secret before then could wait on a prompt.
  const auto offered = [] {
    const RunResult answer =
        Process({.program = "gdbus",
                 .args = {"call", "--session", "--timeout", "2", "--dest",
                          "org.freedesktop.secrets", "--object-path", "/org/freedesktop/secrets",
                          "--method", "org.freedesktop.Secret.Service.ReadAlias", "default"}})
            .finish();
    return answer.output.find("/collection/") != std::string::npos;
  };
  if (!eventually(offered)) throw Error("The test's keychain isn't offered on its bus.");
}

}  // namespace orvu

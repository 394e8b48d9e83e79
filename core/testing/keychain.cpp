#include "keychain.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "checks.h"
#include "platform/files.h"

namespace orvu {
namespace {

/// One call to the test's keychain on its bus; what `gdbus` printed, empty when it failed.
std::string ask_keychain(const std::string& object, std::vector<std::string> call) {
  std::vector<std::string> args = {
      "call",          "--session", "--timeout", "2", "--dest", "org.freedesktop.secrets",
      "--object-path", object,      "--method"};
  args.insert(args.end(), std::make_move_iterator(call.begin()),
              std::make_move_iterator(call.end()));
  const RunResult answer = Process({.program = "gdbus", .args = std::move(args)}).finish();
  return answer.succeeded() ? answer.output : std::string();
}

/// Whether the default keychain is on the bus and unlocked.
bool default_keychain_is_open() {
  // The answer reads (objectpath '/org/freedesktop/secrets/collection/login',).
  const std::string alias = ask_keychain("/org/freedesktop/secrets",
                                         {"org.freedesktop.Secret.Service.ReadAlias", "default"});
  const std::size_t start = alias.find("'/");
  const std::size_t end = alias.find('\'', start + 1);
  if (start == std::string::npos || end == std::string::npos) return false;
  const std::string collection = alias.substr(start + 1, end - start - 1);
  if (collection == "/") return false;
  const std::string locked = ask_keychain(
      collection,
      {"org.freedesktop.DBus.Properties.Get", "org.freedesktop.Secret.Collection", "Locked"});
  return locked.find("<false>") != std::string::npos;
}

}  // namespace

PrivateKeychain::PrivateKeychain() {
  const Path socket = folder_.path() / "bus";
  const std::string address = "unix:path=" + socket.string();
  // A bus of our own without service files: a call before the keychain has taken its name then
  // fails at once, where the session bus would start a second, locked keychain of the user's.
  const Path config = folder_.write("bus.conf", fmt::format(R"(<!DOCTYPE busconfig PUBLIC
  "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
  "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>{}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)",
                                                            address));
  bus_.emplace(
      Launch{.program = "dbus-daemon", .args = {"--config-file=" + config.string(), "--nofork"}});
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
  // Its file is written, and its name may be given out, before the daemon offers the keychain
  // itself on the bus. Wait until the default keychain answers as unlocked: storing a secret
  // before then fails, or waits on a prompt that never comes.
  if (!eventually([] { return default_keychain_is_open(); })) {
    throw Error("The test's keychain isn't offered on its bus.");
  }
}

}  // namespace orvu

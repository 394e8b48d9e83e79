#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

#include "base/text.h"
#include "base/version.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/scratch_folder.h"
#include "shell/shell_commands.h"
#include "update/updater.h"

namespace orvu {
namespace {

constexpr std::chrono::milliseconds progress_interval(80);

/// An update that a check found, and the file once it has been downloaded and verified.
struct FoundUpdate {
  UpdateOffer offer;
  /// Removed, with the download in it, when the handle is closed.
  ScratchFolder folder{app_cache_folder() / "updates"};
  bool downloaded = false;
  /// One download or install at a time for each update.
  std::mutex working;

  Path file() const { return folder / "orvu"; }
};

/// The handles that the page holds, by number.
class FoundUpdates {
 public:
  uint64_t keep(UpdateOffer offer) {
    auto update = std::make_shared<FoundUpdate>(std::move(offer));
    const std::lock_guard lock(mutex_);
    updates_.emplace(++last_, std::move(update));
    return last_;
  }

  /// Work that runs on an update keeps it alive, should its handle be closed meanwhile.
  std::shared_ptr<FoundUpdate> get(uint64_t handle) const {
    const std::lock_guard lock(mutex_);
    const auto found = updates_.find(handle);
    if (found == updates_.end()) throw Error("the update {} is no longer there", handle);
    return found->second;
  }

  void close(uint64_t handle) {
    const std::lock_guard lock(mutex_);
    updates_.erase(handle);
  }

 private:
  mutable std::mutex mutex_;
  std::map<uint64_t, std::shared_ptr<FoundUpdate>> updates_;
  uint64_t last_ = 0;
};

UpdateSource source_from(const Json& config) {
  return {config.at("pubkey").get<std::string>(), config.at("endpoints").at(0).get<std::string>(),
          config.at("dangerousInsecureTransportProtocol").get<bool>()};
}

Json describe(uint64_t handle, const UpdateOffer& offer) {
  return {{"rid", handle},
          {"version", offer.manifest.version},
          {"currentVersion", offer.current_version},
          {"date", offer.manifest.date.empty() ? Json() : Json(offer.manifest.date)},
          {"body", offer.manifest.notes}};
}

/// Downloads unless that was done; progress goes to the calling window as "updater://download".
void download(FoundUpdate& update, const UpdateSource& source, uint64_t handle, Windows& events,
              const std::string& window, std::stop_token stop) {
  if (update.downloaded) return;
  const auto tell = [&](std::string_view event, Json data) {
    events.emit_to(window, "updater://download",
                   {{"rid", handle}, {"event", event}, {"data", std::move(data)}});
  };
  remove_file(update.file());
  // The pieces arrive by the thousand; the page hears of them a few times a second.
  uint64_t untold = 0;
  std::chrono::steady_clock::time_point last_told;
  const auto tell_progress = [&] {
    if (untold > 0) tell("Progress", {{"chunkLength", std::exchange(untold, 0)}});
    last_told = std::chrono::steady_clock::now();
  };
  const DownloadListener listener{
      [&](std::optional<uint64_t> length) {
        tell("Started", {{"contentLength", length ? Json(*length) : Json()}});
      },
      [&](uint64_t chunk) {
        untold += chunk;
        if (std::chrono::steady_clock::now() - last_told >= progress_interval) tell_progress();
      }};
  download_update(source, update.offer, update.file(), listener, stop);
  tell_progress();
  update.downloaded = true;
  tell("Finished", Json::object());
}

void install(FoundUpdate& update, const Path& executable) {
  if (!update.downloaded) throw Error("the update has not been downloaded yet");
  install_update(update.file(), executable);
}

/// The arguments that this process was started with, for starting its successor the same way.
std::vector<std::string> own_arguments() {
  const std::string line = read_file("/proc/self/cmdline");
  std::vector<std::string> arguments;
  for (const std::string_view argument : split(line, std::string_view("\0", 1)))
    arguments.emplace_back(argument);
  if (!arguments.empty() && arguments.back().empty()) arguments.pop_back();
  return arguments;
}

/// Lets go of the name on the session bus, so that the successor does not find itself running.
void release_single_instance_name() {
  GApplication* application = g_application_get_default();
  GDBusConnection* bus = application ? g_application_get_dbus_connection(application) : nullptr;
  if (!bus) return;
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", application_id), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      nullptr);
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

[[noreturn]] void restart(const Path& executable, const std::vector<std::string>& arguments) {
  end_all_children();
  release_single_instance_name();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (size_t i = 1; i < arguments.size(); ++i)
    argv.push_back(const_cast<char*>(arguments[i].c_str()));
  argv.push_back(nullptr);
  execv(executable.c_str(), argv.data());
  fmt::print(stderr, "Orvu could not start again: {}\n", system_error_text(errno));
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

void add_updater_commands(Commands& commands, Windows& windows, const Json& config) {
  // Taken now: once the file is replaced, the system names the running one "(deleted)".
  const Path executable = executable_path();
  const std::vector<std::string> arguments = own_arguments();
  const UpdateSource source = source_from(config);
  auto updates = std::make_shared<FoundUpdates>();

  commands.async("plugin:updater|check", {"timeout"},
                 [=](std::optional<uint64_t> timeout, std::stop_token stop) -> Json {
                   const auto limit = std::chrono::milliseconds(timeout.value_or(30'000));
                   auto offer = check_for_update(source, std::string(orvu_version()), limit, stop);
                   if (!offer) return Json();
                   const uint64_t handle = updates->keep(*offer);
                   return describe(handle, *offer);
                 });
  commands.async("plugin:updater|download", {"rid"},
                 [=, &windows](const Call& call, uint64_t rid, std::stop_token stop) {
                   const auto update = updates->get(rid);
                   const std::lock_guard lock(update->working);
                   download(*update, source, rid, windows, call.window, stop);
                 });
  commands.async("plugin:updater|install", {"rid"}, [=](uint64_t rid) {
    const auto update = updates->get(rid);
    const std::lock_guard lock(update->working);
    install(*update, executable);
  });
  commands.async("plugin:updater|download_and_install", {"rid"},
                 [=, &windows](const Call& call, uint64_t rid, std::stop_token stop) {
                   const auto update = updates->get(rid);
                   const std::lock_guard lock(update->working);
                   download(*update, source, rid, windows, call.window, stop);
                   install(*update, executable);
                 });
  commands.sync("plugin:resources|close", {"rid"}, [=](uint64_t rid) { updates->close(rid); });
  commands.sync("plugin:process|restart", {}, [=] { restart(executable, arguments); });
}

}  // namespace orvu

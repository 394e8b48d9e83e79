#include "platform/desktop.h"

#include <gio/gio.h>

#include <algorithm>

#include "base/encoding.h"
#include "platform/linux/system_call.h"

namespace orvu {
namespace {

std::string file_uri(const Path& path) {
  return "file://" + percent_encode(path.native(), "/-_.~");
}

/// Tells whether a file manager took the request.
bool ask_file_manager_to_show(const Path& path) {
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  constexpr const char* service = "org.freedesktop.FileManager1";
  constexpr int default_timeout = -1;
  const std::string uri = file_uri(path);
  const char* uris[] = {uri.c_str(), nullptr};
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_sync(bus, service, "/org/freedesktop/FileManager1", service,
                                  "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, default_timeout, nullptr, nullptr);
  return reply != nullptr;
}

void launch_default_for(const std::string& uri) {
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) throw Error(error->message);
}

/// The types whose handler runs the file or installs what it holds: programs of this system and
/// of others (whose handler is an emulator), desktop entries, which name a command, Java
/// archives and launch files, which the Java runtime runs, libraries, and the packages of the
/// system's installers and of browsers. A type counts together with its subtypes.
constexpr const char* program_types[] = {
    "application/x-executable",    "application/x-ms-dos-executable",
    "application/x-msi",           "application/x-desktop",
    "application/x-java-archive",  "application/x-java-jnlp-file",
    "application/x-sharedlib",     "application/vnd.debian.binary-package",
    "application/x-rpm",           "application/vnd.flatpak",
    "application/vnd.flatpak.ref", "application/vnd.flatpak.repo",
    "application/vnd.snap",        "application/x-xpinstall",
};

}  // namespace

/// Whether opening a file of this type would run it.
bool runs_when_opened(const Path& path) {
  g_autoptr(GFile) file = g_file_new_for_path(c_path(path));
  g_autoptr(GFileInfo) info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  const char* type = info ? g_file_info_get_content_type(info) : nullptr;
  if (!type) return false;
  return std::ranges::any_of(
      program_types, [&](const char* program) { return g_content_type_is_a(type, program); });
}

void open_in_default_app(const Path& path) {
  // The handler of the file's type opens it, as a double click would, but never a program.
  if (runs_when_opened(path)) throw Error("it is a program, and Orvu doesn't run those");
  launch_default_for(file_uri(path));
}

void open_in_browser(const std::string& address) {
  launch_default_for(address);
}

void move_to_trash(const Path& path) {
  g_autoptr(GFile) file = g_file_new_for_path(c_path(path));
  g_autoptr(GError) error = nullptr;
  if (!g_file_trash(file, nullptr, &error)) throw Error(error->message);
}

void reveal_in_file_manager(const Path& path) {
  if (ask_file_manager_to_show(path)) return;
  launch_default_for(file_uri(path.parent_path()));
}

}  // namespace orvu

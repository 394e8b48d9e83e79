#include "platform/desktop.h"

#include <gio/gio.h>
#include <gmock/gmock.h>

#include <mutex>
#include <set>

#include "base/text.h"
#include "testing/checks.h"
#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

/// Takes the file manager's place on the bus, and notes what it is asked to show.
class FileManager {
 public:
  // Opens a connection of its own instead of the process's shared one, so that the file manager is
  // a separate party on the bus.
  explicit FileManager(const char* bus)
      : connection_(g_dbus_connection_new_for_address_sync(
            bus,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr)) {
    // The filter is in place before the name is requested, so no call to that name can slip past
    // it. The request waits for its answer, and the name is therefore settled when the constructor
    // returns.
    g_dbus_connection_add_filter(connection_, answer, this, nullptr);
    g_variant_unref(g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.FileManager1", 0), nullptr, {}, -1, nullptr,
        nullptr));
  }

  ~FileManager() {
    // The bus frees the name when its connection ends.
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }

  std::string request() {
    // GDBus runs the filter on its worker thread, while the test asks from its own.
    const std::lock_guard lock(mutex_);
    return request_;
  }

 private:
  static GDBusMessage* answer(GDBusConnection* connection, GDBusMessage* message, gboolean,
                              gpointer manager) {
    // Replies pass through here too, such as the one to "RequestName". They have no member, which
    // `g_strcmp0` accepts as null, and must be handed on, or the waiting call would get no answer.
    if (g_strcmp0(g_dbus_message_get_member(message), "ShowItems") != 0) return message;
    auto& self = *static_cast<FileManager*>(manager);
    g_autofree char* arguments = g_variant_print(g_dbus_message_get_body(message), false);
    const std::lock_guard lock(self.mutex_);
    // Stored before the reply is sent, so a caller that has its reply finds the request noted.
    self.request_ = arguments;
    g_autoptr(GDBusMessage) reply = g_dbus_message_new_method_reply(message);
    g_dbus_connection_send_message(connection, reply, {}, nullptr, nullptr);
    // A filter owns the message it is given. Returning null says that it was dealt with, so it has
    // to be released here.
    g_object_unref(message);
    return nullptr;
  }

  GDBusConnection* connection_;
  std::mutex mutex_;
  std::string request_;
};

TEST(Reveal, AsksTheFileManagerOrElseOpensTheFolder) {
  const TempFolder home{
      {"config/mimeapps.list", "[Default Applications]\ninode/directory=files.desktop\n"}};
  // `$0` is the script's own path, so "$0ed" is "opened" beside it. The rename makes that file
  // appear only once it is fully written.
  const Path opener =
      home.write_script("open", "echo \"$1\" > \"$0.part\"; mv \"$0.part\" \"$0ed\"");
  home.write("data/applications/files.desktop",
             fmt::format("[Desktop Entry]\nType=Application\nName=Files\nExec={} %f\n", opener));
  const ScopedVariable data("XDG_DATA_HOME", home / "data");
  const ScopedVariable config("XDG_CONFIG_HOME", home / "config");
  g_autoptr(GTestDBus) bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  // This also sets DBUS_SESSION_BUS_ADDRESS, which leads the code under test to this bus.
  g_test_dbus_up(bus);
  // The blank, the "è" and the "#" all need escaping in a URI; a bare "#" would begin a fragment.
  const Path file = home.write("My Thèse/#1.tex");

  // Nobody owns the file manager's name yet, so the folder is opened by its default application.
  reveal_in_file_manager(file);
  ASSERT_TRUE(eventually([&] { return home.has("opened"); }));
  EXPECT_EQ(home.read("opened"), file.parent_path().native() + "\n");

  // From here on the name has an owner, and the same call must arrive as "ShowItems", with a list
  // of URIs and an empty second argument.
  FileManager manager(g_test_dbus_get_bus_address(bus));
  reveal_in_file_manager(file);
  EXPECT_EQ(manager.request(),
            fmt::format("(['file://{}/My%20Th%C3%A8se/%231.tex'], '')", home.path()));
}

/// Gives each of `types` to a handler that notes the files it is asked to open.
class RecordingHandler {
 public:
  explicit RecordingHandler(const std::vector<std::string_view>& types)
      : data_("XDG_DATA_HOME", home_ / "data"), config_("XDG_CONFIG_HOME", home_ / "config") {
    // Appends, since the script is started anew and may be given several files in turn.
    const Path handler = home_.write_script("handler", "echo \"$1\" >> \"$0.log\"");
    home_.write(
        "data/applications/handler.desktop",
        fmt::format("[Desktop Entry]\nType=Application\nName=Handler\nExec={} %f\n", handler));
    std::string defaults = "[Default Applications]\n";
    for (const std::string_view type : types) defaults += fmt::format("{}=handler.desktop\n", type);
    home_.write("config/mimeapps.list", defaults);
  }

  /// The files opened so far, one a line.
  std::string opened() const { return home_.has("handler.log") ? home_.read("handler.log") : ""; }

 private:
  // Declared first because the variables below take their values from its path; it is also
  // destroyed after them.
  TempFolder home_;
  ScopedVariable data_;
  ScopedVariable config_;
};

TEST(OpenInDefaultApp, NeverRunsAProgram) {
  const TempFolder folder;
  // The length is given for the bytes that contain zeros, because a view of a plain literal would
  // end at the first one. The "ELF" literal is split because the "E" would otherwise be read as
  // part of the hex escape.
  const std::pair<const char*, std::string_view> programs[] = {
      {"k2run000-start.desktop", "[Desktop Entry]\nType=Application\nExec=touch ran\n"},
      {"k2run000-setup.exe", std::string_view("MZ\x90\0\3\0\0\0", 8)},
      {"tool.jar", "PK\3\4"},
      {"launch.jnlp", "<jnlp></jnlp>"},
      {"libplugin.so",
       "\x7f"
       "ELF"},
      {"app.flatpakref", "[Flatpak Ref]\n"},
      {"app.flatpak", "x"},
      {"app.snap", "x"},
      {"tool.deb", "!<arch>\n"},
      {"tool.rpm", "x"},
      {"addon.xpi", "PK\3\4"},
      {"setup.sh", "#!/bin/sh\ntouch ran\n"},
      {"tool.AppImage", "x"},
  };
  // Each of them would have a handler that runs it.
  const RecordingHandler handler(
      {"application/x-java-archive", "application/x-java-jnlp-file", "application/x-sharedlib",
       "application/vnd.flatpak.ref", "application/vnd.flatpak", "application/vnd.snap",
       "application/vnd.debian.binary-package", "application/x-rpm", "application/x-xpinstall",
       "application/x-shellscript", "application/vnd.appimage"});
  for (const auto& [name, bytes] : programs) {
    EXPECT_THAT([&] { open_in_default_app(folder.write(name, bytes)); },
                testing::ThrowsMessage<Error>(testing::HasSubstr("Orvu doesn't run those")))
        << name;
  }
  EXPECT_FALSE(folder.has("ran"));
  EXPECT_EQ(handler.opened(), "");
}

TEST(OpenInDefaultApp, OpensDocumentsInTheirHandler) {
  const TempFolder folder;
  const RecordingHandler handler(
      {"application/pdf", "image/png", "text/plain",
       "application/vnd.openxmlformats-officedocument.wordprocessingml.document"});
  // The handlers run side by side and may finish in any order, so the paths are compared as sets.
  std::set<std::string> expected;
  for (const char* name : {"paper.pdf", "figure.png", "notes.txt", "draft.docx"}) {
    // All files hold the same single letter, so their types have to come from their names.
    const Path file = folder.write(name, "x");
    open_in_default_app(file);
    expected.insert(file.native());
  }
  ASSERT_TRUE(eventually([&] { return split_lines(handler.opened()).size() == expected.size(); }))
      << handler.opened();
  // Kept in a variable so that the text outlives any views of it among the lines.
  const std::string opened = handler.opened();
  const auto lines = split_lines(opened);
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
}

}  // namespace
}  // namespace orvu

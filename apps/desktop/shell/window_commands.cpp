/*
 * Binds the names that a page calls to handlers that act on its own window, on events between
 * windows and on the desktop. The names listed in braces fill the handler's parameters in order,
 * after the `Call` that some handlers take first and whose window label tells them who asked. The
 * handlers hold `windows` by reference, so it has to outlive `commands`.
 */
#include "base/version.h"
#include "platform/files.h"
#include "shell/main_thread.h"
#include "shell/shell_commands.h"
#include "shell/url_opener.h"

namespace orvu {
namespace {

void add_own_window_commands(Commands& commands, Windows& windows) {
  commands.sync("quit_app", {}, [&] { windows.destroy(main_label); });
  commands.sync("plugin:window|destroy", {},
                [&](const Call& call) { windows.destroy(call.window); });
  commands.sync("plugin:window|set_focus", {},
                [&](const Call& call) { windows.get(call.window).focus(); });
  commands.sync("plugin:window|start_dragging", {},
                [&](const Call& call) { windows.get(call.window).start_dragging(); });
  commands.sync("plugin:window|take_view_ending", {},
                [&](const Call& call) { return windows.get(call.window).take_view_ending(); });
}

void add_event_commands(Commands& commands, Windows& windows) {
  commands.sync("plugin:event|emit", {"event", "payload"},
                [&](std::string event, Json payload) { windows.emit(event, payload); });
  commands.sync("plugin:event|emit_to", {"target", "event", "payload"},
                [&](std::string target, std::string event, Json payload) {
                  windows.emit_to(target, event, payload);
                });
  commands.sync("plugin:event|listen", {"event"}, [&](const Call& call, std::string event) {
    windows.get(call.window).take_over(event);
  });
  commands.sync("plugin:event|unlisten", {"event"}, [&](const Call& call, std::string event) {
    windows.get(call.window).hand_back(event);
  });
}

void add_desktop_commands(Commands& commands, Windows& windows) {
  commands.sync("plugin:app|version", {}, [] { return std::string(orvu_version()); });
  commands.sync("plugin:opener|open_url", {"url"}, [](std::string url) { open_url(url); });
  commands.sync("plugin:clipboard|write_text", {"text"}, [](std::string text) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    // The length is passed along, so the text needs no closing null. GTK makes its own copy, and
    // `text` may end with the handler.
    gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  });
  commands.async("plugin:drop|read", {"path"}, [&](const Call& call, std::string path) {
    // `windows` belongs to the main thread, so this async handler asks there. The check comes
    // before the read: a path that wasn't dragged into the calling window is refused before the
    // file is opened.
    const bool dropped = ask_main_thread<bool>(
        [&](const auto& reply) { reply(windows.get(call.window).was_dragged_in(path)); });
    if (!dropped) throw Error("{} was not dropped on this window.", path);
    return Bytes{read_file(path)};
  });
}

}  // namespace

void add_window_commands(Commands& commands, Windows& windows) {
  add_own_window_commands(commands, windows);
  add_event_commands(commands, windows);
  add_desktop_commands(commands, windows);
}

}  // namespace orvu

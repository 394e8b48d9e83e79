/*
 * Starts the GTK application, wires the desktop's events to the windows and runs the main loop.
 * The shell's commands are added first, then the application registers on the session bus. Only
 * the first instance goes on to create the web context and open the main window; a later one
 * merely passes its activation on. Termination signals and the end of the session both end in
 * `Windows::request_quit`, so that quitting takes one path.
 */
#include "shell/application.h"

#include <glib-unix.h>

#include "base/embedded.h"
#include "commands/update_commands.h"
#include "platform/environment.h"
#include "shell/capture_shortcut.h"
#include "shell/shell_commands.h"
#include "shell/web_context.h"

namespace orvu {

std::span<const EmbeddedFile> packaging_files();

namespace {

constexpr const char* product_name = "Orvu";

// The stream reads the embedded bytes in place, without a copy or a function to free them. If the
// picture can't be decoded, the windows go without a default icon and the start continues.
void set_default_icon() {
  const std::string_view png = embedded_file(packaging_files(), "app.orvu.Orvu.png");
  const Ref<GInputStream> stream(g_memory_input_stream_new_from_data(png.data(), png.size(), {}));
  // X11 passes over an icon that is too large for one request.
  const Ref<GdkPixbuf> icon(
      gdk_pixbuf_new_from_stream_at_scale(stream.get(), 128, 128, true, {}, {}));
  if (icon) gtk_window_set_default_icon(icon.get());
}

// GLib runs these callbacks from the main loop, not inside the signal handler, so they may call
// ordinary code. `G_SOURCE_CONTINUE` keeps them installed for further signals. `windows` is passed
// as a bare pointer and has to outlive the loop.
void quit_on_signals(Windows& windows) {
  const auto request_quit = [](gpointer target) -> gboolean {
    static_cast<Windows*>(target)->request_quit();
    return G_SOURCE_CONTINUE;
  };
  for (const int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(signal, request_quit, &windows);
}

// GTK emits "query-end" only because `run_application` sets "register-session". An `inhibitor` of
// 0 means that nothing is held, so repeated queries don't stack up inhibitors, and a refused one
// is asked for again next time.
void quit_on_logout(GtkApplication* application, Windows& windows) {
  on_signal(application, "query-end", [&windows, inhibitor = 0u](GtkApplication* self) mutable {
    // Holds the logout back for the page's saving or question; it lapses when Orvu ends.
    if (inhibitor == 0) {
      inhibitor = gtk_application_inhibit(self, nullptr, GTK_APPLICATION_INHIBIT_LOGOUT,
                                          "Saving your work");
    }
    windows.request_quit();
  });
}

void start(GtkApplication* application, Commands& commands, Windows& windows,
           CaptureShortcut& shortcut, bool automation) {
  Ref<WebKitWebContext> context = create_web_context(commands, windows);
  if (automation) allow_automation(context.get(), windows);
  windows.attach(application, std::move(context));
  set_default_icon();
  quit_on_signals(windows);
  quit_on_logout(application, windows);
  windows.open({.label = main_label,
                .title = product_name,
                .size = {1440, 900},
                .minimum_size = {720, 600}});
  // Has to follow `open`: without a main window this call returns without connecting anything.
  follow_main_focus(windows, shortcut);
}

}  // namespace

int run_application(Commands& commands, Windows& windows, ResearchSpaces& spaces, bool automation) {
  // Desktops find a window's icon and name through the .desktop file that is called like this.
  g_set_prgname(application_id);
  g_set_application_name(product_name);
  // `gtk_init_check` reports a missing display where `gtk_init` would end the process, so the
  // caller gets an `Error`.
  if (!gtk_init_check(nullptr, nullptr)) throw Error("cannot open the display");
  add_window_commands(commands, windows);
  add_dialog_commands(commands, windows);
  add_print_commands(commands, windows);
  add_research_window_commands(commands, windows, spaces);
  add_clipboard_commands(commands);
  // `shortcut` keeps a reference to this grab. Declared first, the grab is destroyed last.
  const std::unique_ptr<KeyGrab> grab =
      x11_key_grab([&windows](uint32_t time) { handle_capture_shortcut(windows, time); });
  CaptureShortcut shortcut(*grab);
  add_capture_shortcut_commands(commands, windows, shortcut);
  if (const auto config = built_in_updater_config())
    add_updater_commands(commands, windows, *config);

  // The application's name on the session bus is what keeps it to a single instance.
  const Ref<GtkApplication> owned(gtk_application_new(application_id, G_APPLICATION_DEFAULT_FLAGS));
  GApplication* application = G_APPLICATION(owned.get());
  // Must be set before registering, since GTK connects to the session manager during the startup
  // that registering triggers.
  g_object_set(application, "register-session", true, nullptr);
  g_autoptr(GError) error = nullptr;
  if (!g_application_register(application, nullptr, &error)) throw Error(error->message);
  if (!g_application_get_is_remote(application))
    start(owned.get(), commands, windows, shortcut, automation);

  // In the first instance this also runs once at the start, after the window has opened. Later it
  // runs whenever another instance is launched.
  on_signal(application, "activate", [&windows](GApplication*) {
    if (PageWindow* main = windows.find(main_label)) main->focus();
  });
  return g_application_run(application, 0, nullptr);
}

}  // namespace orvu

/*
 * Keeps one JSON file of window states, keyed by label, and ties a window to its entry. The entry
 * is read and applied once, when the window is handed over; from then on signal handlers refresh a
 * copy in memory, and the file is written when the window is destroyed.
 */
#include "shell/window_state.h"

#include "base/record.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/replace_file.h"
#include "shell/gobject.h"

namespace orvu {
namespace {

struct WindowState {
  // The bounds that the window has when it is neither maximised nor full screen.
  int width = 0, height = 0, x = 0, y = 0;
  bool maximized = false;
  bool fullscreen = false;

  static constexpr auto record() {
    return Record{"WindowState",
                  Field{"width", &WindowState::width},
                  Field{"height", &WindowState::height},
                  Field{"x", &WindowState::x},
                  Field{"y", &WindowState::y},
                  Field{"maximized", &WindowState::maximized},
                  Field{"fullscreen", &WindowState::fullscreen}};
  }
};

using States = std::map<std::string, WindowState>;

Path state_file() {
  return app_config_folder() / ".window-state.json";
}

States read_states() {
  States states;
  // Assigned only once everything has decoded, so a missing or broken file leaves the map empty.
  attempt([&] { states = decode_json<States>(parse_json(read_file(state_file()))); });
  return states;
}

void store_state(const std::string& label, const WindowState& state) {
  // Read anew, so that what another window stored while this one was open is kept; only the entry
  // under `label` is replaced.
  States states = read_states();
  states[label] = state;
  attempt([&] {
    create_folders(app_config_folder());
    replace_file(state_file(), dump_pretty_json(encode_json(states)), ".saving");
  });
}

// The monitor that the window was left on may have been unplugged since.
bool is_on_a_monitor(const WindowState& state) {
  GdkDisplay* display = gdk_display_get_default();
  const GdkRectangle bounds{state.x, state.y, state.width, state.height};
  for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, index), &area);
    // Any overlap will do. A window left at x 2000 meets nothing when only a screen spanning 0 to
    // 1919 remains; `restore` then keeps its size but not its place.
    if (gdk_rectangle_intersect(&bounds, &area, nullptr)) return true;
  }
  return false;
}

void restore(GtkWindow* window, const WindowState& state) {
  // A label without an entry has width and height 0 and fails here, so the window keeps the size
  // it was made with.
  const auto is_sane = [](int length) { return length > 0 && length <= G_MAXINT16; };
  if (is_sane(state.width) && is_sane(state.height)) {
    gtk_window_set_default_size(window, state.width, state.height);
    if (is_on_a_monitor(state)) gtk_window_move(window, state.x, state.y);
  }
  if (state.maximized) gtk_window_maximize(window);
  if (state.fullscreen) gtk_window_fullscreen(window);
}

void observe(GtkWindow* window, WindowState& state) {
  const GdkWindowState flags = gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window)));
  state.maximized = flags & GDK_WINDOW_STATE_MAXIMIZED;
  state.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
  // The bounds stay as last seen in the normal state. A 1200 by 800 window that gets maximised is
  // stored as 1200 by 800 with `maximized` true, and so has a size to return to.
  if (state.maximized || state.fullscreen || (flags & GDK_WINDOW_STATE_ICONIFIED)) return;
  gtk_window_get_size(window, &state.width, &state.height);
  gtk_window_get_position(window, &state.x, &state.y);
}

}  // namespace

void keep_window_state(GtkWindow* window, const std::string& label) {
  // Shared by the three handlers below, so that the last one stores what the others observed.
  const auto state = std::make_shared<WindowState>(read_states()[label]);
  restore(window, *state);
  const auto on_change = [state](GtkWindow* changed, GdkEvent*) -> gboolean {
    observe(changed, *state);
    return GDK_EVENT_PROPAGATE;
  };
  on_signal(window, "configure-event", on_change);
  on_signal(window, "window-state-event", on_change);
  on_signal(window, "destroy", [label, state](GtkWindow*) { store_state(label, *state); });
}

}  // namespace orvu

#include "shell/caret_rest.h"

#include "shell/gobject.h"

namespace orvu {
namespace {

// The page's engine blinks the caret of editable text for as long as it has the focus, and each
// blink repaints the page: an idle window then never rests. It reads only whether and how fast
// the caret blinks, not the timeout after which GTK stops, so a caret at rest is given a blink
// that never comes. Turning blinking off instead makes the engine redraw the caret on every frame,
// so a desktop without blinking is given that endless blink too: the caret looks the same.
constexpr gint never = G_MAXINT;

class CaretRest {
 public:
  /// A key, a click or the focus: the caret blinks again as the desktop sets it.
  void wake() {
    clear_timer();
    if (resting_) {
      if (!desktop_blinks_) return;
      follow_desktop();
    }
    GtkSettings* settings = gtk_settings_get_default();
    gboolean blinks = true;
    gint timeout = 0;
    g_object_get(settings, "gtk-cursor-blink", &blinks, "gtk-cursor-blink-timeout", &timeout,
                 nullptr);
    desktop_blinks_ = blinks;
    if (!blinks) {
      rest();
    } else {
      timer_ = g_timeout_add_seconds(static_cast<guint>(timeout), fall_asleep, this);
    }
  }

  /// The focus went elsewhere, where the engine shows no caret and GTK's own fields may blink.
  void leave() {
    clear_timer();
    if (resting_) follow_desktop();
  }

 private:
  static gboolean fall_asleep(gpointer self) {
    auto* rest = static_cast<CaretRest*>(self);
    rest->timer_ = 0;
    rest->rest();
    return G_SOURCE_REMOVE;
  }

  void rest() {
    g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", true, "gtk-cursor-blink-time",
                 never, nullptr);
    resting_ = true;
  }

  // Gives the two settings back to the desktop, which may have changed them meanwhile.
  void follow_desktop() {
    GtkSettings* settings = gtk_settings_get_default();
    gtk_settings_reset_property(settings, "gtk-cursor-blink");
    gtk_settings_reset_property(settings, "gtk-cursor-blink-time");
    resting_ = false;
  }

  void clear_timer() {
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
  }

  guint timer_ = 0;
  bool resting_ = false;
  bool desktop_blinks_ = true;
};

// The settings belong to the whole program, so all windows share one rest.
CaretRest& caret_rest() {
  static CaretRest rest;
  return rest;
}

}  // namespace

void rest_caret_when_idle(GtkWidget* view) {
  const auto wake = [](GtkWidget*, GdkEvent*) -> gboolean {
    caret_rest().wake();
    return GDK_EVENT_PROPAGATE;
  };
  on_signal(view, "key-press-event", wake);
  on_signal(view, "button-press-event", wake);
  on_signal(view, "focus-in-event", wake);
  on_signal(view, "focus-out-event", [](GtkWidget*, GdkEvent*) -> gboolean {
    caret_rest().leave();
    return GDK_EVENT_PROPAGATE;
  });
}

}  // namespace orvu

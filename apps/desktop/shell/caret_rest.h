#pragma once

#include <gtk/gtk.h>

namespace orvu {

/// Stops the caret of the page in `view` from blinking once the view has had no key or click for
/// the desktop's blink timeout, as GTK's own text fields do, until the next one. Blinking goes on
/// as the desktop sets it whenever the view loses the focus.
void rest_caret_when_idle(GtkWidget* view);

}  // namespace orvu

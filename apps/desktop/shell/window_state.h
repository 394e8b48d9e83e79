// Windows come back where and as they were left.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace orvu {

/// Gives `window`, not yet shown, the state last stored under `label`, and stores its state there
/// when it is destroyed. A state file that can't be read or written is passed over.
void keep_window_state(GtkWindow* window, const std::string& label);

}  // namespace orvu

#pragma once

#include <string>

#include "base/error.h"

// What the user's desktop does with a file for us. Failures are `Error`s in the desktop's words.

namespace orvu {

/// Moves a file, link or whole folder to the Trash. Where there is no Trash, the item stays.
void move_to_trash(const Path& path);

/// Opens a file in the application that the desktop gives its type. A program is never run itself.
void open_in_default_app(const Path& path);

/// Opens a web address in the user's browser.
void open_in_browser(const std::string& address);

/// Shows the item in the file manager, selected if the file manager can do that.
void reveal_in_file_manager(const Path& path);

}  // namespace orvu

#pragma once

#include "base/error.h"

// What the user's desktop does with a file for us. Failures are `Error`s in the desktop's words.

namespace orvu {

/// Moves a file, link or whole folder to the Trash. Where there is no Trash, the item stays.
void move_to_trash(const Path& path);

/// Shows the item in the file manager, selected if the file manager can do that.
void reveal_in_file_manager(const Path& path);

}  // namespace orvu

#pragma once

#include "base/path.h"

namespace orvu {

/// Removes the hidden temporaries that Orvu's writes left in `project` when they were cut short,
/// once they are ten minutes old: another Orvu may still be writing a younger one. Only the
/// project's own folders are looked at, never one that a link leads to, and not Git's.
void remove_left_temporaries(const Path& project);

}  // namespace orvu

#pragma once

#include <vector>

#include "base/path.h"

namespace orvu {

/// The settings files that latexmk reads by itself from the system and the user's home, in its
/// order, as far as they exist. The one in the folder it runs in is left out: it comes with the
/// project, from whoever wrote or cloned it, and it is Perl that latexmk would run.
std::vector<Path> trusted_latexmk_settings();

}  // namespace orvu

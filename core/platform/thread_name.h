#pragma once

namespace orvu {

/// Names the calling thread for debuggers and process lists, in at most 15 bytes.
void name_this_thread(const char* name);

}  // namespace orvu

#pragma once

#include <sys/types.h>

#include "platform/process.h"

namespace orvu {

/// A new child and our ends of its three pipes, none of which blocks.
struct Spawned {
  pid_t id;
  Handle input, output, errors;
};

/// Starts the program as the leader of a new, listed process group. Throws `FileError`.
Spawned spawn(const Launch& launch);

}  // namespace orvu

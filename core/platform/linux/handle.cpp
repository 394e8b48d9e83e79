/*
 * Closes a descriptor once, storing -1 before the system call runs.
 */
#include "platform/handle.h"

#include <unistd.h>

namespace orvu {

void Handle::close() {
  if (*this) ::close(std::exchange(descriptor_, -1));
}

}  // namespace orvu

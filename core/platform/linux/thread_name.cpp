/*
 * Names the calling thread; Linux refuses names longer than 15 bytes, and the result is ignored.
 */
#include "platform/thread_name.h"

#include <pthread.h>

namespace orvu {

void name_this_thread(const char* name) {
  pthread_setname_np(pthread_self(), name);
}

}  // namespace orvu

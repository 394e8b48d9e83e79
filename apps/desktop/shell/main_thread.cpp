/*
 * Queues a function on GLib's default main loop, runs it once and frees it with its source.
 */
#include "shell/main_thread.h"

#include "shell/gobject.h"

namespace orvu {

void post_to_main_thread(std::function<void()> work) {
  using Work = decltype(work);
  const auto run = [](gpointer boxed) -> gboolean {
    (*static_cast<Work*>(boxed))();
    return G_SOURCE_REMOVE;
  };
  // Default priority, so pending repaints don't hold the work back.
  g_idle_add_full(G_PRIORITY_DEFAULT, run, box(std::move(work)), destroy_boxed<Work>);
}

}  // namespace orvu

#pragma once

#include "research/store_writer.h"
#include "watch/project_watch.h"

namespace orvu {

/// Tells `watch`, which must outlive the result, what the research store is about to write.
inline WriteNotice note_own_write(ProjectWatch& watch) {
  return [&watch](const Path& target, std::string_view bytes) {
    watch.remember_written_contents(target, bytes);
  };
}

}  // namespace orvu

#pragma once

#include "research/store_writer.h"
#include "watch/project_watch.h"

namespace orvu {

/// Tells `watch`, which must outlive the result, what the research store is about to write.
/// `kind` is `Quiet` for writers whose callers reload what they wrote themselves.
inline WriteNotice note_own_write(ProjectWatch& watch, OwnWrite kind = OwnWrite::Save) {
  return [&watch, kind](const Path& target, std::string_view bytes) {
    watch.remember_written_contents(target, bytes, kind);
  };
}

/// The same for the files that the research store is about to move away.
inline RemovalNotice note_own_removal(ProjectWatch& watch) {
  return [&watch](const Path& target) { watch.remember_removal(target); };
}

}  // namespace orvu

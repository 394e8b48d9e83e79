/*
 * Registers the commands that take, list and read snapshots of a project's files. The project's
 * history store is resolved again on each call, so the handlers remember no project. They refer to
 * the caller's History object, which must outlive them.
 */
#include "commands/history_commands.h"

namespace orvu {

void add_history_commands(Commands& commands, History& history) {
  commands.async("history_snapshot", {"project", "path", "contents", "reason"},
                 [&](Path project, std::string path, std::string contents, SnapshotReason reason) {
                   return history.snapshot(resolve_history_store(project), path, contents, reason);
                 });

  commands.async("history_list", {"project", "path"}, [&](Path project, std::string path) {
    return history.list(resolve_history_store(project), path);
  });

  commands.async("history_read", {"project", "id"}, [&](Path project, std::string id) {
    return history.read(resolve_history_store(project), id);
  });
}

}  // namespace orvu

#include "commands/watch_commands.h"

namespace orvu {

void add_watch_commands(Commands& commands, ProjectWatch& watch, Events& events) {
  commands.async("watch_start", {"project"}, [&](Path project) {
    watch.start(project, [&](const ProjectChanged& changed) {
      // A folder whose path is not UTF-8 can't be named to a page, so none is waiting for it.
      attempt([&] { events.emit("project://changed", changed); });
    });
  });

  commands.sync("watch_stop", {"project"}, [&](Path project) { watch.stop(project); });
}

}  // namespace orvu

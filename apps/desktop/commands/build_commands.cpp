#include "commands/build_commands.h"

#include "project/paths.h"

namespace orvu {

void add_build_commands(Commands& commands, CompilerSlot& slot, TexLocator& tex, Events& events) {
  commands.async(
      "compile", {"request", "refresh"}, [&](CompileRequest request, std::optional<bool> refresh) {
        const auto compiler = slot.compiler(tex);
        // The page knows its project by the path it sent, which need not be canonical.
        const Json phase = {{"project", request.project.native()}, {"phase", "references"}};
        request.project = resolve_project_root(request.project);
        return compiler->compile_project(request, refresh.value_or(false),
                                         [&] { events.emit("compile://phase", phase); });
      });

  commands.async("clean_build", {"project"},
                 [&](Path project) { return slot.clean_build(resolve_project_root(project)); });
}

}  // namespace orvu

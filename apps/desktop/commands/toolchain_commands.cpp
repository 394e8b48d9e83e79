/*
 * Registers the commands that describe the TeX tools and install what is missing, sending
 * installer output to the page line by line as events.
 */
#include "commands/toolchain_commands.h"

namespace orvu {

void add_toolchain_commands(Commands& commands, TexTools& tools, Events& events) {
  const InstallOutput show_line = [&](const std::string& line) {
    events.emit("tex-install://output", Json{{"line", line}});
  };

  commands.async("toolchain", {}, [&] { return tools.describe(); });
  commands.async("package_catalog", {}, [&] { return tools.package_catalog(); });
  // `show_line` is captured by copy because the local is gone when the handler runs, whereas
  // `tools` and `events` must outlive `commands`.
  commands.async("install_tex", {}, [&, show_line] { tools.install_tex(show_line); });

  commands.async("missing_packages", {"files"},
                 [&](std::vector<std::string> files) { return tools.missing_packages(files); });

  commands.async("install_missing", {"files"}, [&, show_line](std::vector<std::string> files) {
    tools.install_missing(files, show_line);
  });
}

}  // namespace orvu

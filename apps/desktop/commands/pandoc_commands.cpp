/*
 * Puts the Pandoc installer behind four commands: asking for the status, installing, cancelling
 * and removing. A finished install and a removal both answer with a freshly read status, so the
 * caller needn't ask again.
 */
#include "commands/pandoc_commands.h"

#include "pandoc/install_error.h"
#include "pandoc/lookup.h"

namespace orvu {

void add_pandoc_commands(Commands& commands, PandocInstaller& installer,
                         const std::optional<PandocRelease>& release, Events& events) {
  const PandocProgress show_progress = [&](uint64_t done, uint64_t total) {
    events.emit("pandoc://progress", Json{{"done", done}, {"total", total}});
  };

  commands.async("pandoc_status", {}, [] { return current_pandoc_status(pandoc_tools_dir()); });
  commands.sync("pandoc_cancel", {}, [&] { installer.cancel(); });

  // `release` and `show_progress` are copied, since the command runs after this function has
  // returned; `installer` and `events` are held by reference and must outlive `commands`.
  commands.async(
      "pandoc_install", {},
      [&, release, show_progress](std::stop_token quitting) -> std::optional<PandocStatus> {
        if (!release) throw PandocInstallError(PandocInstallError::Unsupported);
        const Path tools = pandoc_tools_dir();
        // A stop request ends the install as `pandoc_cancel` does, and the command then answers
        // null.
        const std::stop_callback on_quit(quitting, [&] { installer.cancel(); });
        if (!installer.install(*release, tools, show_progress)) return std::nullopt;
        return current_pandoc_status(tools);
      });

  commands.async("pandoc_remove", {}, [&] {
    const Path tools = pandoc_tools_dir();
    installer.remove(tools);
    return current_pandoc_status(tools);
  });
}

}  // namespace orvu

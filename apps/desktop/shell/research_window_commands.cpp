#include "base/json.h"
#include "shell/main_thread.h"
#include "shell/shell_commands.h"

namespace orvu {
namespace {

/// What the research window's page reads before its own scripts run.
std::string research_start_script(const std::string& project, const std::string& title,
                                  const std::optional<std::string>& space) {
  Json object = Json::object();
  object["project"] = project;
  object["title"] = title;
  object["space"] = space == "library" ? "library" : "project";
  return fmt::format("window.__ORVU_RESEARCH__ = {};", dump_json(object));
}

/// Focuses the research window when it is open; answers whether it was.
bool focus_research_window(Windows& windows) {
  PageWindow* open = windows.find(research_label);
  if (open) open->focus();
  return open != nullptr;
}

void pop_out(Windows& windows, ResearchSpaces& spaces, const Path& project,
             const std::string& title, const std::optional<std::string>& space) {
  // There is one research window: asking again only brings it forward, whatever the folder.
  const auto focused = [&](const auto& reply) { reply(focus_research_window(windows)); };
  if (ask_main_thread<bool>(focused)) return;
  // The folder must be a space the board can show; the space itself serves nothing here.
  // Finding it reads the disk, so it happens here and not on the window thread.
  (void)spaces.resolve_research_space(project);
  const std::string script = research_start_script(project.native(), title, space);
  ask_main_thread<bool>([&](const auto& reply) {
    if (focus_research_window(windows)) return reply(true);
    try {
      windows
          .open({.label = research_label,
                 .title = "Research: " + title,
                 .size = {1180, 780},
                 .minimum_size = {560, 440},
                 .start_script = script})
          .focus();
    } catch (const std::exception& failure) {
      throw Error("Couldn't open the research window: {}", failure.what());
    }
    reply(true);
  });
}

}  // namespace

void add_research_window_commands(Commands& commands, Windows& windows, ResearchSpaces& spaces) {
  commands.async("research_pop_out", {"project", "title", "space"},
                 [&](Path project, std::string title, std::optional<std::string> space) {
                   pop_out(windows, spaces, project, title, space);
                 });

  commands.sync("research_focus_main", {}, [&] {
    PageWindow* main = windows.find(main_label);
    if (!main) throw Error("The main window is closed.");
    main->focus();
  });

  commands.sync("research_close_window", {}, [&] { windows.destroy(research_label); });
}

}  // namespace orvu

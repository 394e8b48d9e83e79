#include "base/json.h"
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

}  // namespace

void add_research_window_commands(Commands& commands, Windows& windows, ResearchSpaces& spaces) {
  commands.sync(
      "research_pop_out", {"project", "title", "space"},
      [&](std::string project, std::string title, std::optional<std::string> space) {
        // There is one research window: asking again only brings it forward.
        if (PageWindow* open = windows.find(research_label)) {
          open->focus();
          return;
        }
        // The folder must be a space the board can show; the space itself serves nothing here.
        (void)spaces.resolve_research_space(project);
        PageWindow* window = nullptr;
        try {
          window = &windows.open({.label = research_label,
                                  .title = "Research: " + title,
                                  .size = {1180, 780},
                                  .minimum_size = {560, 440},
                                  .start_script = research_start_script(project, title, space)});
        } catch (const std::exception& failure) {
          throw Error("Couldn't open the research window: {}", failure.what());
        }
        window->focus();
      });

  commands.sync("research_focus_main", {}, [&] {
    PageWindow* main = windows.find(main_label);
    if (!main) throw Error("The main window is closed.");
    main->focus();
  });

  commands.sync("research_close_window", {}, [&] { windows.destroy(research_label); });
}

}  // namespace orvu

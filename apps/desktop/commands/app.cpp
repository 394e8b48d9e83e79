#include "commands/app.h"

#include "commands/cheatsheet_commands.h"
#include "commands/keyboard_commands.h"
#include "commands/local_zotero_commands.h"
#include "commands/lookup_commands.h"
#include "commands/pdf_output_commands.h"
#include "commands/project_commands.h"

namespace orvu {

void add_all_commands(Commands& commands, App& app, Events&) {
  add_cheatsheet_commands(commands);
  add_command_line_commands(commands, app.command_line);
  add_keyboard_commands(commands);
  add_pdf_output_commands(commands);
  add_local_zotero_commands(commands, app.services);
  add_lookup_commands(commands, app.services);
  add_project_commands(commands);
}

}  // namespace orvu

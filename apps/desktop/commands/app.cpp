/*
 * Fills one command table by handing it to a series of add functions, along with the members of
 * the shared state that each group works on. Nothing is run here: the handlers are only
 * registered, and they meet again later through the members they were given in common. Groups that
 * also receive the events can tell the page about progress while a command is still running.
 */
#include "commands/app.h"

#include "commands/build_commands.h"
#include "commands/cheatsheet_commands.h"
#include "commands/convert_commands.h"
#include "commands/files_commands.h"
#include "commands/git_commands.h"
#include "commands/history_commands.h"
#include "commands/keyboard_commands.h"
#include "commands/language_server_commands.h"
#include "commands/local_zotero_commands.h"
#include "commands/lookup_commands.h"
#include "commands/new_project_commands.h"
#include "commands/pandoc_commands.h"
#include "commands/pdf_output_commands.h"
#include "commands/project_commands.h"
#include "commands/research_commands.h"
#include "commands/research_fetch_commands.h"
#include "commands/research_import_commands.h"
#include "commands/research_material_commands.h"
#include "commands/snippet_commands.h"
#include "commands/submission_commands.h"
#include "commands/template_commands.h"
#include "commands/toolchain_commands.h"
#include "commands/topic_commands.h"
#include "commands/update_commands.h"
#include "commands/watch_commands.h"
#include "commands/zotero_account_commands.h"
#include "commands/zotero_link_commands.h"

namespace orvu {

// The benchmark commands aren't part of this set, so whoever wants them must add them separately.
void add_all_commands(Commands& commands, App& app, Events& events) {
  add_cheatsheet_commands(commands);
  // The handlers keep references to the compiler slot, the locator and the events, so they work on
  // these very objects long after this function has returned. The snippet commands below receive
  // the same locator.
  add_build_commands(commands, app.compiler, app.tex, events);
  add_command_line_commands(commands, app.command_line);
  add_keyboard_commands(commands);
  // The download description is fetched once, while the commands are being added, not when an
  // install starts.
  add_pandoc_commands(commands, app.pandoc, pinned_pandoc_download(), events);
  add_convert_commands(commands, app.converter);
  add_language_server_commands(commands, app.language_server, events);
  add_pdf_output_commands(commands);
  add_local_zotero_commands(commands, app.services);
  add_lookup_commands(commands, app.services);
  // This watch is the same object that the watch, research and Zotero link groups get, so they act
  // on one shared state.
  add_project_commands(commands, app.watch);
  add_new_project_commands(commands);
  add_files_commands(commands);
  add_history_commands(commands, app.history);
  add_git_commands(commands, app.git, events);
  add_watch_commands(commands, app.watch, events);
  add_research_commands(commands, app.research, app.watch);
  add_research_fetch_commands(commands, app.research, app.watch);
  add_research_import_commands(commands, app.research, app.watch);
  add_research_material_commands(commands, app.research);
  add_topic_commands(commands, app.research);
  add_snippet_commands(commands, app.snippets, app.tex);
  add_submission_commands(commands);
  add_template_commands(commands);
  add_toolchain_commands(commands, app.tex_tools, events);
  add_update_commands(commands);
  add_zotero_account_commands(commands, app.services);
  add_zotero_link_commands(commands, app.services, app.research, app.zotero_busy, app.watch);
}

}  // namespace orvu

#pragma once

#include "commands/command_line.h"
#include "commands/commands.h"
#include "commands/events.h"
#include "compile/compiler_slot.h"
#include "convert/converter.h"
#include "git/runner.h"
#include "history/history.h"
#include "io/service_addresses.h"
#include "lsp/language_server.h"
#include "pandoc/installer.h"
#include "research/space.h"
#include "research/zotero/link/sync_guard.h"
#include "snippet/renderer.h"
#include "tex/toolchain.h"
#include "watch/project_watch.h"

namespace orvu {

/// The state that commands share for as long as Orvu runs. Each member guards itself.
struct App {
  CommandLine command_line;
  const ServiceAddresses services = ServiceAddresses::from_environment();
  TexLocator tex;
  TexTools tex_tools{tex};
  CompilerSlot compiler;
  PandocInstaller pandoc;
  Converter converter;
  History history;
  git::GitRunner git;
  ProjectWatch watch;
  ResearchSpaces research;
  zotero::ZoteroSyncState zotero_busy;
  SnippetState snippets;
  LanguageServer language_server;
};

/// Adds every command that needs no window. `app` and `events` must outlive `commands`.
void add_all_commands(Commands& commands, App& app, Events& events);

}  // namespace orvu

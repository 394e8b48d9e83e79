/*
 * Connects the language server to the commands and events. Start returns a generation number, send
 * must name the generation it is meant for, and messages and exits come back as events carrying
 * that number, so a caller can tell a replaced server from the current one.
 */
#include "commands/language_server_commands.h"

namespace orvu {

void add_language_server_commands(Commands& commands, LanguageServer& server, Events& events) {
  const LanguageServer::Listener relay{
      .on_message =
          [&](uint64_t generation, const std::string& message) {
            events.emit("language-server://message", Json::array({generation, message}));
          },
      .on_exit = [&](uint64_t generation) { events.emit("language-server://exit", generation); }};

  // The listener is local to this function, so the handler keeps its own copy, while server and
  // events are held by reference.
  commands.sync("language_server_start", {"project"},
                [&, relay](Path project) { return server.start(project, relay); });
  commands.sync(
      "language_server_send", {"generation", "message"},
      [&](uint64_t generation, std::string message) { server.send(generation, message); });
  commands.sync("language_server_stop", {}, [&] { server.stop(); });
}

}  // namespace orvu

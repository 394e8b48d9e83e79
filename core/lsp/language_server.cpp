/*
 * Keeps at most one server connection and numbers each successful start. The lock covers starting,
 * sending and stopping, so a message can't slip into a server that is being replaced.
 */
#include "lsp/language_server.h"

#include "base/file_failures.h"
#include "platform/environment.h"
#include "platform/folders.h"

namespace orvu {

uint64_t LanguageServer::start(const Path& project, const Listener& listener) {
  // Resolved before anything is touched, so a bad project path leaves the running server alone.
  const Path folder = without_file_name([&] { return canonical_path(project); });
  const std::lock_guard lock(mutex_);
  // Dropping the connection joins its threads while the lock is held, so a listener must not call
  // back into this class.
  connection_.reset();
  const auto texlab = find_shipped_program("texlab");
  if (!texlab) throw Error("The texlab language server isn't bundled with this build.");
  const uint64_t generation = generation_ + 1;
  try {
    // The number is bound into the callbacks because they may run before `start` has returned it.
    connection_.emplace(Launch{.program = *texlab, .folder = folder},
                        LspConnection::Listener{std::bind_front(listener.on_message, generation),
                                                std::bind_front(listener.on_exit, generation)});
  } catch (const FileError& error) {
    throw Error("Couldn't start texlab: {}", error.reason());
  }
  return generation_ = generation;
}

void LanguageServer::send(uint64_t generation, std::string_view message) {
  const std::lock_guard lock(mutex_);
  if (!connection_ || generation != generation_ || !connection_->send(message)) {
    throw Error("The language server isn't running.");
  }
}

void LanguageServer::stop() {
  const std::lock_guard lock(mutex_);
  connection_.reset();
}

}  // namespace orvu

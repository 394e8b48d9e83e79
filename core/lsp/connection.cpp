/*
 * Talks to a server process with two threads: one writes queued messages to its input, the other
 * reads its output, cuts it into messages and hands them to the listener. The mutex guards only
 * the outbox.
 */
#include "lsp/connection.h"

#include "lsp/framing.h"

namespace orvu {

LspConnection::LspConnection(const Launch& launch, Listener listener)
    : process_(launch),
      writer_([this](std::stop_token stop) { write_queued(stop); }),
      reader_([this, listener](std::stop_token stop) { read_until_exit(listener, stop); }) {}

bool LspConnection::send(std::string_view message) {
  // True means only that the message is queued; the server may still end before it is written.
  if (process_.has_ended()) return false;
  const std::lock_guard lock(mutex_);
  outbox_.push_back(frame_lsp_message(message));
  queued_.notify_one();
  return true;
}

void LspConnection::write_queued(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (queued_.wait(lock, stop, [&] { return !outbox_.empty(); })) {
    const std::string frame = std::move(outbox_.front());
    outbox_.pop_front();
    // A write can block while the server isn't reading, so the lock is let go and senders can go
    // on queueing.
    lock.unlock();
    if (!process_.send(frame)) return;
    lock.lock();
  }
}

void LspConnection::read_until_exit(const Listener& listener, std::stop_token stop) {
  std::string pending;
  const auto take_output = [&](OutputStream stream, std::string_view bytes) {
    if (stream != OutputStream::Output) return;
    pending += bytes;
    // An unfinished message stays in `pending` until later output completes it.
    for (const std::string& message : take_lsp_messages(pending)) listener.on_message(message);
  };
  process_.finish({.keep_input_open = true, .stop = stop, .on_output = take_output});
  listener.on_exit();
}

}  // namespace orvu

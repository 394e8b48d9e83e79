/*
 * Gives command tests a blocking way to call commands and a record of the events sent meanwhile. A
 * call is turned into a JSON body, dispatched, and awaited through a future, so tests read the
 * same for sync and async commands.
 */
#include "commands/testing/command_test.h"

#include <future>

namespace orvu {

std::vector<Json> RecordedEvents::named(std::string_view name) const {
  // Events may be sent from a command's thread while the test reads, so matching payloads are
  // copied out under the lock.
  const std::lock_guard lock(mutex_);
  std::vector<Json> payloads;
  for (const auto& [sent, payload] : events_) {
    if (sent == name) payloads.push_back(payload);
  }
  return payloads;
}

void RecordedEvents::send(std::string_view name, const Json& payload) {
  const std::lock_guard lock(mutex_);
  events_.emplace_back(name, payload);
}

Answer CommandTest::answer(Call call) {
  // The promise is shared because it can't be copied, while the callback that holds it may be. A
  // command that never answers would leave the test waiting at `get`.
  const auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  commands.dispatch(std::move(call), [=](Answer given) { promise->set_value(std::move(given)); });
  return future.get();
}

Answer CommandTest::answer(const std::string& command, const Json& arguments) {
  return answer(Call{.command = command, .body = dump_json(arguments), .window = "main"});
}

Json CommandTest::call(const std::string& command, const Json& arguments) {
  const Answer given = answer(command, arguments);
  // An unexpected failure is recorded with its body, and the body is still parsed and returned.
  EXPECT_EQ(given.kind, Answer::Kind::Json) << command << ": " << given.body;
  return parse_json(given.body);
}

Json CommandTest::failure(const std::string& command, const Json& arguments) {
  const Answer given = answer(command, arguments);
  EXPECT_EQ(given.kind, Answer::Kind::Failure) << command << ": " << given.body;
  return parse_json(given.body);
}

}  // namespace orvu

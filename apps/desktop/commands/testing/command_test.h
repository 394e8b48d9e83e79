#pragma once

#include <gmock/gmock.h>

#include <mutex>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/events.h"

namespace orvu {

/// Keeps the events that commands send.
class RecordedEvents : public Events {
 public:
  /// The payloads of the events called `name`, so far.
  std::vector<Json> named(std::string_view name) const;

 private:
  void send(std::string_view name, const Json& payload) override;

  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> events_;
};

/// Calls commands as a page would, and waits for the answers.
class CommandTest : public testing::Test {
 protected:
  Answer answer(Call call);
  Answer answer(const std::string& command, const Json& arguments = Json::object());
  /// The JSON result; a failure fails the test.
  Json call(const std::string& command, const Json& arguments = Json::object());
  /// The failure value; a success fails the test.
  Json failure(const std::string& command, const Json& arguments = Json::object());

  RecordedEvents events;
  Commands commands;
};

}  // namespace orvu

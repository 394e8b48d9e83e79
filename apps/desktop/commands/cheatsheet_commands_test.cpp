/*
 * Drives the cheat sheet commands through the dispatcher with no language model present, and
 * checks the reason reported for that and the answer a question still gets.
 */
#include "commands/cheatsheet_commands.h"

#include "commands/testing/command_test.h"
#include "testing/scoped_variable.h"

namespace orvu {
namespace {

class CheatsheetCommands : public CommandTest {
 protected:
  CheatsheetCommands() { add_cheatsheet_commands(commands); }
};

TEST_F(CheatsheetCommands, SayWhyThereIsNoModel) {
  // An empty reason is reported as it stands. Only an unset variable or text that is not UTF-8,
  // such as the lone byte FF, falls back to "platform".
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "platform"}, {"downloading", "downloading"}, {"", ""}, {"\xFF", "platform"}};
  for (const auto& [value, reason] : cases) {
    const ScopedVariable status("ORVU_MODEL_STATUS", value);
    EXPECT_EQ(call("cheatsheet_model_status"), Json({{"available", false}, {"reason", reason}}));
  }
}

TEST_F(CheatsheetCommands, AnswerAQuestionWithoutFailing) {
  const Json arguments = parse_json(R"({"question": "How?", "candidates": [["a", "A", ""]]})");
  EXPECT_EQ(dump_json(call("cheatsheet_ask", arguments)),
            R"({"entryIds":[],"note":"","error":"unavailable"})");
}

}  // namespace
}  // namespace orvu

/*
 * Drives the language server commands with small scripts named texlab, placed in a temporary
 * folder at the front of PATH. Each test writes the script it needs, starts it and follows the
 * generation numbers through sends, exits and failed starts.
 */
#include "commands/language_server_commands.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "commands/testing/command_test.h"
#include "platform/environment.h"
#include "testing/checks.h"
#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

class LanguageServerCommands : public CommandTest {
 protected:
  LanguageServerCommands() { add_language_server_commands(commands, server, events); }

  Json start() { return call("language_server_start", {{"project", bin.path().native()}}); }
  static Json message(int generation, const std::string& text) {
    return {{"generation", generation}, {"message", text}};
  }
  // Events arrive from the server in their own time, so this waits for at least one and then
  // returns all that have come so far.
  std::vector<Json> first(std::string_view event) {
    EXPECT_TRUE(eventually([&] { return !events.named(event).empty(); }));
    return events.named(event);
  }

  // The order of these members matters: PATH is built from the folder, and on the way out the
  // server goes first, while the folder and PATH still exist.
  TempFolder bin;
  ScopedVariable path{"PATH", bin.path().native() + ":" + environment_variable("PATH").value()};
  LanguageServer server;
};

TEST_F(LanguageServerCommands, TalksToARealLanguageServer) {
  // Clangd speaks the same protocol, so it can answer in place of texlab. The "é" in the id takes
  // two bytes in UTF-8, which catches a message length counted in characters.
  bin.write_script("texlab", "exec clangd");
  EXPECT_EQ(start(), 1);
  call("language_server_send",
       message(1,
               R"({"jsonrpc":"2.0","id":"é","method":"initialize","params":{"capabilities":{}}})"));
  const Json event = first("language-server://message").at(0);
  EXPECT_EQ(event[0], 1);
  // The message travels as JSON text inside the event and has to be parsed a second time.
  EXPECT_EQ(parse_json(json_text(event[1]))["id"], "é");
}

TEST_F(LanguageServerCommands, AStalledServerHoldsNothingUpAndIsReplaced) {
  bin.write_script("texlab", "exec sleep 600");
  EXPECT_EQ(start(), 1);
  // The sleeping process never reads its input, and a million bytes are more than a pipe usually
  // holds. The call must return all the same.
  call("language_server_send", message(1, std::string(1'000'000, 'x')));

  bin.write_script("texlab", "exit 0");
  EXPECT_EQ(start(), 2);
  // Replacing the server ends generation 1, and its exit is reported under its own number, not the
  // new one.
  EXPECT_EQ(first("language-server://exit").at(0), 1);
  EXPECT_EQ(failure("language_server_send", message(1, "")), "The language server isn't running.");
  // The second script ends by itself, so its exit also has to arrive before a send to generation 2
  // can be expected to fail.
  ASSERT_TRUE(eventually([&] { return events.named("language-server://exit").size() == 2; }));
  EXPECT_EQ(failure("language_server_send", message(2, "")), "The language server isn't running.");
}

TEST_F(LanguageServerCommands, AFailedStartSaysWhyAndUsesNoGeneration) {
  bin.write_script("texlab", "exec sleep 600");
  EXPECT_EQ(start(), 1);
  const Json missing = {{"project", (bin.path() / "missing").native()}};
  EXPECT_EQ(failure("language_server_start", missing), "No such file or directory (os error 2)");
  // A missing project folder is noticed before the running server is touched, so generation 1
  // still takes messages.
  EXPECT_EQ(call("language_server_send", message(1, "")), nullptr);

  const Json file = {{"project", bin.path().native() + "/texlab"}};
  EXPECT_THAT(failure("language_server_start", file),
              testing::StartsWith("Couldn't start texlab: "));
  // Here the start failed later, at launching the program, and by then the old server had been
  // stopped.
  EXPECT_EQ(failure("language_server_send", message(1, "")), "The language server isn't running.");

  std::filesystem::remove(bin.path() / "texlab");
  const ScopedVariable no_path{"PATH", bin.path().native()};
  EXPECT_EQ(failure("language_server_start", {{"project", bin.path().native()}}),
            "The texlab language server isn't bundled with this build.");

  bin.write_script("texlab", "exec sleep 600");
  // Three starts have failed since generation 1, yet the next number is 2. Stopping twice in a row
  // is allowed.
  EXPECT_EQ(start(), 2);
  EXPECT_EQ(call("language_server_stop", Json::object()), nullptr);
  EXPECT_EQ(call("language_server_stop", Json::object()), nullptr);
}

}  // namespace
}  // namespace orvu

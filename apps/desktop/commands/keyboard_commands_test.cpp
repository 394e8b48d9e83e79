/*
 * Checks that the keyboard commands give the same answers whatever valid shortcuts they get, and
 * that arguments are decoded even though the handler ignores them.
 */
#include "commands/keyboard_commands.h"

#include "commands/testing/command_test.h"

namespace orvu {
namespace {

using testing::StartsWith;

struct KeyboardCommands : CommandTest {
  KeyboardCommands() { add_keyboard_commands(commands); }
};

TEST_F(KeyboardCommands, HaveFixedAnswersHere) {
  EXPECT_EQ(call("keyboard_layout"), nullptr);
  const Json save = {
      {"path", Json::array({"File", "Save"})}, {"key", "s"}, {"modifiers", Json::array({"cmd"})}};
  // The same kind of record as above, written as a list in field order instead of an object with
  // names.
  const Json as_list = Json::array({Json::array({"Edit"}), "z", Json::array({"cmd", "shift"})});
  for (const Json& keys : {Json::array(), Json::array({save, as_list})}) {
    EXPECT_EQ(call("menu_key_equivalents", {{"keys", keys}}), 0) << keys;
  }
}

TEST_F(KeyboardCommands, RefuseMalformedShortcutsThoughTheyAreUnused) {
  const Json incomplete = {{"path", Json::array({"File", "Save"})}, {"key", "s"}};
  const Json short_list = Json::array({Json::array({"Edit"}), "z"});
  // Null is not a list, the object lacks its modifiers, and the short list has two of three
  // fields. No field has a default, so all of these fail.
  for (const Json& keys : {Json(nullptr), Json::array({incomplete}), Json::array({short_list})}) {
    EXPECT_THAT(failure("menu_key_equivalents", {{"keys", keys}}).get<std::string>(),
                StartsWith("invalid args `keys` for command `menu_key_equivalents`: "))
        << keys;
  }
}

}  // namespace
}  // namespace orvu

/*
 * Gives the menu keyboard commands their fixed answers, null for the layout and 0 for the key
 * equivalents. The shortcuts are still decoded, so a malformed list is refused.
 */
#include "commands/keyboard_commands.h"

namespace orvu {
namespace {

struct MenuKey {
  std::vector<std::string> path;
  std::string key;
  std::vector<std::string> modifiers;

  // The order of the fields matters, because a shortcut may also arrive as a plain list: path,
  // key, modifiers.
  static constexpr auto record() {
    return Record{"MenuKey", Field{"path", &MenuKey::path}, Field{"key", &MenuKey::key},
                  Field{"modifiers", &MenuKey::modifiers}};
  }
};

}  // namespace

void add_keyboard_commands(Commands& commands) {
  commands.sync("keyboard_layout", {}, [] {});
  commands.sync("menu_key_equivalents", {"keys"}, [](std::vector<MenuKey>) { return 0; });
}

}  // namespace orvu

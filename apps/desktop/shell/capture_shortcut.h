// The capture shortcut: one key combination, held system-wide while the main window lacks the
// focus, that brings Orvu forward and opens its capture dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "shell/windows.h"

namespace orvu {

/// A combination as the interface names it: "Command", "Control", "Alt" and "Shift" joined by
/// "+" before one physical key ("KeyK", "Digit1", "F5", "ArrowUp", "Minus" ...).
struct Shortcut {
  enum Modifier : uint8_t { Command = 1, Control = 2, Alt = 4, Shift = 8 };
  uint8_t modifiers = 0;
  std::string key;

  bool operator==(const Shortcut&) const = default;
};

/// Reads an accelerator text, blanks around its parts and letter case ignored. Throws `Error`
/// that describes the fault: an empty part, an unknown name, no key, a second key or a key that
/// is not last.
Shortcut parse_accelerator(std::string_view text);

/// The system's side: holding a combination for the whole desktop.
class KeyGrab {
 public:
  virtual ~KeyGrab() = default;
  /// Throws `Error` when another program holds it or the system refuses.
  virtual void grab(const Shortcut& shortcut) = 0;
  virtual void release(const Shortcut& shortcut) = 0;
};

/// Holds the shortcut through X11, by physical key and whatever Caps Lock and Num Lock say.
/// `pressed` runs on the main thread with the key event's time. Without X11, `grab` refuses.
std::unique_ptr<KeyGrab> x11_key_grab(std::function<void(uint32_t time)> pressed);

/// What the interface wants and what is held. Main thread only; the locks keep each slot whole.
class CaptureShortcut {
 public:
  explicit CaptureShortcut(KeyGrab& grab) : grab_(grab) {}

  void want(std::optional<Shortcut> shortcut);
  /// Holds the wanted shortcut exactly while the main window lacks the focus. Answers the
  /// system's refusal, after which nothing is held.
  std::optional<std::string> sync(bool main_focused);

 private:
  KeyGrab& grab_;
  std::mutex wanted_lock_;
  std::optional<Shortcut> wanted_;
  std::mutex registered_lock_;
  std::optional<Shortcut> registered_;
};

/// `capture_shortcut` {accelerator}: states the wanted shortcut, or none.
void add_capture_shortcut_commands(Commands& commands, Windows& windows, CaptureShortcut& shortcut);

/// Follows the focus of the main window, which has just opened.
void follow_main_focus(Windows& windows, CaptureShortcut& shortcut);

/// A press of the shortcut: brings the focused research window, or else the main one, forward
/// and sends it "research://capture".
void handle_capture_shortcut(Windows& windows, uint32_t time);

}  // namespace orvu

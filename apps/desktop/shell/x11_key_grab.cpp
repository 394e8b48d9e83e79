// Kept apart: Xlib's macros (None, Status, KeyPress ...) would clash with the rest of the shell.
#include <gdk/gdkx.h>

#include <array>

#include "base/error.h"
#include "shell/capture_shortcut.h"

namespace orvu {
namespace {

struct PhysicalKey {
  std::string_view code;
  /// The key's number on Linux's input layer; X11's key code is 8 more.
  int scan;
};

// The keys of a US keyboard by their place, whatever the layout puts on them.
constexpr std::array<PhysicalKey, 88> physical_keys{{
    {"Escape", 1},       {"Digit1", 2},       {"Digit2", 3},        {"Digit3", 4},
    {"Digit4", 5},       {"Digit5", 6},       {"Digit6", 7},        {"Digit7", 8},
    {"Digit8", 9},       {"Digit9", 10},      {"Digit0", 11},       {"Minus", 12},
    {"Equal", 13},       {"Backspace", 14},   {"Tab", 15},          {"KeyQ", 16},
    {"KeyW", 17},        {"KeyE", 18},        {"KeyR", 19},         {"KeyT", 20},
    {"KeyY", 21},        {"KeyU", 22},        {"KeyI", 23},         {"KeyO", 24},
    {"KeyP", 25},        {"BracketLeft", 26}, {"BracketRight", 27}, {"Enter", 28},
    {"KeyA", 30},        {"KeyS", 31},        {"KeyD", 32},         {"KeyF", 33},
    {"KeyG", 34},        {"KeyH", 35},        {"KeyJ", 36},         {"KeyK", 37},
    {"KeyL", 38},        {"Semicolon", 39},   {"Quote", 40},        {"Backquote", 41},
    {"Backslash", 43},   {"KeyZ", 44},        {"KeyX", 45},         {"KeyC", 46},
    {"KeyV", 47},        {"KeyB", 48},        {"KeyN", 49},         {"KeyM", 50},
    {"Comma", 51},       {"Period", 52},      {"Slash", 53},        {"Space", 57},
    {"F1", 59},          {"F2", 60},          {"F3", 61},           {"F4", 62},
    {"F5", 63},          {"F6", 64},          {"F7", 65},           {"F8", 66},
    {"F9", 67},          {"F10", 68},         {"F11", 87},          {"F12", 88},
    {"Home", 102},       {"ArrowUp", 103},    {"PageUp", 104},      {"ArrowLeft", 105},
    {"ArrowRight", 106}, {"End", 107},        {"ArrowDown", 108},   {"PageDown", 109},
    {"Insert", 110},     {"Delete", 111},     {"F13", 183},         {"F14", 184},
    {"F15", 185},        {"F16", 186},        {"F17", 187},         {"F18", 188},
    {"F19", 189},        {"F20", 190},        {"F21", 191},         {"F22", 192},
    {"F23", 193},        {"F24", 194},        {"NumpadEnter", 96},  {"Pause", 119},
}};

// Finds a key by its name in any letter case, so "keyq" gives the entry "KeyQ". The result points
// into the constant table and stays valid as long as the program runs; it is null for a name that
// isn't there.
const PhysicalKey* key_of(std::string_view code) {
  for (const PhysicalKey& key : physical_keys) {
    // Equal lengths keep `at` within both strings in the loop below.
    if (key.code.size() != code.size()) continue;
    bool same = true;
    for (size_t at = 0; at < code.size() && same; ++at)
      same = std::tolower(static_cast<unsigned char>(code[at])) ==
             std::tolower(static_cast<unsigned char>(key.code[at]));
    if (same) return &key;
  }
  return nullptr;
}

// Turns the shortcut's flags into X11's. Control with Shift gives ControlMask | ShiftMask, 4 | 1 =
// 5; no flags give 0.
unsigned x11_modifiers(uint8_t modifiers) {
  unsigned mask = 0;
  if (modifiers & Shortcut::Command) mask |= Mod4Mask;
  if (modifiers & Shortcut::Control) mask |= ControlMask;
  if (modifiers & Shortcut::Alt) mask |= Mod1Mask;
  if (modifiers & Shortcut::Shift) mask |= ShiftMask;
  return mask;
}

// Caps Lock and Num Lock change the state of a press; the shortcut holds with either.
constexpr std::array<unsigned, 4> lock_states{0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// The bits that `filter` compares. With the locks left out, a press of Control and Shift under Num
// Lock, state 5 | 16 = 21, still counts as 5.
constexpr unsigned meaningful = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// Listens for one key combination at a time. `grab` has the X server send its presses here
// whichever window has the focus, and `filter` picks them out of GDK's events by `code_` and
// `mask_`.
class X11KeyGrab final : public KeyGrab {
 public:
  explicit X11KeyGrab(std::function<void(uint32_t)> pressed) : pressed_(std::move(pressed)) {
    // A null window puts the filter on all events that GDK receives. GDK keeps the bare address of
    // this object, so the object must not move, and the destructor has to remove the same pair of
    // function and address.
    if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) gdk_window_add_filter(nullptr, filter, this);
  }
  ~X11KeyGrab() override {
    if (GDK_IS_X11_DISPLAY(gdk_display_get_default()))
      gdk_window_remove_filter(nullptr, filter, this);
  }

  void grab(const Shortcut& shortcut) override {
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display))
      throw Error("this desktop lets no program hold a key for itself");
    const PhysicalKey* key = key_of(shortcut.key);
    if (!key) throw Error("{} is no key of this keyboard", shortcut.key);
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    // "KeyQ" has scan 16 and so the key code 24.
    const int code = key->scan + 8;
    const unsigned mask = x11_modifiers(shortcut.modifiers);
    // A refusal (BadAccess) comes back later than the call: the trap waits for it.
    gdk_x11_display_error_trap_push(display);
    // X11 matches the modifiers of a grab exactly, so each lock state needs a grab of its own:
    // mask 5 is grabbed as 5, 7, 21 and 23.
    for (const unsigned lock : lock_states)
      XGrabKey(x, code, mask | lock, DefaultRootWindow(x), False, GrabModeAsync, GrabModeAsync);
    if (gdk_x11_display_error_trap_pop(display) != 0) {
      // Some of the four may have been granted. They are given back, so that a failed grab leaves
      // none of them held.
      ungrab(x, code, mask);
      throw Error("X11 refused to hold the key for Orvu");
    }
    // Set only after success, because a `code_` other than 0 is what makes `filter` act.
    code_ = code;
    mask_ = mask;
  }

  void release(const Shortcut& shortcut) override {
    GdkDisplay* display = gdk_display_get_default();
    const PhysicalKey* key = key_of(shortcut.key);
    if (!GDK_IS_X11_DISPLAY(display) || !key) return;
    ungrab(GDK_DISPLAY_XDISPLAY(display), key->scan + 8, x11_modifiers(shortcut.modifiers));
    code_ = 0;
  }

 private:
  // Undoes the four grabs of one combination. Errors are ignored, as this also runs after a grab
  // that was granted only in part.
  static void ungrab(Display* x, int code, unsigned mask) {
    GdkDisplay* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    for (const unsigned lock : lock_states) XUngrabKey(x, code, mask | lock, DefaultRootWindow(x));
    gdk_x11_display_error_trap_pop_ignored(display);
  }

  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer self_pointer) {
    auto* self = static_cast<X11KeyGrab*>(self_pointer);
    const auto* event = static_cast<XEvent*>(native);
    if (self->code_ == 0 || (event->type != KeyPress && event->type != KeyRelease)) {
      return GDK_FILTER_CONTINUE;
    }
    const XKeyEvent& key = event->xkey;
    // Grabbed keys are reported on the root window. Other keys typed into the program's own
    // windows carry that window instead and go on to GTK.
    if (key.window != key.root || static_cast<int>(key.keycode) != self->code_ ||
        (key.state & meaningful) != self->mask_) {
      return GDK_FILTER_CONTINUE;
    }
    // Only the press is reported, but press and release are both removed, so GTK sees neither. X
    // server times are 32 bits wide even where Xlib's type is wider, so the cast loses nothing.
    if (event->type == KeyPress) self->pressed_(static_cast<uint32_t>(key.time));
    return GDK_FILTER_REMOVE;
  }

  std::function<void(uint32_t)> pressed_;
  // 0 while nothing is grabbed; X11's key codes start at 8, so no real key has it.
  int code_ = 0;
  unsigned mask_ = 0;
};

}  // namespace

// Gives the table's spelling of a key name, "f5" becoming "F5", or nothing for an unknown name. It
// needs no X11 display.
std::optional<std::string> canonical_key_code(std::string_view part) {
  const PhysicalKey* key = key_of(part);
  if (!key) return std::nullopt;
  return std::string(key->code);
}

std::unique_ptr<KeyGrab> x11_key_grab(std::function<void(uint32_t time)> pressed) {
  return std::make_unique<X11KeyGrab>(std::move(pressed));
}

}  // namespace orvu

/*
 * Turns the interface's accelerator text into a `Shortcut` and keeps the system-wide grab in step
 * with the main window's focus. The command states what is wanted through `want`; `sync` then
 * compares that with what is held and changes the grab only on a difference. Focus changes call
 * `sync` again. A key press takes the other direction: it picks a window, brings it forward and
 * sends it the capture event.
 */
#include "shell/capture_shortcut.h"

#include <array>

#include "base/error.h"
#include "base/text.h"

namespace orvu {
namespace {

constexpr std::array<std::pair<std::string_view, Shortcut::Modifier>, 4> modifier_names{{
    {"command", Shortcut::Command},
    {"control", Shortcut::Control},
    {"alt", Shortcut::Alt},
    {"shift", Shortcut::Shift},
}};

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t at = 0; at < a.size(); ++at) {
    // `std::tolower` is undefined for negative values, which a plain `char` beyond ASCII can have.
    if (std::tolower(static_cast<unsigned char>(a[at])) !=
        std::tolower(static_cast<unsigned char>(b[at])))
      return false;
  }
  return true;
}

std::optional<Shortcut::Modifier> modifier_named(std::string_view part) {
  for (const auto& [name, modifier] : modifier_names) {
    if (same_letters(part, name)) return modifier;
  }
  return std::nullopt;
}

}  // namespace

// Defined with the key table, beside the X11 code.
std::optional<std::string> canonical_key_code(std::string_view part);

// Reads part by part: "Control+Shift+KeyK" sets 2, then 8, so `modifiers` is 10, and then the key.
// Naming a modifier twice changes nothing, as its bit is already set.
Shortcut parse_accelerator(std::string_view text) {
  Shortcut shortcut;
  size_t start = 0;
  while (true) {
    const size_t plus = text.find('+', start);
    // At the last part `plus` is `npos`, and the huge count makes `substr` take the rest. After a
    // trailing "+" that rest is empty, which is refused below.
    const std::string_view part = trim(text.substr(start, plus - start));
    if (part.empty()) throw Error("it has an empty part");
    // Tested before the part is looked up, so whatever follows a key is refused, be it a modifier
    // or a second key.
    if (!shortcut.key.empty()) throw Error("the key {} is not last", shortcut.key);
    if (const auto modifier = modifier_named(part)) {
      shortcut.modifiers |= *modifier;
    } else if (auto key = canonical_key_code(part)) {
      shortcut.key = std::move(*key);
    } else {
      throw Error("{} is no key that Orvu knows", part);
    }
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  if (shortcut.key.empty()) throw Error("it names no key");
  return shortcut;
}

// Only notes the wish; nothing is grabbed or released until the next `sync`.
void CaptureShortcut::want(std::optional<Shortcut> shortcut) {
  const std::lock_guard lock(wanted_lock_);
  wanted_ = std::move(shortcut);
}

std::optional<std::string> CaptureShortcut::sync(bool main_focused) {
  std::optional<Shortcut> wanted;
  {
    // The lock is let go after the copy, so the two locks are not held together.
    const std::lock_guard lock(wanted_lock_);
    wanted = wanted_;
  }
  const std::lock_guard lock(registered_lock_);
  // With the focus on the main window the target is no shortcut at all, so gaining the focus
  // releases the keys.
  const std::optional<Shortcut> target = main_focused ? std::nullopt : wanted;
  if (registered_ == target) return std::nullopt;
  // The old one goes before the new one comes, so that changing keys never holds both.
  if (registered_) {
    // The slot is emptied before the release, so it doesn't claim the old keys even if releasing
    // them fails.
    const Shortcut old = *std::exchange(registered_, std::nullopt);
    attempt([&] { grab_.release(old); });
  }
  if (!target) return std::nullopt;
  try {
    grab_.grab(*target);
  } catch (const std::exception& failure) {
    // `registered_` stays empty here, so a later `sync` without the focus sees a difference and
    // tries again.
    return failure.what();
  }
  registered_ = target;
  return std::nullopt;
}

void add_capture_shortcut_commands(Commands& commands, Windows& windows,
                                   CaptureShortcut& shortcut) {
  // The lambda refers to `windows` and `shortcut`, which must outlive any call of the command. A
  // null or blank accelerator means that no shortcut is wanted. A malformed one throws before
  // `want`, so the earlier wish stays in force.
  commands.sync("capture_shortcut", {"accelerator"}, [&](std::optional<std::string> accelerator) {
    const std::string text(trim(accelerator.value_or("")));
    std::optional<Shortcut> wanted;
    if (!text.empty()) {
      try {
        wanted = parse_accelerator(text);
      } catch (const Error& fault) {
        throw Error("Orvu can't use {} as a shortcut: {}", text, fault.what());
      }
    }
    shortcut.want(wanted);
    PageWindow* main = windows.find(main_label);
    // A missing main window counts as one without the focus, so the shortcut is grabbed.
    const bool focused = main && gtk_window_is_active(main->native());
    if (const auto refused = shortcut.sync(focused)) {
      throw Error("Another app already uses this shortcut, or the system refused it: {}", *refused);
    }
  });
}

void follow_main_focus(Windows& windows, CaptureShortcut& shortcut) {
  PageWindow* main = windows.find(main_label);
  if (!main) return;
  on_signal(main->native(), "notify::is-active", [&shortcut](GtkWindow* window, GParamSpec*) {
    // A refusal here shows nowhere: the next focus change tries again.
    (void)shortcut.sync(gtk_window_is_active(window));
  });
}

}  // namespace orvu

namespace orvu {

void handle_capture_shortcut(Windows& windows, uint32_t time) {
  // The grab itself takes the focus from the window that had it, so what counts is the window
  // that the window manager calls active.
  PageWindow* research = windows.find(research_label);
  bool research_active = false;
  if (research) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GdkWindow* active = gdk_screen_get_active_window(gdk_screen_get_default());
    G_GNUC_END_IGNORE_DEPRECATIONS
    research_active = active && active == gtk_widget_get_window(GTK_WIDGET(research->native()));
    // GDK hands over a reference with the active window; the comparison above has to come before
    // it is dropped.
    if (active) g_object_unref(active);
  }
  const std::string label = research_active ? research_label : main_label;
  if (PageWindow* target = windows.find(label)) {
    GtkWindow* window = target->native();
    gtk_widget_show(GTK_WIDGET(window));
    gtk_window_deiconify(window);
    // The time of the key press shows the window manager that the user asked for this; without it,
    // focus stealing prevention may keep the window in the back.
    gtk_window_present_with_time(window, time);
  }
  windows.emit_to(label, "research://capture");
}

}  // namespace orvu

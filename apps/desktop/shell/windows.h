#pragma once

#include <map>
#include <string>

#include "commands/events.h"
#include "shell/gobject.h"
#include "shell/page_window.h"

namespace orvu {

inline constexpr const char* main_label = "main";
inline constexpr const char* research_label = "research";

/// Orvu's open windows. Events may be emitted on any thread; all else belongs to the main thread.
class Windows : public Events {
 public:
  /// Comes before the first `open`.
  void attach(GtkApplication* application, Ref<WebKitWebContext> context);

  /// Opens a window, unless one with that label is open.
  PageWindow& open(const WindowOptions& options);
  /// Closes a window, if it is open, without asking its page. The main window takes the other
  /// with it, and the program ends with the last one.
  void destroy(const std::string& label);

  /// Null when there is no such window.
  PageWindow* find(const std::string& label);
  PageWindow* showing(WebKitWebView* view);
  /// Throws `Error` when there is no such window.
  PageWindow& get(const std::string& label);

  /// Like `emit`, for one window only.
  void emit_to(std::string label, std::string name, Json payload = {});

  /// Lets the interface save or ask before the program ends; it then calls `quit_app`.
  /// Quits at once when the page isn't there to do that.
  void request_quit();

 private:
  void send(std::string_view name, const Json& payload) override;

  GtkApplication* application_ = nullptr;
  Ref<WebKitWebContext> context_;
  std::map<std::string, PageWindow> open_;
};

}  // namespace orvu

#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/path.h"

namespace orvu {

struct WindowSize {
  int width;
  int height;
};

struct WindowOptions {
  /// The window's identity, by which pages and commands name it.
  std::string label;
  std::string title;
  WindowSize size;
  WindowSize minimum_size;
  /// Runs in the page before its own scripts.
  std::string start_script;
};

/// A native window that shows the interface, for as long as the object lives. Main thread only.
class PageWindow {
 public:
  /// `close` must destroy the object, if that is still there.
  PageWindow(GtkApplication* application, WebKitWebContext* context, const WindowOptions& options,
             std::function<void()> close);
  PageWindow(const PageWindow&) = delete;
  ~PageWindow();

  const std::string& label() const { return label_; }
  GtkWindow* native() const { return window_; }
  WebKitWebView* view() const { return view_; }

  /// Un-minimises the window, raises it and gives it the keyboard.
  void focus();
  /// Lets the pointer, whose button is down, move the window.
  void start_dragging();

  /// Hands an event to the page's listeners.
  void deliver(std::string_view event, const Json& payload = {});

  /// The page says that it will decide on the request `event`, or no longer will.
  void take_over(const std::string& event) { taken_over_.insert(event); }
  void hand_back(const std::string& event);
  /// Delivers a request that ends the window. Unless the page has taken it over and lives to
  /// receive it, the window is closed without further ado.
  void request_end(const std::string& event);

  /// Why the page's web process ended since the last question, if it did: "crashed" or
  /// "memory". The shell has loaded the page afresh by then.
  std::optional<std::string> take_view_ending() { return std::exchange(view_ending_, {}); }

  /// Whether `path` was among the files last dragged into the window.
  bool was_dragged_in(const std::string& path) const { return dragged_paths_.contains(path); }

  /// Notes the files that the user chose in one of the window's open pickers.
  void remember_picked(const std::vector<Path>& paths);
  /// Whether `path` was among the files last chosen in one of the window's open pickers.
  bool was_picked(const std::string& path) const { return picked_paths_.contains(path); }

 private:
  void dispatch(std::string_view event, const Json& payload, GAsyncReadyCallback done,
                gpointer data);
  void follow_page_life();
  void follow_drags();

  std::string label_;
  std::function<void()> close_;
  GtkWindow* window_;
  WebKitWebView* view_;
  std::multiset<std::string> taken_over_;
  std::set<std::string> dragged_paths_;
  std::set<std::string> picked_paths_;
  std::optional<std::string> view_ending_;
};

}  // namespace orvu

/*
 * Owns the open windows in a map and finds them there by label or by view. Opening builds the
 * window inside the map, and destroying erases it. Events are posted to the main thread and
 * matched with windows when they arrive there, so a window that closed in between is passed over.
 */
#include "shell/windows.h"

#include "shell/main_thread.h"

namespace orvu {

void Windows::attach(GtkApplication* application, Ref<WebKitWebContext> context) {
  application_ = application;
  context_ = std::move(context);
}

PageWindow& Windows::open(const WindowOptions& options) {
  const auto close = [this, label = options.label] { destroy(label); };
  // Nothing is built when the label is taken: the open window comes back and `options` goes
  // unused.
  return open_.try_emplace(options.label, application_, context_.get(), options, close)
      .first->second;
}

void Windows::destroy(const std::string& label) {
  if (open_.erase(label) == 0) return;
  if (label == main_label) destroy(research_label);
  if (label == research_label) emit_to(main_label, "research://returned");
}

PageWindow* Windows::find(const std::string& label) {
  const auto found = open_.find(label);
  return found != open_.end() ? &found->second : nullptr;
}

PageWindow* Windows::showing(WebKitWebView* view) {
  for (auto& [label, window] : open_) {
    if (window.view() == view) return &window;
  }
  return nullptr;
}

PageWindow& Windows::get(const std::string& label) {
  PageWindow* window = find(label);
  if (!window) throw Error("window not found");
  return *window;
}

void Windows::emit_to(std::string label, std::string name, Json payload) {
  post_to_main_thread([=, this] {
    if (PageWindow* window = find(label)) window->deliver(name, payload);
  });
}

void Windows::request_quit() {
  if (PageWindow* main = find(main_label)) main->request_end("app://quit-requested");
}

void Windows::send(std::string_view name, const Json& payload) {
  // `name` is a view whose text may be gone before the posted work runs, hence the copy.
  post_to_main_thread([this, name = std::string(name), payload] {
    for (auto& [label, window] : open_) window.deliver(name, payload);
  });
}

}  // namespace orvu

#include "shell/page_window.h"

#include "shell/file_drags.h"
#include "shell/gobject.h"
#include "shell/main_thread.h"
#include "shell/origin.h"
#include "shell/web_view.h"
#include "shell/window_state.h"

namespace orvu {
namespace {

std::string start_script_of(const WindowOptions& options) {
  return fmt::format("window.__ORVU_WINDOW__ = {};\n{}", dump_json(options.label),
                     options.start_script);
}

}  // namespace

PageWindow::PageWindow(GtkApplication* application, WebKitWebContext* context,
                       const WindowOptions& options, std::function<void()> close)
    : label_(options.label),
      window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      view_(create_web_view(context, start_script_of(options))) {
  gtk_window_set_application(window_, application);
  gtk_window_set_title(window_, options.title.c_str());
  gtk_window_set_default_size(window_, options.size.width, options.size.height);
  keep_window_state(window_, label_);
  // A group of its own, so that a dialog of this window doesn't block the other one.
  gtk_window_group_add_window(Ref<GtkWindowGroup>(gtk_window_group_new()).get(), window_);

  GtkWidget* view = GTK_WIDGET(view_);
  gtk_widget_set_size_request(view, options.minimum_size.width, options.minimum_size.height);
  gtk_container_add(GTK_CONTAINER(window_), view);

  on_signal(window_, "delete-event", [this, close](GtkWidget*, GdkEvent*) -> gboolean {
    if (!defer_to_page("window://close-requested")) post_to_main_thread(close);
    return GDK_EVENT_STOP;
  });
  follow_page_life();
  follow_drags();

  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_widget_grab_focus(view);
}

PageWindow::~PageWindow() {
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void PageWindow::focus() {
  gtk_window_deiconify(window_);
  gtk_window_present(window_);
}

void PageWindow::start_dragging() {
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window_, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
}

void PageWindow::deliver(std::string_view event, const Json& payload) {
  // The event travels as an argument, so nothing in it is ever read as script.
  const std::string delivery = dump_json({{"event", event}, {"payload", payload}});
  webkit_web_view_call_async_javascript_function(
      view_, "dispatchEvent(new CustomEvent('orvu:event', { detail: JSON.parse(delivery) }))", -1,
      g_variant_new_parsed("{'delivery': <%s>}", delivery.c_str()), nullptr, nullptr, nullptr,
      nullptr, nullptr);
}

void PageWindow::hand_back(const std::string& event) {
  if (const auto found = taken_over_.find(event); found != taken_over_.end()) {
    taken_over_.erase(found);
  }
}

bool PageWindow::defer_to_page(const std::string& event) {
  if (!taken_over_.contains(event)) return false;
  deliver(event);
  return true;
}

void PageWindow::follow_page_life() {
  on_signal(view_, "load-changed", [this](WebKitWebView*, WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_STARTED) taken_over_.clear();
  });
  on_signal(view_, "web-process-terminated",
            [](WebKitWebView* view, WebKitWebProcessTerminationReason) {
              webkit_web_view_load_uri(view, start_page);
            });
}

void PageWindow::follow_drags() {
  watch_file_drags(GTK_WIDGET(view_), [this](const std::vector<DraggedFile>& files) {
    dragged_paths_.clear();
    for (const DraggedFile& file : files) dragged_paths_.insert(file.path);
    deliver("window://dragged-files", encode_json(files));
  });
}

}  // namespace orvu

/*
 * Ties a GTK window to a web view and carries the shell's events to the page. A page can take over
 * an event that would end the window: the request is then sent to it, and the shell closes the
 * window only if delivery fails. Otherwise the window closes without asking. `close_` is posted
 * rather than called, so the handler that asked has returned before it runs.
 */
#include "shell/page_window.h"

#include "shell/file_drags.h"
#include "shell/gobject.h"
#include "shell/main_thread.h"
#include "shell/origin.h"
#include "shell/web_view.h"
#include "shell/window_state.h"

namespace orvu {
namespace {

// The label is written as JSON, which quotes and escapes it for the script. It comes first so that
// the start script can already read it.
std::string start_script_of(const WindowOptions& options) {
  return fmt::format("window.__ORVU_WINDOW__ = {};\n{}", dump_json(options.label),
                     options.start_script);
}

// A signal to the whole process group asks Orvu to quit and ends the page's process in one go.
void close_unless_received(GObject* view, GAsyncResult* result, gpointer boxed_close) {
  // Takes ownership, so the boxed function is freed whether or not it is used.
  const std::unique_ptr<std::function<void()>> close(
      static_cast<std::function<void()>*>(boxed_close));
  const Ref<JSCValue> received(webkit_web_view_call_async_javascript_function_finish(
      WEBKIT_WEB_VIEW(view), result, nullptr));
  // A null result means that the call failed, as when the page's process has ended, so nobody is
  // left to answer the request.
  if (!received) post_to_main_thread(*close);
}

}  // namespace

PageWindow::PageWindow(GtkApplication* application, WebKitWebContext* context,
                       const WindowOptions& options, std::function<void()> close)
    : label_(options.label),
      close_(std::move(close)),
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

  on_signal(window_, "delete-event", [this](GtkWidget*, GdkEvent*) -> gboolean {
    request_end("window://close-requested");
    // Stops GTK from destroying the window by itself; the destructor does that.
    return GDK_EVENT_STOP;
  });
  follow_page_life();
  follow_drags();

  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_widget_grab_focus(view);
}

PageWindow::~PageWindow() {
  // GTK keeps its own reference to a toplevel window, so it has to be destroyed explicitly, along
  // with the view inside it.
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
  // There is no button event to take the position from, so the pointer is asked for its current
  // place on the screen.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window_, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
}

void PageWindow::deliver(std::string_view event, const Json& payload) {
  dispatch(event, payload, nullptr, nullptr);
}

void PageWindow::dispatch(std::string_view event, const Json& payload, GAsyncReadyCallback done,
                          gpointer data) {
  // The event travels as an argument, so nothing in it is ever read as script.
  const std::string delivery = dump_json({{"event", event}, {"payload", payload}});
  // The null world name runs the script in the page's own world, where its listeners are. The call
  // takes over the floating variant.
  webkit_web_view_call_async_javascript_function(
      view_, "dispatchEvent(new CustomEvent('orvu:event', { detail: JSON.parse(delivery) }))", -1,
      g_variant_new_parsed("{'delivery': <%s>}", delivery.c_str()), nullptr, nullptr, nullptr, done,
      data);
}

void PageWindow::remember_picked(const std::vector<Path>& paths) {
  // Each pick replaces the one before, so a cancelled picker leaves nothing readable.
  picked_paths_.clear();
  for (const Path& path : paths) picked_paths_.insert(path.native());
}

void PageWindow::hand_back(const std::string& event) {
  if (const auto found = taken_over_.find(event); found != taken_over_.end()) {
    taken_over_.erase(found);
  }
}

void PageWindow::request_end(const std::string& event) {
  // Once the page has taken the event over and received it, nothing here closes the window; ending
  // it is up to the page.
  if (!taken_over_.contains(event)) return post_to_main_thread(close_);
  dispatch(event, {}, close_unless_received, box(close_));
}

void PageWindow::follow_page_life() {
  on_signal(view_, "load-changed", [this](WebKitWebView*, WebKitLoadEvent event) {
    // A new page has taken over nothing yet. An entry left from the old one would send it a close
    // request that it may not handle.
    if (event == WEBKIT_LOAD_STARTED) taken_over_.clear();
  });
  on_signal(view_, "web-process-terminated",
            [this](WebKitWebView* view, WebKitWebProcessTerminationReason reason) {
              // An ending that the program asked for itself isn't recorded as a failure, but the
              // start page is loaded again in either case.
              if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
                view_ending_ =
                    reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory" : "crashed";
              }
              webkit_web_view_load_uri(view, start_page);
            });
}

void PageWindow::follow_drags() {
  watch_file_drags(GTK_WIDGET(view_), [this](const std::vector<DraggedFile>& files) {
    // The paths are replaced before the page is told, so they are in place when it reacts. An
    // empty list clears them too.
    dragged_paths_.clear();
    for (const DraggedFile& file : files) dragged_paths_.insert(file.path);
    deliver("window://dragged-files", encode_json(files));
  });
}

}  // namespace orvu

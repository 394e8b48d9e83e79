// Stands in for a file manager: a small window from which the files named on the command line
// can be dragged. Prints "began" and "accepted" as the drag goes on, and ends with it.
#include <gtk/gtk.h>

#include <vector>

namespace {

void give_uris(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gchar** uris) {
  gtk_selection_data_set_uris(data, uris);
}

void report_action(GdkDragContext*, GdkDragAction action) {
  if (action != 0) g_print("accepted\n");
}

void report_begin(GtkWidget*, GdkDragContext* drag) {
  g_signal_connect(drag, "action-changed", G_CALLBACK(report_action), nullptr);
  g_print("began\n");
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(nullptr, nullptr);
  std::vector<gchar*> uris;
  for (int i = 1; i < argc; ++i) uris.push_back(g_filename_to_uri(argv[i], nullptr, nullptr));
  uris.push_back(nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 80, 80);
  gtk_window_move(GTK_WINDOW(window), 1820, 1080);
  gtk_drag_source_set(window, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_source_add_uri_targets(window);
  g_signal_connect(window, "drag-begin", G_CALLBACK(report_begin), nullptr);
  g_signal_connect(window, "drag-data-get", G_CALLBACK(give_uris), uris.data());
  g_signal_connect(window, "drag-end", gtk_main_quit, nullptr);
  gtk_widget_show(window);
  gtk_main();
}

/*
 * Turns the addresses that a drag delivers into local files and folders with names and media
 * types, and hands them to a callback. A mark on the drag's context links its deliveries, so a
 * later one without addresses doesn't replace the list.
 */
#include "shell/file_drags.h"

#include "shell/gobject.h"

namespace orvu {
namespace {

constexpr const char* listed_mark = "orvu-files-listed";

std::string media_type_of(const std::string& name) {
  g_autofree gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
  return g_content_type_is_unknown(type) ? "" : take_string(g_content_type_get_mime_type(type));
}

std::vector<DraggedFile> files_among(gchar** uris) {
  std::vector<DraggedFile> files;
  for (gchar** uri = uris; uri && *uri; ++uri) {
    const Ref<GFile> file(g_file_new_for_uri(*uri));
    // An address without a local path gives the empty text here, which fails both file tests below
    // and is skipped.
    const std::string path = take_string(g_file_get_path(file.get()));
    const bool folder = g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
    const bool usable = g_utf8_validate(path.c_str(), -1, nullptr) &&
                        (folder || g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR));
    if (!usable) continue;
    const std::string name = take_string(g_file_get_basename(file.get()));
    files.push_back({path, name, folder ? "inode/directory" : media_type_of(name)});
  }
  return files;
}

}  // namespace

void watch_file_drags(GtkWidget* view, std::function<void(std::vector<DraggedFile>)> entered) {
  on_signal(view, "drag-data-received",
            [entered = std::move(entered)](GtkWidget*, GdkDragContext* drag, gint, gint,
                                           GtkSelectionData* data, guint, guint) {
              g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
              // One drag arrives in several forms; those without addresses must not undo the list.
              if (uris) g_object_set_data(G_OBJECT(drag), listed_mark, drag);
              // A drag that has listed nothing so far still reports an empty list, which lets the
              // receiver drop the files of an earlier drag.
              if (uris || !g_object_get_data(G_OBJECT(drag), listed_mark))
                entered(files_among(uris));
            });
}

}  // namespace orvu

#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "base/record.h"

namespace orvu {

struct DraggedFile {
  std::string path;
  std::string name;
  std::string media_type;

  static constexpr auto record() {
    return Record{"DraggedFile", Field{"path", &DraggedFile::path},
                  Field{"name", &DraggedFile::name}, Field{"type", &DraggedFile::media_type}};
  }
};

/// Calls `entered` whenever a drag enters `view`, before the page hears of it, with the ordinary
/// files and folders that it carries, if any. WebKit itself keeps these from the page.
void watch_file_drags(GtkWidget* view, std::function<void(std::vector<DraggedFile>)> entered);

}  // namespace orvu

// The system's file pickers and message boxes. Each is modal to its parent and returns at once.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "base/record.h"

namespace orvu {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;

  static constexpr auto record() {
    return Record{"FileFilter", Field{"name", &FileFilter::name},
                  Field{"extensions", &FileFilter::extensions}};
  }
};

struct Picker {
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  bool multiple = false;
  std::string title;
  /// Where to start; for saving, a file name or a whole path. May be empty.
  std::string default_path;
  std::vector<FileFilter> filters;
};

/// Calls `done` with the chosen paths: none when the picker was cancelled.
void show_picker(GtkWindow* parent, const Picker& picker,
                 std::function<void(std::vector<Path>)> done);

enum class MessageKind { Info, Warning, Error };
constexpr auto enum_names(MessageKind) {
  return std::array{"info", "warning", "error"};
}

struct MessageBox {
  MessageKind kind = MessageKind::Info;
  std::string title;
  std::string message;
  /// At least one. The first is the default, and dismissing the box chooses the last.
  std::vector<std::string> buttons;
};

/// Calls `done` with the label of the chosen button.
void show_message_box(GtkWindow* parent, const MessageBox& box,
                      std::function<void(std::string)> done);

}  // namespace orvu

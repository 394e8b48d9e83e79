/*
 * Builds GTK file pickers and message boxes from plain descriptions and reports the user's choice
 * through a callback. The response handler owns that callback, calls it with the result and then
 * lets the dialog go. Starting places, filters and chosen names are translated between the
 * descriptions and GTK's form on the way.
 */
#include "shell/dialogs.h"

#include <algorithm>
#include <string>

#include "shell/gobject.h"

namespace orvu {
namespace {

// GTK 3 matches patterns by letter case, so "pdf" becomes "*.[pP][dD][fF]".
std::string pattern_for(const std::string& extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    if (g_ascii_isalpha(c)) {
      pattern += {'[', g_ascii_tolower(c), g_ascii_toupper(c), ']'};
    } else {
      // Characters other than ASCII letters are matched as they are: "mp3" becomes "*.[mM][pP]3".
      pattern += c;
    }
  }
  return pattern;
}

void add_filter(GtkFileChooser* chooser, const FileFilter& wanted) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, wanted.name.c_str());
  for (const std::string& extension : wanted.extensions) {
    gtk_file_filter_add_pattern(filter, pattern_for(extension).c_str());
  }
  // The chooser takes over the new filter's floating reference, so nothing is released here.
  gtk_file_chooser_add_filter(chooser, filter);
}

// When saving, "/home/a/plan.pdf" opens "/home/a" with the name "plan.pdf" filled in, a bare
// "plan.pdf" sets only the name, and an existing folder is opened without a name. When opening, a
// file's path selects just its folder.
void start_at(GtkFileChooser* chooser, const Path& path) {
  const bool saving = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
  const bool is_folder = path.is_absolute() && g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
  if (path.is_absolute()) {
    gtk_file_chooser_set_current_folder(chooser, (is_folder ? path : path.parent_path()).c_str());
  }
  if (saving && !is_folder) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
}

/// A path typed in the picker's location field comes back as typed: "//home/a" is "/home/a".
std::string without_repeated_slashes(std::string path) {
  // `unique` returns the leftover tail, which must still be erased.
  const auto repeated =
      std::ranges::unique(path, [](char a, char b) { return a == '/' && b == '/'; });
  path.erase(repeated.begin(), repeated.end());
  return path;
}

std::vector<Path> chosen_paths(GtkFileChooser* chooser) {
  std::vector<Path> paths;
  // The automatic cleanup frees only the list's cells; take_string frees each name.
  g_autoptr(GSList) names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* name = names; name; name = name->next) {
    paths.push_back(without_repeated_slashes(take_string(static_cast<gchar*>(name->data))));
  }
  return paths;
}

GtkMessageType message_type(MessageKind kind) {
  if (kind == MessageKind::Info) return GTK_MESSAGE_INFO;
  return kind == MessageKind::Warning ? GTK_MESSAGE_WARNING : GTK_MESSAGE_ERROR;
}

}  // namespace

void show_picker(GtkWindow* parent, const Picker& picker,
                 std::function<void(std::vector<Path>)> done) {
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(picker.title.c_str(), parent, picker.action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(chooser, picker.multiple);
  // Covers the name as typed; pick_save_path asks for itself when it has added an extension.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, true);
  for (const FileFilter& filter : picker.filters) add_filter(chooser, filter);
  if (!picker.default_path.empty()) start_at(chooser, picker.default_path);

  on_signal(native, "response", [done = std::move(done)](GtkFileChooser* self, gint response) {
    done(response == GTK_RESPONSE_ACCEPT ? chosen_paths(self) : std::vector<Path>());
    // Gives up the reference from gtk_file_chooser_native_new, which has kept the picker alive
    // since this function returned. The names must be read before this.
    g_object_unref(self);
  });
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), true);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

void show_message_box(GtkWindow* parent, const MessageBox& box,
                      std::function<void(std::string)> done) {
  const auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  // The message is passed through "%s" so that a percent sign in it isn't read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(parent, flags, message_type(box.kind),
                                             GTK_BUTTONS_NONE, "%s", box.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), box.title.c_str());

  // The desktop's convention puts the default button last.
  for (auto index = static_cast<gint>(box.buttons.size()); index-- > 0;) {
    // The index doubles as the response id: three buttons are added as 2, 1, 0 and still lead back
    // to their labels.
    gtk_dialog_add_button(GTK_DIALOG(dialog), box.buttons[index].c_str(), index);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);

  // The labels are copied because the handler runs after this function has returned, when `box`
  // may be gone.
  on_signal(dialog, "response",
            [buttons = box.buttons, done = std::move(done)](GtkWidget* self, gint response) {
              // GTK's own responses, such as closing the box, are negative and choose the last
              // label.
              done(response >= 0 ? buttons[response] : buttons.back());
              gtk_widget_destroy(self);
            });
  gtk_widget_show(dialog);
}

}  // namespace orvu

/*
 * Registers the page's commands for choosing files, reading a chosen file and asking a question.
 * Their handlers reach GTK through ask_main_thread, so the calling thread sleeps until the user
 * has answered. Opening files also notes the chosen paths in the calling window, and the read
 * command serves only paths noted there. Saving can go back and forth between the picker and a
 * message box until a name is settled or the picker is cancelled.
 */
#include "base/text.h"
#include "platform/files.h"
#include "shell/dialogs.h"
#include "shell/main_thread.h"
#include "shell/shell_commands.h"

namespace orvu {
namespace {

using Text = std::optional<std::string>;
using Flag = std::optional<bool>;
using Filters = std::optional<std::vector<FileFilter>>;

Picker describe_picker(GtkFileChooserAction action, const Text& title, const Text& default_path,
                       const Filters& filters) {
  // An option that the page left out becomes an empty value, which show_picker takes as no
  // starting place and no filters. `multiple` stays false unless the caller sets it afterwards.
  return {.action = action,
          .title = title.value_or(g_get_application_name()),
          .default_path = default_path.value_or(""),
          .filters = filters.value_or(std::vector<FileFilter>())};
}

std::vector<Path> pick(Windows& windows, const Call& call, const Picker& picker) {
  // The lambda can capture by reference because this thread waits for the answer. The window is
  // looked up inside it, hence on the main thread.
  return ask_main_thread<std::vector<Path>>(
      [&](const auto& reply) { show_picker(windows.get(call.window).native(), picker, reply); });
}

std::string ask(Windows& windows, const Call& call, const MessageBox& box) {
  return ask_main_thread<std::string>(
      [&](const auto& reply) { show_message_box(windows.get(call.window).native(), box, reply); });
}

/// GTK's save picker doesn't give a name the extension of its only filter.
Path with_filter_extension(Path path, const std::vector<FileFilter>& filters) {
  // With several filters, or none, it isn't known which extension was meant, so the name stays as
  // typed.
  if (filters.size() != 1 || filters.front().extensions.empty()) return path;
  // Letter case is ignored. With the extensions "jpg" and "jpeg", "Photo.JPEG" is kept, "photo"
  // becomes "photo.jpg" and "photo.png" becomes "photo.png.jpg".
  const std::string name = ascii_lower(path.filename().native());
  for (const std::string& extension : filters.front().extensions) {
    if (name.ends_with("." + ascii_lower(extension))) return path;
  }
  return path += "." + filters.front().extensions.front();
}

std::optional<Path> pick_save_path(Windows& windows, const Call& call, Picker picker) {
  for (;;) {
    const auto typed = pick(windows, call, picker);
    // An empty list means that the picker was cancelled, which is the only way out without a path.
    if (typed.empty()) return std::nullopt;
    const Path path = with_filter_extension(typed.front(), picker.filters);
    // The picker has asked about replacing the name as it was typed, but not the completed one.
    if (path == typed.front() || !entry_exists(path)) return path;
    const auto question = fmt::format("{} already exists. Replace it?", path.filename());
    const MessageBox box{
        MessageKind::Warning, "Replace the file?", question, {"Replace", "Cancel"}};
    // Dismissing the box gives its last label, "Cancel", so an existing file is returned here only
    // after an explicit "Replace".
    if (ask(windows, call, box) == "Replace") return path;
    // The next round starts from the completed name: "plan" typed under a "pdf" filter comes back
    // as "plan.pdf". If the user accepts that, the picker itself asks about replacing it, and the
    // loop ends without a second question.
    picker.default_path = path;
  }
}

}  // namespace

void add_dialog_commands(Commands& commands, Windows& windows) {
  commands.async("plugin:dialog|open", {"title", "defaultPath", "filters", "directory", "multiple"},
                 [&](const Call& call, Text title, Text start, Filters filters, Flag directory,
                     Flag multiple) {
                   const auto action = directory.value_or(false)
                                           ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                           : GTK_FILE_CHOOSER_ACTION_OPEN;
                   Picker picker = describe_picker(action, title, start, filters);
                   picker.multiple = multiple.value_or(false);
                   auto paths = pick(windows, call, picker);
                   // Waits until the paths are noted, so that a read sent right after this answer
                   // finds them. The `true` only signals completion.
                   ask_main_thread<bool>([&](const auto& reply) {
                     windows.get(call.window).remember_picked(paths);
                     reply(true);
                   });
                   return paths;
                 });

  // A page reads a file outside the project only when the user has just chosen it.
  commands.async("plugin:dialog|read", {"path"}, [&](const Call& call, std::string path) {
    // Only the lookup runs on the main thread; the file itself is read on the command's own
    // thread.
    const bool picked = ask_main_thread<bool>(
        [&](const auto& reply) { reply(windows.get(call.window).was_picked(path)); });
    if (!picked) throw Error("{} was not chosen in this window.", path);
    return Bytes{read_file(path)};
  });

  commands.async("plugin:dialog|save", {"title", "defaultPath", "filters"},
                 [&](const Call& call, Text title, Text start, Filters filters) {
                   return pick_save_path(
                       windows, call,
                       describe_picker(GTK_FILE_CHOOSER_ACTION_SAVE, title, start, filters));
                 });

  commands.async("plugin:dialog|message", {"message", "buttons", "title", "kind"},
                 [&](const Call& call, std::string message, std::vector<std::string> buttons,
                     Text title, std::optional<MessageKind> kind) {
                   // show_message_box falls back on the last label when the box is dismissed, so
                   // the list must not be empty.
                   if (buttons.empty() || buttons.size() > 3)
                     throw Error("A message has one to three buttons.");
                   const MessageBox box{kind.value_or(MessageKind::Info),
                                        title.value_or(g_get_application_name()), message, buttons};
                   return ask(windows, call, box);
                 });
}

}  // namespace orvu

#include "platform/change_notifier.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/folders.h"
#include "platform/linux/system_call.h"

namespace orvu {
namespace {

// Nothing about opening or reading, or whoever looks at a change would cause the next notice.
constexpr uint32_t changes = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB |
                             IN_MOVE | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t watch_options = changes | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// New permissions may open a folder that could not be watched before.
constexpr uint32_t arrivals = IN_CREATE | IN_MOVED_TO | IN_ATTRIB;

bool is_gone_or_closed(int code) {
  return code == ENOENT || code == ENOTDIR || code == EACCES;
}

}  // namespace

ChangeNotifier::ChangeNotifier(Path root, FolderFilter wanted)
    : root_(std::move(root)),
      wanted_(std::move(wanted)),
      queue_(checked(inotify_init1(IN_CLOEXEC | IN_NONBLOCK), root_)),
      wake_(checked(eventfd(0, EFD_CLOEXEC), root_)) {
  watch_tree(root_);
}

std::optional<ChangeNotices> ChangeNotifier::wait(
    std::stop_token stop, std::optional<std::chrono::milliseconds> patience) {
  const std::stop_callback wake(stop, [this] { eventfd_write(wake_.get(), 1); });
  pollfd sources[] = {{queue_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
  const int timeout = patience ? static_cast<int>(patience->count()) : -1;
  const int ready = uninterrupted([&] { return poll(sources, std::size(sources), timeout); });
  if (ready == 0 || stop.stop_requested()) return std::nullopt;
  return read_notices();
}

ChangeNotices ChangeNotifier::read_notices() {
  alignas(inotify_event) char buffer[64 * 1024];
  const ssize_t size = uninterrupted([&] { return read(queue_.get(), buffer, sizeof buffer); });
  ChangeNotices notices{.incomplete = size < 0};
  for (ssize_t offset = 0; offset < size;) {
    const auto& event = *reinterpret_cast<const inotify_event*>(buffer + offset);
    if (!attempt([&] { take(event, notices); })) notices.incomplete = true;
    offset += sizeof event + event.len;
  }
  return notices;
}

void ChangeNotifier::take(const inotify_event& event, ChangeNotices& notices) {
  if (event.mask & IN_Q_OVERFLOW) {
    // Folders may have come, gone and moved unheard.
    notices.incomplete = true;
    forget_tree(root_);
    watch_tree(root_);
    return;
  }
  take_linked(event, notices);
  const auto watched = folders_.find(event.wd);
  if (watched == folders_.end()) return;
  if (event.mask & IN_IGNORED) {
    folders_.erase(watched);
    return;
  }

  const bool about_entry = event.len > 0;
  const Path path = about_entry ? watched->second / event.name : watched->second;
  notices.paths.push_back(path);
  if (!about_entry || !(event.mask & IN_ISDIR)) return;
  // A folder that moves is watched afresh under its new name. Its notice covers the gap.
  if (event.mask & IN_MOVED_FROM) forget_tree(path);
  if ((event.mask & arrivals) && wanted_(path)) watch_tree(path);
}

bool ChangeNotifier::watch_linked_file(const Path& file, const Path& link) {
  const int watch = inotify_add_watch(queue_.get(), c_path(file.parent_path()), watch_options);
  if (watch < 0) return false;
  linked_files_[watch].emplace_back(file.filename().native(), link);
  return true;
}

void ChangeNotifier::take_linked(const inotify_event& event, ChangeNotices& notices) {
  const auto watched = linked_files_.find(event.wd);
  if (watched == linked_files_.end()) return;
  if (event.mask & IN_IGNORED) {
    linked_files_.erase(watched);
    return;
  }
  for (const auto& [name, link] : watched->second) {
    // The folder itself moving or going takes the file with it.
    if (event.len == 0 || name == event.name) notices.paths.push_back(link);
  }
}

void ChangeNotifier::watch_tree(const Path& folder) {
  const int watch = inotify_add_watch(queue_.get(), c_path(folder), watch_options);
  if (watch < 0) {
    const int code = errno;
    if (folder != root_ && is_gone_or_closed(code)) return;
    throw FileError(folder, code);
  }
  folders_[watch] = folder;
  // Listed only now that it is watched, so that no new folder slips through in between.
  for (const auto& [name, kind] : try_list_folder(folder)) {
    if (kind == FileKind::Folder && wanted_(folder / name)) watch_tree(folder / name);
  }
}

void ChangeNotifier::forget_tree(const Path& folder) {
  std::erase_if(folders_, [&](const auto& watched) {
    const bool inside = is_inside(watched.second, folder);
    if (inside) inotify_rm_watch(queue_.get(), watched.first);
    return inside;
  });
}

}  // namespace orvu

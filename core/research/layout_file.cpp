/*
 * Loads and saves the layout of a research space. A missing file is read as empty text, which the
 * parser turns into the default layout. Saving holds the space's lock from reading the old text
 * until the new one is written.
 */
#include "research/layout_file.h"

#include "platform/files.h"
#include "research/layout_text.h"

namespace orvu {
namespace {

std::string read_layout_bytes(const Path& path) {
  return entry_exists(path) ? read_file(path) : "";
}

Path free_backup_path(const ResearchSpace& space) {
  for (uint64_t stamp = unix_milliseconds();; ++stamp) {
    Path path = space.research_dir() / fmt::format("layout.unreadable-{}.json", stamp);
    if (!entry_exists(path)) return path;
  }
}

}  // namespace

Layout read_layout(const ResearchSpace& space) {
  return parse_layout_text(read_layout_bytes(space.research_path(layout_file_name)));
}

void write_layout(const ResearchSpace& space, const Layout& layout, const WriteNotice& notice) {
  const auto lock = space.lock();
  const Path path = space.research_path(layout_file_name);
  const std::string old_text = read_layout_bytes(path);
  if (!attempt([&] { parse_layout_text(old_text); })) {
    // Comes before the replacement, after which the old text would be on disk nowhere.
    write_file_with_saving_temp(free_backup_path(space), old_text, {});
  }
  write_file_with_saving_temp(path, format_layout_text(layout), notice);
}

}  // namespace orvu

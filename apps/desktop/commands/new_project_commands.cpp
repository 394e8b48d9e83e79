/*
 * Creates a project folder filled with starter files sent by the caller. The "unique" flag, false
 * when left out, decides two things at once: whether a taken name gets a number instead of an
 * error, and whether the files' bytes are used in place of their text.
 */
#include "commands/new_project_commands.h"

#include "project/new_project.h"

namespace orvu {
namespace {

struct StarterFile {
  std::string path;
  std::string contents;
  std::optional<std::vector<uint8_t>> bytes;

  // Only the path is required. A file without contents gets an empty text, and one without bytes
  // has none.
  static constexpr auto record() {
    return Record{"StarterFile", Field{"path", &StarterFile::path},
                  Field{"contents", &StarterFile::contents}.defaulted(),
                  Field{"bytes", &StarterFile::bytes}};
  }
};

std::vector<StarterItem> starter_items(const std::vector<StarterFile>& files, bool takes_bytes) {
  std::vector<StarterItem> items;
  for (const auto& [path, contents, bytes] : files) {
    // An empty list of bytes still counts as binary and gives an empty file. For [0, 255] the
    // result is a string of two characters.
    const bool is_binary = takes_bytes && bytes;
    items.push_back({path, is_binary ? std::string(bytes->begin(), bytes->end()) : contents});
  }
  return items;
}

}  // namespace

void add_new_project_commands(Commands& commands) {
  commands.async("create_project", {"parent", "name", "files", "unique"},
                 [](Path parent, std::string name, std::vector<StarterFile> files,
                    std::optional<bool> unique) {
                   const bool is_unique = unique.value_or(false);
                   const auto items = starter_items(files, is_unique);
                   return is_unique ? create_uniquely_named_project(parent, name, items)
                                    : create_project_with_files(parent, name, items);
                 });
}

}  // namespace orvu

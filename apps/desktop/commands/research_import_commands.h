#pragma once

#include "base/record.h"
#include "commands/commands.h"
#include "research/space.h"
#include "watch/project_watch.h"

namespace orvu {

/// A file that can be added, as the interface shows it before asking about large ones.
struct ReadableFile {
  std::string path;
  std::string name;
  uint64_t size = 0;

  static constexpr auto record() {
    return Record{"FileInfo", Field{"path", &ReadableFile::path},
                  Field{"name", &ReadableFile::name}, Field{"size", &ReadableFile::size}};
  }
};

/// The paths that lead to regular files which can be read, in order.
std::vector<ReadableFile> keep_readable_files(const std::vector<std::string>& paths);

/// Files onto the board: one card for each, with the file as its attachment.
void add_research_import_commands(Commands& commands, ResearchSpaces& spaces, ProjectWatch& watch);

}  // namespace orvu

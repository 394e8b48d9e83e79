#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compile/build_paths.h"
#include "compile/records.h"

namespace orvu {

/// Makes the project's build folder, safe to write in. A cloned project may bring links along:
/// those inside the folder are removed, and one in its place is refused with an `Error`.
Path prepare_build_folder(const Path& project);

/// Fills the shadow folder afresh and readies the build folder. Answers the main file's bytes.
std::string stage_sources(const BuildPaths& paths, const std::vector<Overlay>& overlays);

/// The folders that the `\include` commands of `text` need for their .aux files.
std::vector<Path> include_targets(std::string_view text);

/// Copies the job's output with `suffix` to its preview name, which it answers. A reader sees the
/// whole of the previous preview or the whole of this one.
std::string publish_output(const BuildPaths& paths, std::string_view suffix);

/// What one TeX run leaves for the next, by paths relative to the build folder, parents first.
struct JobFiles {
  std::vector<Path> folders;
  std::vector<Path> files;
};
JobFiles collect_job_files(const BuildPaths& paths);

/// Where the intermediate files of the last build whose runs all completed are kept.
Path trusted_intermediates_folder(const BuildPaths& paths);

/// Removes the build and shadow folders, and answers the size of the files they held.
uint64_t remove_build_folders(const Path& project);

}  // namespace orvu

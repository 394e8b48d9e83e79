#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "templates/template_store.h"

// The file work that the template operations share. Failures are `TemplateError`s.

namespace orvu {

struct FolderFile {
  /// Relative to the root of the walk.
  Path path;
  uint64_t size = 0;
};

/// Tells by a folder's name whether a walk passes over it.
using FolderSkip = std::function<bool(std::string_view name)>;

/// Version control, Orvu's own data, archive litter and minted's caches.
bool skip_project_folder(std::string_view name);
/// Hidden folders and archive litter.
bool skip_kit_folder(std::string_view name);
bool skip_no_folder(std::string_view name);

inline constexpr size_t max_walked_files = 10'000;
inline constexpr int max_walked_depth = 8;

/// The regular files below `root`, depth first and by the bytes of their names, at most eight
/// folders deep. Links, pipes and devices are passed over. Throws `Io` for a folder that can't be
/// listed, and a `Message` for more than 10000 files.
std::vector<FolderFile> collect_folder_files(const Path& root, const FolderSkip& skip);

/// Reads at most 5 MiB, as UTF-8 with U+FFFD for bad bytes. Throws `Io`, or a `Message`.
std::string read_text_limited(const Path& path);

/// The last component as text; "" when there is none.
std::string file_name_text(const Path& path);
/// The file name without its last extension; the whole name when only a leading dot has one.
std::string file_stem_text(const Path& path);

/// The stems of the ".tex" files directly in a walked root, for `is_build_artifact`.
std::vector<std::string> top_level_tex_stems(const std::vector<FolderFile>& files);

/// Whether a build made the file: TeX's outputs anywhere, and a PDF at the top beside its source.
bool is_build_artifact(const Path& relative, const std::vector<std::string>& tex_stems);

/// Copies `source` to `target`, its parents made and any file there replaced. The copy is the
/// owner's to change, whatever the source's mode. Throws `Io` of the parent folder or the source.
void copy_file_into(const Path& source, const Path& target);

/// Puts a new template together in a hidden folder of `store` and moves it into place whole.
/// `fill` writes into the "files" folder; `info` gets its id, files and time here. A failure
/// leaves no template behind.
TemplateInfo stage_template(const Path& store, TemplateInfo info,
                            const std::function<void(const Path& files)>& fill);

}  // namespace orvu

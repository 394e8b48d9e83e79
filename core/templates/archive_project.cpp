#include "templates/archive_project.h"

#include <unistd.h>

#include <chrono>
#include <set>
#include <unordered_map>

#include "platform/folders.h"
#include "project/new_project.h"
#include "templates/template_error.h"
#include "templates/template_files.h"

namespace orvu {
namespace {

constexpr size_t max_created_folders = 20'000;
/// Skipped tar data is still decompressed to reach the next entry.
constexpr uint64_t max_skipped_bytes = max_unpacked_bytes;

/// Litter of other systems, and folders that would pass for a repository or Orvu's own data.
bool is_skipped_entry(const Path& relative) {
  if (*relative.begin() == "__MACOSX" || relative.filename() == ".DS_Store") return true;
  return std::ranges::any_of(relative,
                             [](const Path& part) { return part == ".git" || part == ".orvu"; });
}

/// latexmk runs these as Perl on the first build; as text the user can read and rename them.
Path defused(const Path& relative) {
  const auto name = relative.filename();
  if (name != "latexmkrc" && name != ".latexmkrc") return relative;
  return relative.parent_path() / (name.native() + ".txt");
}

/// Where each entry of an archive would land, so that no entry replaces another or stands where
/// another needs a folder.
class LandingPaths {
 public:
  /// Throws `SharedPath` with the stored names of `name` and the entry it collides with.
  void add(const std::string& name, const Path& landing, bool is_folder) {
    Path folder;
    for (auto part = landing.begin(); part != landing.end(); ++part) {
      folder /= *part;
      const bool last = std::next(part) == landing.end();
      const auto [known, added] =
          paths_.try_emplace(folder.native(), Landing{name, !last || is_folder});
      if (added) continue;
      // Folders may be named again, by their own entry or by the entries inside them.
      if (known->second.is_folder && (!last || is_folder)) continue;
      throw ArchiveError(ArchiveFault::SharedPath, known->second.name, name);
    }
  }

 private:
  struct Landing {
    std::string name;
    bool is_folder;
  };
  std::unordered_map<std::string, Landing> paths_;
};

class Unpacking {
 public:
  explicit Unpacking(const Path& temporary) : temporary_(temporary) {}

  void make_folder(const Path& relative) {
    count_folders(relative);
    create_folders(temporary_ / relative);
  }

  void write_file(const Path& relative, PackedData& data) {
    if (++files_ > max_unpacked_files) throw ArchiveError(ArchiveFault::TooManyFiles);
    const Path target = temporary_ / defused(relative);
    if (relative.has_parent_path()) make_folder(relative.parent_path());
    bytes_ += data.write_to(target, max_unpacked_bytes - bytes_);
  }

  void skip(PackedData& data) { skipped_ += data.discard(max_skipped_bytes - skipped_); }

  bool wrote_nothing() const { return files_ == 0; }

 private:
  void count_folders(const Path& relative) {
    Path folder;
    for (const Path& part : relative) {
      folder /= part;
      if (folders_.insert(folder.native()).second && folders_.size() > max_created_folders) {
        throw ArchiveError(ArchiveFault::TooManyFiles);
      }
    }
  }

  Path temporary_;
  size_t files_ = 0;
  uint64_t bytes_ = 0;
  uint64_t skipped_ = 0;
  std::set<std::string> folders_;
};

/// Reads every entry's name before anything is written, so that an archive whose entries collide is
/// refused whole. A tar stream is read through once more for it.
void refuse_shared_paths(const Path& archive, ArchiveKind kind) {
  ArchiveReader reader(archive, kind);
  LandingPaths paths;
  uint64_t files = 0;
  // A stream is read as far as the unpacking would read it, so a bomb ends here as it would there.
  uint64_t file_bytes = 0;
  uint64_t skipped_bytes = 0;
  while (const auto entry = reader.next()) {
    const auto relative = safe_entry_path(entry->name);
    const bool is_file = relative && !is_skipped_entry(*relative) && entry->kind == FileKind::File;
    if (is_file) {
      if (++files > max_unpacked_files) throw ArchiveError(ArchiveFault::TooManyFiles);
      paths.add(entry->name, defused(*relative), false);
    } else if (relative && !is_skipped_entry(*relative) && entry->kind == FileKind::Folder) {
      paths.add(entry->name, *relative, true);
    }
    if (kind == ArchiveKind::Zip) continue;
    if (is_file) {
      file_bytes += reader.discard(max_unpacked_bytes - file_bytes);
    } else {
      skipped_bytes += reader.discard(max_skipped_bytes - skipped_bytes);
    }
  }
}

void unpack_entries(const Path& archive, ArchiveKind kind, Unpacking& unpacking) {
  refuse_shared_paths(archive, kind);
  ArchiveReader reader(archive, kind);
  const bool is_stream = kind != ArchiveKind::Zip;
  while (const auto entry = reader.next()) {
    const auto relative = safe_entry_path(entry->name);
    if (!relative || is_skipped_entry(*relative)) {
      if (is_stream) unpacking.skip(reader);
      continue;
    }
    switch (entry->kind) {
      case FileKind::Link: throw ArchiveError(ArchiveFault::LinkEntry, entry->name);
      case FileKind::Folder: unpacking.make_folder(*relative); break;
      case FileKind::File: unpacking.write_file(*relative, reader); break;
      case FileKind::Other: unpacking.skip(reader); break;
    }
  }
}

void unpack_single_file(const Path& archive, Unpacking& unpacking) {
  if (read_gzip_start(archive, 5).starts_with("%PDF"))
    throw ArchiveError(ArchiveFault::CompiledPdf);
  GzipReader data(archive);
  unpacking.write_file("main.tex", data);
}

Path temporary_folder(const Path& project) {
  using namespace std::chrono;
  const auto since_epoch = system_clock::now().time_since_epoch();
  const auto nanos =
      since_epoch.count() < 0 ? 0 : duration_cast<nanoseconds>(since_epoch).count() % 1'000'000'000;
  return project / fmt::format(".orvu-extract-{}-{}", getpid(), nanos);
}

/// The top folder of the unpacked files when they all lie in one.
Path source_of(const Path& temporary) {
  const auto entries = naming_file(temporary, [&] { return list_folder(temporary); });
  if (entries.size() == 1 && entries.front().kind == FileKind::Folder) {
    return temporary / entries.front().name;
  }
  return temporary;
}

}  // namespace

void extract_archive_project(const Path& project, const Path& archive, ArchiveKind kind) {
  const Path temporary = temporary_folder(project);
  create_folder(temporary);
  Unpacking unpacking(temporary);
  try {
    if (kind == ArchiveKind::Gzip) {
      unpack_single_file(archive, unpacking);
    } else {
      unpack_entries(archive, kind, unpacking);
    }
  } catch (const FileError& error) {
    // The hidden folder is Orvu's own; the writer knows the file by its place in the project.
    if (!is_inside(error.path(), temporary)) throw;
    throw FileError(project / error.path().lexically_relative(temporary), error.reason(),
                    error.code());
  }
  if (unpacking.wrote_nothing()) throw ArchiveError(ArchiveFault::EmptyArchive);

  const Path source = source_of(temporary);
  const auto entries = naming_file(source, [&] { return list_folder(source); });
  for (const FolderEntry& entry : entries) {
    naming_file(project / entry.name,
                [&] { rename_without_replacing(source / entry.name, project / entry.name); });
  }
  naming_file(temporary, [&] { remove_dir_all_retrying(temporary); });
}

Path create_project_from_archive(const Path& archive, const Path& parent, std::string_view name) {
  const std::string shown =
      archive.has_filename() ? file_name_text(archive) : fmt::format("{}", archive);
  try {
    const ArchiveKind kind = sniff_archive_kind(archive);
    const Path project = create_project_with_files(parent, name, {});
    try {
      extract_archive_project(project, archive, kind);
      return canonical_path(project);
    } catch (...) {
      attempt([&] { remove_dir_all_retrying(project); });
      throw;
    }
  } catch (const ArchiveError& error) {
    throw Error(error.message_for(shown));
  } catch (const CreateProjectError&) {
    throw;
  } catch (const FileError& error) {
    throw TemplateError::io(error);
  }
}

}  // namespace orvu

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/archive_error.h"
#include "io/gzip_reader.h"
#include "platform/utf8_locale.h"

struct archive;

namespace orvu {

/// `Gzip` is one compressed file that is no tar archive; `GzipReader` reads it.
enum class ArchiveKind { Zip, Tar, TarGz, Gzip };

/// Judges by the file's first bytes, never by its name. Throws `FileError`, or `ArchiveError`:
/// `NotAnArchive` or `Damaged`.
ArchiveKind sniff_archive_kind(const Path& path);

/// The relative path that the entry `name` stands for; none when it names the top itself.
/// Throws the `ArchiveError` `UnsafePath` for a name that could lead out of a folder on any system.
std::optional<Path> safe_entry_path(std::string_view name);

struct ArchiveEntry {
  /// As stored, in UTF-8. Not safe to use before it has passed `safe_entry_path`.
  std::string name;
  /// Hard links are `Link`s too; devices and pipes are `Other`.
  FileKind kind;
};

/// Streams the entries of a ZIP or tar archive; as `PackedData` it is the current entry's content.
/// It writes nothing by itself. Make it and use it on one thread.
class ArchiveReader final : public PackedData {
 public:
  /// Throws `FileError`, or `ArchiveError`: `Damaged`, and `NotAnArchive` for the kind `Gzip`.
  ArchiveReader(const Path& path, ArchiveKind kind);

  /// The next entry; none after the last. Throws `ArchiveError`: `Damaged` or `PasswordProtected`.
  std::optional<ArchiveEntry> next();

  std::size_t read(std::span<char> buffer) override;

 private:
  int open_gzip(const Path& path);

  /// libarchive converts names to the locale's character set, and drops those that don't fit it.
  Utf8Locale locale_;
  ArchiveKind kind_;
  bool is_empty_zip_ = false;
  InputFile file_;
  std::optional<GzipReader> gzip_;
  std::vector<char> unzipped_;
  std::unique_ptr<archive, int (*)(archive*)> archive_;
};

}  // namespace orvu

/*
 * Recognises archives by their bytes and streams ZIP and tar entries through libarchive. `next`
 * moves to an entry and `read` then hands out its content, so the two must be called in that
 * order. For a compressed tar, `GzipReader` unpacks into `unzipped_`, from where libarchive takes
 * the bytes. Names are decoded but not checked on the way; `safe_entry_path` is a separate step
 * for the caller.
 */
#include "io/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <new>

#include "base/charset.h"
#include "base/text.h"

namespace orvu {
namespace {

constexpr std::size_t tar_header_size = 512;
constexpr std::size_t piece_size = 64 * 1024;

// The length is tested first because `substr` throws for an offset beyond the end.
bool is_tar_header(std::string_view bytes) {
  constexpr std::size_t magic_offset = 257;
  return bytes.size() > magic_offset && bytes.substr(magic_offset).starts_with("ustar");
}

// ZIP names that aren't UTF-8 are read as CP437, the format's traditional character set: the byte
// 0x81 becomes "ü". In a tar archive such bytes can't be assigned to a character set, so they are
// converted with loss.
std::string decode_name(std::string_view bytes, ArchiveKind kind) {
  if (kind == ArchiveKind::Zip && !is_valid_utf8(bytes))
    return decode_charset(bytes, Charset::Cp437);
  return lossy_utf8(bytes);
}

// A hard link doesn't show in the file type, so it is asked for separately and before files are
// told from folders. In a ZIP the name's last character decides, with a backslash counting as a
// separator as in `safe_entry_path`.
FileKind kind_of(archive_entry* entry, std::string_view name, ArchiveKind archive_kind) {
  const auto type = archive_entry_filetype(entry);
  if (type == AE_IFLNK || archive_entry_hardlink(entry)) return FileKind::Link;
  if (archive_kind == ArchiveKind::Zip) {
    return name.ends_with('/') || name.ends_with('\\') ? FileKind::Folder : FileKind::File;
  }
  return type == AE_IFDIR ? FileKind::Folder : type == AE_IFREG ? FileKind::File : FileKind::Other;
}

}  // namespace

ArchiveKind sniff_archive_kind(const Path& path) {
  const std::string start = InputFile(path).read(tar_header_size);
  // The second signature is the ZIP end record, which comes first only when there are no entries.
  if (start.starts_with("PK\x03\x04") || start.starts_with("PK\x05\x06")) return ArchiveKind::Zip;
  if (start.starts_with("\x1F\x8B")) {
    // Gzip's signature says nothing about the content, so the first 512 unpacked bytes are
    // searched for a tar header.
    const bool holds_tar = is_tar_header(read_gzip_start(path, tar_header_size));
    return holds_tar ? ArchiveKind::TarGz : ArchiveKind::Gzip;
  }
  if (is_tar_header(start)) return ArchiveKind::Tar;
  throw ArchiveError(ArchiveFault::NotAnArchive);
}

// "src\main.tex" gives "src/main.tex", "./a//b" gives "a/b", and "./" gives none. "C:x" is refused
// as having a drive, and so is "a/../b", although it would stay inside.
std::optional<Path> safe_entry_path(std::string_view name) {
  const std::string slashed = replace_all(name, "\\", "/");
  const bool has_drive = name.substr(first_code_points(name, 1).size()).starts_with(':');
  const ArchiveError refusal(ArchiveFault::UnsafePath, std::string(name));
  if (slashed.starts_with('/') || has_drive || name.find('\0') != name.npos) throw refusal;

  Path path;
  for (const auto part : split(slashed, "/")) {
    if (part == "..") throw refusal;
    if (!part.empty() && part != ".") path /= part;
  }
  return path.empty() ? std::nullopt : std::optional(path);
}

ArchiveReader::ArchiveReader(const Path& path, ArchiveKind kind)
    : kind_(kind), file_(path), archive_(archive_read_new(), archive_read_free) {
  if (!archive_) throw std::bad_alloc();
  if (kind == ArchiveKind::Gzip) throw ArchiveError(ArchiveFault::NotAnArchive);
  if (kind == ArchiveKind::Zip) {
    archive_read_support_format_zip_seekable(archive_.get());
    // An archive without entries is too short for the ZIP reader to recognise.
    is_empty_zip_ = InputFile(path).read(4) == "PK\x05\x06";
  } else {
    archive_read_support_format_tar(archive_.get());
  }
  if (is_empty_zip_) return;
  const int status = kind == ArchiveKind::TarGz
                         ? open_gzip(path)
                         : archive_read_open_fd(archive_.get(), file_.handle().get(), piece_size);
  if (status != ARCHIVE_OK) throw ArchiveError(ArchiveFault::Damaged);
}

// libarchive's own gzip filter checks no checksum, and would hand over damaged data as sound.
int ArchiveReader::open_gzip(const Path& path) {
  gzip_.emplace(path);
  unzipped_.resize(piece_size);
  const auto supply = [](archive* handle, void* context, const void** bytes) -> la_ssize_t {
    auto& reader = *static_cast<ArchiveReader*>(context);
    *bytes = reader.unzipped_.data();
    // An exception must not pass through libarchive's C code, so it is turned into an error code
    // and message here.
    try {
      return static_cast<la_ssize_t>(reader.gzip_->read(reader.unzipped_));
    } catch (const std::exception& error) {
      archive_set_error(handle, EIO, "%s", error.what());
      return ARCHIVE_FATAL;
    }
  };
  // libarchive keeps `this` for the callback, so the reader must not change its address while the
  // archive is open.
  return archive_read_open(archive_.get(), this, nullptr, supply, nullptr);
}

std::optional<ArchiveEntry> ArchiveReader::next() {
  archive_entry* entry = nullptr;
  const int status = is_empty_zip_ ? ARCHIVE_EOF : archive_read_next_header(archive_.get(), &entry);
  if (status == ARCHIVE_EOF) {
    // The checksum of the whole lies behind the tar archive's end.
    if (gzip_) gzip_->discard(max_unpacked_bytes);
    return std::nullopt;
  }
  // After a warning the header is still usable; every other status ends in `Damaged`.
  const bool has_header = status == ARCHIVE_OK || status == ARCHIVE_WARN;
  const char* stored_name = has_header ? archive_entry_pathname(entry) : nullptr;
  if (!stored_name) throw ArchiveError(ArchiveFault::Damaged);
  if (archive_entry_is_encrypted(entry)) throw ArchiveError(ArchiveFault::PasswordProtected);
  return ArchiveEntry{decode_name(stored_name, kind_), kind_of(entry, stored_name, kind_)};
}

std::size_t ArchiveReader::read(std::span<char> buffer) {
  // A wrong ZIP checksum is only a warning to libarchive, but negative like its failures.
  const la_ssize_t count = archive_read_data(archive_.get(), buffer.data(), buffer.size());
  // Zero means that the current entry has no more content, not that the archive is at its end.
  if (count >= 0) return static_cast<std::size_t>(count);
  const char* reason = archive_error_string(archive_.get());
  throw CorruptData(std::string(trim(reason ? reason : "corrupt data")));
}

}  // namespace orvu

/*
 * Answers questions about files, and reads, creates and copies them. Questions mostly go through
 * `examine` and `may_access`, which turn failure into an empty answer or false, while reading and
 * writing go through `InputFile` and `OutputFile`, which hold an open handle and throw. The
 * helpers that make a whole new file share `fill_new_file`, so a failure halfway leaves no partial
 * file. They don't flush: a caller that needs the bytes on the disk uses `OutputFile` and calls
 * `flush` itself.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/folders.h"
#include "platform/linux/system_call.h"

namespace orvu {
namespace {

constexpr size_t piece_size = 256 * 1024;

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::File;
  if (S_ISDIR(mode)) return FileKind::Folder;
  return S_ISLNK(mode) ? FileKind::Link : FileKind::Other;
}

FileInfo describe(const struct stat& status) {
  const auto modified = std::chrono::seconds(status.st_mtim.tv_sec) +
                        std::chrono::nanoseconds(status.st_mtim.tv_nsec);
  return {.kind = kind_of(status.st_mode),
          .size = static_cast<uint64_t>(status.st_size),
          .modified = SystemTime(modified),
          .identity = {status.st_dev, status.st_ino}};
}

std::optional<FileInfo> examine(const Path& path, int flags) {
  struct stat status;
  // The system would stop reading the name at a NUL and examine another path. A missing file and
  // one out of reach give the same empty answer.
  if (holds_nul(path) || fstatat(AT_FDCWD, path.c_str(), &status, flags) != 0) return std::nullopt;
  return describe(status);
}

bool has_kind(const std::optional<FileInfo>& info, FileKind kind) {
  return info && info->kind == kind;
}

bool may_access(const Path& path, int right) {
  return !holds_nul(path) && access(path.c_str(), right) == 0;
}

Handle open_file(const Path& path, int flags) {
  const char* name = c_path(path);
  // The mode counts only when the file is created, and the process's umask narrows it.
  return Handle(checked(uninterrupted([&] { return open(name, flags | O_CLOEXEC, 0666); }), path));
}

void fill_new_file(const Path& path, const std::function<void(OutputFile&)>& write) {
  // Opened outside the `try`: when the path already exists this throws, and the `unlink` below
  // must not delete somebody else's file.
  OutputFile file(path);
  try {
    write(file);
  } catch (...) {
    unlink(path.c_str());
    throw;
  }
}

}  // namespace

FileInfo read_file_info(const Path& path) {
  struct stat status;
  // Follows links and throws, where `file_info` follows them and answers with nothing.
  checked(stat(c_path(path), &status), path);
  return describe(status);
}

std::optional<FileInfo> file_info(const Path& path) {
  return examine(path, 0);
}

std::optional<FileInfo> entry_info(const Path& path) {
  return examine(path, AT_SYMLINK_NOFOLLOW);
}

std::optional<SystemTime> creation_time(const Path& path) {
  struct statx status;
  // The call can succeed on a file system that keeps no creation time, so the returned mask has to
  // be checked too.
  if (holds_nul(path) || statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status) != 0 ||
      !(status.stx_mask & STATX_BTIME)) {
    return std::nullopt;
  }
  return SystemTime(std::chrono::seconds(status.stx_btime.tv_sec) +
                    std::chrono::nanoseconds(status.stx_btime.tv_nsec));
}

bool is_file(const Path& path) {
  return has_kind(file_info(path), FileKind::File);
}

bool is_folder(const Path& path) {
  return has_kind(file_info(path), FileKind::Folder);
}

bool is_link(const Path& path) {
  return has_kind(entry_info(path), FileKind::Link);
}

bool entry_exists(const Path& path) {
  return entry_info(path).has_value();
}

bool is_writable(const Path& path) {
  return may_access(path, W_OK);
}

bool is_executable_file(const Path& path) {
  return is_file(path) && may_access(path, X_OK);
}

// Without O_NONBLOCK, opening a pipe waits for a writer.
InputFile::InputFile(const Path& path)
    : path_(path), handle_(open_file(path, O_RDONLY | O_NONBLOCK | O_NOCTTY)) {
  struct stat status;
  checked(fstat(handle_.get(), &status), path);
  if (S_ISDIR(status.st_mode)) throw FileError(path, EISDIR);
  if (!S_ISREG(status.st_mode)) throw FileError(path, "not a regular file");
  size_ = status.st_size;
}

std::string InputFile::read(size_t limit) {
  // The size is only a first guess, since the file may be growing; the spare byte meets its end.
  std::string bytes(std::min<uint64_t>(limit, size_ + 1), '\0');
  size_t filled = 0;
  while (filled < limit) {
    // Grows only when the guess was too small. A file of 10 bytes gets 11: the first read fills
    // 10, the second finds the end in the spare byte, and nothing is resized until the final cut.
    if (filled == bytes.size()) bytes.resize(std::min(limit, filled + piece_size));
    const auto read_more = [&] {
      return ::read(handle_.get(), bytes.data() + filled, bytes.size() - filled);
    };
    const ssize_t count = checked(uninterrupted(read_more), path_);
    if (count == 0) break;
    filled += count;
  }
  bytes.resize(filled);
  return bytes;
}

void InputFile::read_pieces(const std::function<void(std::string_view)>& take) {
  // `read` goes on from where the last one stopped and comes back short only at the end, so 600
  // KiB arrive as 256, 256 and 88, and the empty piece after them ends the loop.
  for (std::string piece; !(piece = read(piece_size)).empty();) take(piece);
}

std::string read_file(const Path& path) {
  return InputFile(path).read(SIZE_MAX);
}

std::optional<std::string> try_read_file(const Path& path) {
  std::optional<std::string> bytes;
  // Assigned only after a complete read, so an empty file gives an empty string and a failure
  // gives nothing.
  attempt([&] { bytes = read_file(path); });
  return bytes;
}

std::string read_text_file(const Path& path) {
  std::string text = read_file(path);
  if (!is_valid_utf8(text)) throw FileError(path, "stream did not contain valid UTF-8");
  return text;
}

OutputFile::OutputFile(const Path& path)
    : path_(path), handle_(open_file(path, O_WRONLY | O_CREAT | O_EXCL)) {}

void OutputFile::write(std::string_view bytes) {
  // Captures `bytes` by reference, so each call sends what the previous ones left over.
  const auto write_more = [&] { return ::write(handle_.get(), bytes.data(), bytes.size()); };
  while (!bytes.empty()) {
    const ssize_t count = checked(uninterrupted(write_more), path_);
    // Asking again would wait for ever.
    if (count == 0) throw FileError(path_, "the file system took none of the bytes");
    bytes.remove_prefix(count);
  }
}

void OutputFile::set_mode(unsigned mode) {
  // FAT and some network file systems have no modes, and say so.
  if (fchmod(handle_.get(), mode) != 0 && errno != EPERM && errno != ENOTSUP) {
    throw FileError(path_, errno);
  }
}

void OutputFile::flush() {
  checked(uninterrupted([&] { return fsync(handle_.get()); }), path_);
}

void OutputFile::start_flush() {
  // Only a hint: `flush` reports what goes wrong.
  sync_file_range(handle_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

void create_file(const Path& path, std::string_view bytes) {
  fill_new_file(path, [&](OutputFile& file) { file.write(bytes); });
}

void copy_to_new_file(const Path& source, const Path& path) {
  // Opened before the new file is made, so an unreadable source leaves nothing behind.
  InputFile input(source);
  fill_new_file(path, [&](OutputFile& file) {
    input.read_pieces([&](std::string_view piece) { file.write(piece); });
  });
}

void write_scratch_file(const Path& path, std::string_view bytes) {
  // `create_file` refuses an existing entry. Removing it first also means that a link at this path
  // is replaced, not written through.
  remove_file(path);
  create_file(path, bytes);
}

void make_executable(const Path& path) {
  checked(chmod(c_path(path), 0755), path);
}

void set_modified_time(const Path& path, SystemTime time) {
  // Rounds down, not towards zero, because the nanoseconds may not be negative: a quarter of a
  // second before 1970 becomes -1 second and 750,000,000 nanoseconds.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
  // The first entry is the access time, which stays as it is.
  const timespec times[] = {{0, UTIME_OMIT},
                            {seconds.time_since_epoch().count(), (time - seconds).count()}};
  checked(utimensat(AT_FDCWD, c_path(path), times, 0), path);
}

}  // namespace orvu

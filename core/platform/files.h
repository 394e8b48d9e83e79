#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/time.h"
#include "platform/handle.h"

// Reading and writing single files. Failures are `FileError`s, also for a path that holds a NUL.

namespace orvu {

enum class FileKind { File, Folder, Link, Other };

struct FileInfo {
  FileKind kind;
  uint64_t size;
  SystemTime modified;
  /// Equal for two names of one file.
  std::pair<uint64_t, uint64_t> identity;

  bool operator==(const FileInfo&) const = default;
};

/// What `path` leads to, following links.
FileInfo read_file_info(const Path& path);
/// Like `read_file_info`, with nothing in place of any failure.
std::optional<FileInfo> file_info(const Path& path);
/// The entry `path` itself, which may be a link; nothing when it can't be examined.
std::optional<FileInfo> entry_info(const Path& path);
/// When what `path` leads to was made. Unlike the time it was changed, no later write moves it.
/// Nothing when it can't be examined or its file system doesn't keep that time.
std::optional<SystemTime> creation_time(const Path& path);

bool is_file(const Path& path);
bool is_folder(const Path& path);
bool is_link(const Path& path);
/// Whether the name is taken, be it by a dangling link.
bool entry_exists(const Path& path);
bool is_writable(const Path& path);
bool is_executable_file(const Path& path);

/// A regular file open for reading. Pipes and devices are refused, since they may never end.
class InputFile {
 public:
  explicit InputFile(const Path& path);

  /// Up to `limit` further bytes; fewer only at the end of the file.
  std::string read(size_t limit);
  /// Hands the rest of the file to `take`, a piece at a time.
  void read_pieces(const std::function<void(std::string_view)>& take);
  uint64_t size() const { return size_; }
  const Handle& handle() const { return handle_; }

 private:
  Path path_;
  Handle handle_;
  uint64_t size_ = 0;
};

std::string read_file(const Path& path);
/// Like `read_file`, with nothing in place of any failure.
std::optional<std::string> try_read_file(const Path& path);
/// Like `read_file`, but also fails when the bytes are not UTF-8.
std::string read_text_file(const Path& path);

/// A newly created file open for writing. Fails with EEXIST when the name is taken, so it never
/// writes through a link.
class OutputFile {
 public:
  explicit OutputFile(const Path& path);

  void write(std::string_view bytes);
  void set_mode(unsigned mode);
  /// Returns once the bytes are on the disk.
  void flush();
  /// Starts taking the bytes to the disk, so that a later `flush` waits less.
  void start_flush();

 private:
  Path path_;
  Handle handle_;
};

/// Creates `path` with `bytes`. Fails with EEXIST when the name is taken; leaves no partial file.
void create_file(const Path& path, std::string_view bytes);
/// Like `create_file`, with the bytes of `source` but not its mode.
void copy_to_new_file(const Path& source, const Path& path);
/// Puts a fresh file in the place of any file or link at `path`. Neither atomic nor flushed: for
/// build and work files. What a user would miss goes through `replace_file`.
void write_scratch_file(const Path& path, std::string_view bytes);

/// Lets everybody run the file.
void make_executable(const Path& path);
void set_modified_time(const Path& path, SystemTime time);

}  // namespace orvu

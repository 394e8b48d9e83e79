#pragma once

#include <zlib.h>

#include <string>

#include "io/packed_data.h"
#include "platform/files.h"

namespace orvu {

/// The content of a gzip file, all its members in a row, each checked against its checksum.
class GzipReader final : public PackedData {
 public:
  /// Throws `FileError`.
  explicit GzipReader(const Path& path);
  GzipReader(const GzipReader&) = delete;
  ~GzipReader();

  /// Fills all of `buffer`, unless the content ends first.
  std::size_t read(std::span<char> buffer) override;

 private:
  bool has_input();
  void inflate_some();

  InputFile file_;
  std::string input_;
  z_stream stream_{};
  bool ended_ = false;
};

/// Up to `count` bytes from the start of a gzip file's content. Throws `FileError`, or the
/// `ArchiveError` `Damaged`.
std::string read_gzip_start(const Path& path, std::size_t count);

}  // namespace orvu

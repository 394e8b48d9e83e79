/*
 * Unpacks a gzip file through zlib: `read` inflates into the caller's buffer until it is full or
 * the last member has ended, refilling the input by up to 64 KiB whenever zlib has used it up.
 */
#include "io/gzip_reader.h"

#include <new>

#include "io/archive_error.h"

namespace orvu {
namespace {

// Adding 16 makes zlib expect a gzip header and checksum instead of its own format.
constexpr int gzip_window_bits = MAX_WBITS + 16;
constexpr std::size_t input_piece_size = 64 * 1024;
constexpr Bytef first_member_byte = 0x1F;

}  // namespace

GzipReader::GzipReader(const Path& path) : file_(path) {
  if (inflateInit2(&stream_, gzip_window_bits) != Z_OK) throw std::bad_alloc();
}

GzipReader::~GzipReader() {
  inflateEnd(&stream_);
}

std::size_t GzipReader::read(std::span<char> buffer) {
  stream_.next_out = reinterpret_cast<Bytef*>(buffer.data());
  stream_.avail_out = static_cast<uInt>(buffer.size());
  while (stream_.avail_out > 0 && !ended_) inflate_some();
  return buffer.size() - stream_.avail_out;
}

bool GzipReader::has_input() {
  // Refills only once everything is used, since `next_in` points into `input_`.
  if (stream_.avail_in == 0) {
    input_ = file_.read(input_piece_size);
    stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
    stream_.avail_in = static_cast<uInt>(input_.size());
  }
  return stream_.avail_in > 0;
}

void GzipReader::inflate_some() {
  if (!has_input()) throw CorruptData("unexpected end of file");
  const int status = inflate(&stream_, Z_NO_FLUSH);
  if (status == Z_STREAM_END) {
    // What follows may be another member, or the padding that some archivers add.
    ended_ = !has_input() || *stream_.next_in != first_member_byte;
    // Leaves `next_in` and `avail_in` alone, so the next member starts where this one ended.
    inflateReset(&stream_);
  } else if (status != Z_OK) {
    throw CorruptData(stream_.msg ? stream_.msg : "corrupt gzip stream");
  }
}

std::string read_gzip_start(const Path& path, std::size_t count) {
  std::string start(count, '\0');
  try {
    // Content shorter than `count` shrinks the string to what was read.
    start.resize(GzipReader(path).read(start));
  } catch (const CorruptData&) {
    throw ArchiveError(ArchiveFault::Damaged);
  }
  return start;
}

}  // namespace orvu

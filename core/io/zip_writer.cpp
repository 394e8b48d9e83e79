/*
 * Writes a ZIP archive front to back without ever seeking. Adding an entry compresses it in
 * memory, sends out its local header and data, and collects its directory entry; finishing sends
 * the collected directory and the end record. A running count of the bytes sent supplies the
 * offsets, so everything has to go out through the one method that counts. Finishing comes once,
 * after the last entry.
 */
#include "io/zip_writer.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>

namespace orvu {
namespace {

constexpr uint32_t local_header_signature = 0x04034b50;
constexpr uint32_t directory_entry_signature = 0x02014b50;
constexpr uint32_t directory_end_signature = 0x06054b50;
constexpr uint16_t format_version = 20;
/// With MS-DOS as the creator, `unzip` garbles names despite their UTF-8 flag.
constexpr uint16_t made_on_unix = 3 << 8;
constexpr uint16_t utf8_name_flag = 1 << 11;
// The year since 1980 sits above bit 9, the month above bit 5 and the day below: 0 << 9 | 1 << 5 |
// 1 is 0x21.
constexpr uint16_t first_of_january_1980 = 0x21;
// The Unix file mode belongs in the upper half of this field.
constexpr uint32_t regular_file_attributes = 0100644u << 16;
constexpr int compression_level = 6;
constexpr size_t max_name_size = 65504;

/// The numbers in little-endian order, each as wide as its type.
std::string pack(std::unsigned_integral auto... numbers) {
  std::string bytes;
  const auto append = [&](auto number) {
    // The signature 0x04034b50 comes out as 50 4b 03 04, the "PK" that opens an archive.
    for (size_t i = 0; i < sizeof number; ++i) bytes += static_cast<char>(number >> (8 * i));
  };
  (append(numbers), ...);
  return bytes;
}

/// The largest value of a field means "see the 64-bit extension".
template <class Field>
Field fitted(uint64_t value) {
  // The largest value itself is refused as well: 65534 entries fit into 16 bits here, 65535 don't.
  if (value >= std::numeric_limits<Field>::max()) {
    throw ZipLimitError("Large file option has not been set");
  }
  return static_cast<Field>(value);
}

const Bytef* zlib_bytes(std::string_view bytes) {
  return reinterpret_cast<const Bytef*>(bytes.data());
}

std::string deflated(std::string_view bytes) {
  z_stream stream{.next_in = zlib_bytes(bytes), .avail_in = fitted<uint32_t>(bytes.size())};
  std::string packed(fitted<uint32_t>(compressBound(bytes.size())), '\0');
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  // The negative window size asks for raw deflate, without zlib's own header and checksum, as ZIP
  // requires.
  deflateInit2(&stream, compression_level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The output has room for the worst case, so one call has to finish the stream; any status but
  // the end is a failure.
  const int status = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("zlib could not compress an entry");
  packed.resize(stream.total_out);
  return packed;
}

}  // namespace

void ZipWriter::add(std::string_view name, std::string_view bytes) {
  if (name.size() > max_name_size) {
    throw ZipLimitError(
        "invalid Zip archive: "
        "ZipLocalBlock + filename + extra fields must be less than 64KiB when combined");
  }
  const std::string data = deflated(bytes);
  const bool is_ascii = std::ranges::all_of(name, [](unsigned char c) { return c < 0x80; });
  const uint16_t flags = is_ascii ? 0 : utf8_name_flag;
  const uint16_t none = 0;
  const auto checksum = static_cast<uint32_t>(crc32_z(0, zlib_bytes(bytes), bytes.size()));
  // The local header and the directory entry share this run of fields, so it is packed once. Both
  // sizes are already known, which is why the data is compressed first.
  const std::string description =
      pack(format_version, flags, uint16_t{Z_DEFLATED}, none, first_of_january_1980, checksum,
           fitted<uint32_t>(data.size()), fitted<uint32_t>(bytes.size()),
           fitted<uint16_t>(name.size()), none);

  directory_ += pack(directory_entry_signature, uint16_t{made_on_unix | format_version});
  directory_ += description;
  // The last number is where the entry's local header begins, so it must be read before that
  // header is emitted.
  directory_ += pack(none, none, none, regular_file_attributes, fitted<uint32_t>(written_));
  directory_ += name;
  ++entries_;
  emit((pack(local_header_signature) + description).append(name));
  emit(data);
}

void ZipWriter::finish() {
  const uint16_t none = 0;
  const auto count = fitted<uint16_t>(entries_);
  // Before this call adds to it, `written_` is the offset at which the directory starts.
  emit(directory_ + pack(directory_end_signature, none, none, count, count,
                         fitted<uint32_t>(directory_.size()), fitted<uint32_t>(written_), none));
}

void ZipWriter::emit(std::string_view bytes) {
  write_(bytes);
  written_ += bytes.size();
}

}  // namespace orvu

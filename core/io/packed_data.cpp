/*
 * Unpacks the rest of a packed stream through one 64 KiB buffer, either into a file or into
 * nothing, and counts the bytes. Both ways share one loop that keeps the limit; they differ in
 * what they do with a piece and in the error that corrupt data becomes.
 */
#include "io/packed_data.h"

#include <algorithm>
#include <array>

#include "io/archive_error.h"
#include "platform/folders.h"

namespace orvu {
namespace {

std::uint64_t drain(PackedData& data, std::uint64_t limit, const auto& take) {
  std::array<char, 64 * 1024> buffer;
  for (std::uint64_t total = 0;;) {
    // Asks for up to one byte more than may still come, so that excess shows itself. With a limit
    // of 10 and 10 bytes read, it asks for 1: getting 0 is a clean end, getting 1 is too large.
    // Adding the 1 after the minimum keeps the largest possible limit from wrapping to 0.
    const auto wanted = std::min<std::uint64_t>(buffer.size() - 1, limit - total) + 1;
    const std::size_t count = data.read(std::span(buffer).first(wanted));
    if (count == 0) return total;
    total += count;
    // Thrown before the piece is taken, so a file never holds more than the limit.
    if (total > limit) throw ArchiveError(ArchiveFault::TooLarge);
    take(std::string_view(buffer.data(), count));
  }
}

}  // namespace

std::uint64_t PackedData::write_to(const Path& target, std::uint64_t limit) {
  remove_file(target);
  OutputFile file(target);
  try {
    return drain(*this, limit, [&](std::string_view bytes) { file.write(bytes); });
  } catch (const CorruptData& error) {
    throw FileError(target, error.what());
  }
}

std::uint64_t PackedData::discard(std::uint64_t limit) {
  try {
    return drain(*this, limit, [](std::string_view) {});
  } catch (const CorruptData&) {
    throw ArchiveError(ArchiveFault::Damaged);
  }
}

}  // namespace orvu

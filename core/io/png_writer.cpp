/*
 * Builds a whole PNG in memory: the signature, then a header chunk, one chunk with all the pixels,
 * and an empty end chunk. The pixels are filtered row by row and compressed in one go before they
 * are wrapped, since a chunk states its length ahead of its data.
 */
#include "io/png_writer.h"

#include <zlib.h>

#include "base/error.h"

namespace orvu {
namespace {

void put_u32(std::string& out, uint32_t value) {
  // PNG numbers are big-endian: 258 becomes the bytes 0, 0, 1, 2.
  for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void put_chunk(std::string& out, std::string_view type, std::string_view data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so the start is noted after the
  // length is written.
  const size_t start = out.size();
  out.append(type);
  out.append(data);
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  put_u32(out, static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

/// Each row starts with its filter type; Sub stores every byte less the one a pixel before.
std::string sub_filtered(uint32_t width, uint32_t height, std::string_view rgba) {
  const size_t stride = size_t{width} * 4;
  std::string rows;
  rows.reserve((stride + 1) * height);
  for (size_t row = 0; row < height; ++row) {
    const std::string_view line = rgba.substr(row * stride, stride);
    // Filter type 1 is Sub. This extra byte is why a row takes `stride + 1` bytes.
    rows.push_back(1);
    for (size_t at = 0; at < stride; ++at) {
      // The first pixel of a row has none before it, so its four bytes are stored as they are.
      // Later bytes are compared within their own channel, four bytes back.
      const auto before = at >= 4 ? static_cast<unsigned char>(line[at - 4]) : 0;
      // The difference wraps modulo 256, and the decoder's addition wraps back: 5 after 250 is
      // stored as 11, and 250 + 11 gives 5 again.
      rows.push_back(static_cast<char>(static_cast<unsigned char>(line[at]) - before));
    }
  }
  return rows;
}

std::string deflated(const std::string& data) {
  // `size` goes in as the room for the worst case and comes back as the length used, to which the
  // string is then cut.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  const int status = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                               reinterpret_cast<const Bytef*>(data.data()),
                               static_cast<uLong>(data.size()), Z_BEST_SPEED);
  if (status != Z_OK) throw Error("Couldn't compress the image: {}", zError(status));
  out.resize(size);
  return out;
}

}  // namespace

std::string encode_png(uint32_t width, uint32_t height, std::string_view rgba) {
  if (width == 0 || height == 0)
    throw Error("An image of {} × {} pixels can't be a PNG.", width, height);
  if (rgba.size() != uint64_t{width} * height * 4) {
    throw Error("The image's pixels don't fill {} × {} pixels.", width, height);
  }
  std::string header;
  put_u32(header, width);
  put_u32(header, height);
  header.append({8, 6, 0, 0, 0});  // 8 bits, red green blue alpha, deflate, no interlacing

  std::string png("\x89PNG\r\n\x1a\n", 8);
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", deflated(sub_filtered(width, height, rgba)));
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace orvu

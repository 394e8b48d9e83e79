/*
 * Writes bytes as hexadecimal, Base64 or percent escapes and reads the last two back. OpenSSL does
 * the Base64 work on buffers that are sized here beforehand. Strict and lenient percent decoding
 * share one pass, which notes a bad escape but still copies it through.
 */
#include "base/encoding.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <cstdint>

#include "base/text.h"

namespace orvu {
namespace {

const unsigned char* as_unsigned(std::string_view bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

unsigned char* writable(std::string& bytes) {
  return reinterpret_cast<unsigned char*>(bytes.data());
}

struct Decoded {
  std::string bytes;
  bool well_formed = true;
};

Decoded decode_escapes(std::string_view text) {
  Decoded decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after the "%", so the end of "a%2" is copied and still counts
    // as well formed, while "%zz" does not.
    if (text[i] == '%' && i + 2 < text.size()) {
      if (const auto byte = parse_number<uint8_t>(text.substr(i + 1, 2), 16)) {
        decoded.bytes += static_cast<char>(*byte);
        i += 2;
        continue;
      }
      decoded.well_formed = false;
    }
    decoded.bytes += text[i];
  }
  return decoded;
}

}  // namespace

std::string hex_encode(std::string_view bytes) {
  std::string text;
  for (const unsigned char byte : bytes) text += fmt::format("{:02x}", byte);
  return text;
}

std::string base64_encode(std::string_view bytes) {
  // EVP_EncodeBlock() also writes a terminating null, hence the extra byte. For "fo" that is 1 * 4
  // + 1 = 5 bytes, and resize() cuts them to the 4 it reports.
  std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
  text.resize(EVP_EncodeBlock(writable(text), as_unsigned(bytes), static_cast<int>(bytes.size())));
  return text;
}

std::optional<std::string> base64_decode(std::string_view text) {
  const size_t padding = text.size() - (text.find_last_not_of('=') + 1);
  if (text.size() % 4 != 0 || padding > 2) return std::nullopt;
  std::string bytes(text.size() / 4 * 3, '\0');
  const int size =
      EVP_DecodeBlock(writable(bytes), as_unsigned(text), static_cast<int>(text.size()));
  // A bad character gives -1, and white space skipped at the ends gives a smaller count; both are
  // refused here. Padding is counted as zero bytes: "Zm8=" yields 3, of which the next step drops
  // 1.
  if (size != static_cast<int>(bytes.size())) return std::nullopt;
  bytes.resize(bytes.size() - padding);
  return bytes;
}

std::string percent_encode(std::string_view bytes, std::string_view kept) {
  std::string text;
  for (const char byte : bytes) {
    if (is_ascii_alphanumeric(byte) || kept.find(byte) != kept.npos) {
      text += byte;
    } else {
      // Without the cast, bytes from 0x80 up would be negative where char is signed.
      text += fmt::format("%{:02X}", static_cast<unsigned char>(byte));
    }
  }
  return text;
}

std::optional<std::string> percent_decode(std::string_view text) {
  Decoded decoded = decode_escapes(text);
  if (!decoded.well_formed) return std::nullopt;
  return std::move(decoded.bytes);
}

std::string percent_decode_leniently(std::string_view text) {
  return decode_escapes(text).bytes;
}

}  // namespace orvu

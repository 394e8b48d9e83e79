#include "lsp/framing.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>

#include "base/text.h"
#include "base/utf8.h"

namespace orvu {
namespace {

/// No message is this long, and waiting for one would swallow all that follow.
constexpr uint64_t impossible_length = PTRDIFF_MAX;

/// A header holds a length and perhaps a type. Output that runs longer without the blank line
/// that ends a header is noise, and keeping it would make every read search it again.
constexpr size_t max_header_size = 1024;

std::optional<uint64_t> content_length(std::string_view header) {
  for (const std::string_view line : split_lines(header)) {
    const auto field = split_once(line, ":");
    if (!field || !equals_ignoring_ascii_case(trim(field->first), "content-length")) continue;
    std::string_view value = trim(field->second);
    consume_prefix(value, "+");
    const auto length = parse_number<uint64_t>(value);
    if (length && *length < impossible_length) return length;
  }
  return std::nullopt;
}

}  // namespace

std::string frame_lsp_message(std::string_view body) {
  return fmt::format("Content-Length: {}\r\n\r\n{}", body.size(), body);
}

std::vector<std::string> take_lsp_messages(std::string& pending) {
  std::vector<std::string> messages;
  std::string_view rest = pending;
  while (const auto halves = split_once(rest, "\r\n\r\n")) {
    const auto length = content_length(halves->first);
    if (length > halves->second.size()) break;
    if (length) messages.push_back(lossy_utf8(halves->second.substr(0, *length)));
    rest = halves->second.substr(length.value_or(0));
  }
  // Without the end of a header, what is left is a header still arriving, or noise once it is
  // longer than any header. Its last bytes may be the start of the next header.
  if (rest.size() > 2 * max_header_size && !contains(rest, "\r\n\r\n")) {
    rest = rest.substr(rest.size() - max_header_size);
  }
  pending.erase(0, pending.size() - rest.size());
  return messages;
}

}  // namespace orvu

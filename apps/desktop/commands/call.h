#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvu {

/// One call from a page.
struct Call {
  std::string command;
  /// The JSON text of the arguments, or raw bytes.
  std::string body;
  bool is_raw = false;
  std::vector<std::pair<std::string, std::string>> headers;
  /// The label of the calling window.
  std::string window;

  /// The raw body. Throws `Error` with `refusal` when the call carries JSON instead.
  std::string_view bytes(const std::string& refusal) const;
  /// The value of a header as it was sent; the case of `name` doesn't matter.
  std::optional<std::string_view> header(std::string_view name) const;
};

/// The percent-decoded text of a header. Throws `Error` when it is absent or malformed.
/// A `malformed` text replaces the account of a bad escape or of bytes that are not UTF-8.
std::string read_request_header(const Call& call, std::string_view name,
                                const std::optional<std::string>& malformed = std::nullopt);
/// Like `read_request_header`, with nothing in place of any failure.
std::optional<std::string> read_optional_header(const Call& call, std::string_view name);

/// What a command returns to answer with raw bytes.
struct Bytes {
  std::string data;
};

struct Answer {
  enum class Kind { Json, Bytes, Failure };

  Kind kind;
  /// The JSON text of the result or the failure, or the raw bytes.
  std::string body;
};

/// The failure that carries the sentence `message`.
Answer failure_answer(std::string_view message);

}  // namespace orvu

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvu {

/// An absolute address as the WHATWG URL Standard parses it. Every part is in its serialised,
/// percent-encoded form.
struct Url {
  std::string scheme;
  std::string username;
  std::string password;
  /// Lower case, an international name in its ASCII form, an IPv6 address in brackets.
  /// Absent in addresses such as "mailto:a@b.org"; empty in "file:///tmp".
  std::optional<std::string> host;
  /// Absent when it is the scheme's default.
  std::optional<std::uint16_t> port;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  /// Parses an absolute address.
  static std::optional<Url> parse(std::string_view text);

  /// Parses `reference` as a link on the page at this address.
  std::optional<Url> resolve(std::string_view reference) const;

  /// Whether the scheme is "http" or "https". Such an address always has a host.
  bool is_web() const { return scheme == "http" || scheme == "https"; }

  /// The whole address in its normal form.
  std::string text() const;
};

}  // namespace orvu

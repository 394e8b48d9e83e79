#include "base/url_host.h"

#include <fmt/format.h>
#include <unicode/bytestream.h>
#include <unicode/idna.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/encoding.h"
#include "base/text.h"

namespace orvu {
namespace {

using namespace std::string_view_literals;

constexpr auto npos = std::string_view::npos;
constexpr auto forbidden_in_hosts = "\0\t\n\r #/:<>?@[\\]^|"sv;

std::optional<std::uint32_t> parse_ipv4_number(std::string_view part) {
  if (part == "0x") return 0;
  if (part.starts_with("0x")) return parse_number<std::uint32_t>(part.substr(2), 16);
  return parse_number<std::uint32_t>(part, part.starts_with('0') ? 8 : 10);
}

/// The last of up to four numbers fills all remaining bytes: "127.1" is 127.0.0.1.
std::optional<std::uint32_t> parse_ipv4(std::span<const std::string_view> parts) {
  if (parts.size() > 4) return std::nullopt;
  std::uint64_t address = 0;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const std::size_t bits = index + 1 < parts.size() ? 8 : 32 - 8 * index;
    const auto number = parse_ipv4_number(parts[index]);
    if (!number || std::uint64_t{*number} >> bits != 0) return std::nullopt;
    address = address << bits | *number;
  }
  return static_cast<std::uint32_t>(address);
}

std::string format_ipv4(std::uint32_t address) {
  return fmt::format("{}.{}.{}.{}", address >> 24, address >> 16 & 0xFF, address >> 8 & 0xFF,
                     address & 0xFF);
}

using Ipv6Groups = std::vector<std::uint16_t>;
constexpr std::size_t ipv6_group_count = 8;

/// The groups on one side of "::". Those that end the address may finish in IPv4 notation.
std::optional<Ipv6Groups> parse_ipv6_groups(std::string_view text, bool ends_address) {
  Ipv6Groups groups;
  if (text.empty()) return groups;
  const auto parts = split(text, ":");
  for (const std::string_view& part : parts) {
    if (const auto group = parse_number<std::uint16_t>(part, 16); group && part.size() <= 4) {
      groups.push_back(*group);
      continue;
    }
    const auto ipv4 = parse_ipv4(split(part, "."));
    const bool is_last = ends_address && &part == &parts.back();
    if (!is_last || !ipv4 || format_ipv4(*ipv4) != part) return std::nullopt;
    groups.push_back(static_cast<std::uint16_t>(*ipv4 >> 16));
    groups.push_back(static_cast<std::uint16_t>(*ipv4));
  }
  return groups;
}

std::optional<Ipv6Groups> parse_ipv6(std::string_view text) {
  const auto gap = text.find("::");
  auto groups = parse_ipv6_groups(text.substr(0, gap), gap == npos);
  if (!groups) return std::nullopt;
  if (gap == npos) return groups->size() == ipv6_group_count ? groups : std::nullopt;

  const auto tail = parse_ipv6_groups(text.substr(gap + 2), true);
  if (!tail || groups->size() + tail->size() >= ipv6_group_count) return std::nullopt;
  groups->resize(ipv6_group_count - tail->size());
  groups->insert(groups->end(), tail->begin(), tail->end());
  return groups;
}

/// The first of the longest runs of two or more zero groups is written as "::".
std::string format_ipv6(const Ipv6Groups& groups) {
  for (std::size_t length = ipv6_group_count; length >= 2; --length) {
    const auto zeros = std::search_n(groups.begin(), groups.end(), length, 0);
    if (zeros == groups.end()) continue;
    return fmt::format("[{:x}::{:x}]", fmt::join(groups.begin(), zeros, ":"),
                       fmt::join(zeros + length, groups.end(), ":"));
  }
  return fmt::format("[{:x}]", fmt::join(groups, ":"));
}

std::optional<std::string> domain_to_ascii(const std::string& domain) {
  // The URL Standard turns off the checks of hyphens and of lengths.
  constexpr std::uint32_t tolerated = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                      UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_HYPHEN_3_4 |
                                      UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN;
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::IDNA> idna(icu::IDNA::createUTS46Instance(
      UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, status));
  if (U_FAILURE(status)) return std::nullopt;

  std::string ascii;
  icu::StringByteSink<std::string> sink(&ascii);
  icu::IDNAInfo info;
  idna->nameToASCII_UTF8(domain, sink, info, status);
  if (U_FAILURE(status) || (info.getErrors() & ~tolerated) != 0) return std::nullopt;
  return ascii;
}

bool is_forbidden_in_domains(char c) {
  return c < ' ' || c > '~' || c == '%' || forbidden_in_hosts.find(c) != npos;
}

bool is_numeric_label(std::string_view label) {
  if (label.starts_with("0x")) return label.find_first_not_of("0123456789abcdef", 2) == npos;
  return !label.empty() && std::ranges::all_of(label, is_ascii_digit);
}

std::optional<std::string> parse_domain_or_ipv4(std::string_view text) {
  auto domain = domain_to_ascii(percent_decode_leniently(text));
  if (!domain || domain->empty() || std::ranges::any_of(*domain, is_forbidden_in_domains)) {
    return std::nullopt;
  }
  auto labels = split(*domain, ".");
  if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
  if (!is_numeric_label(labels.back())) return domain;

  const auto address = parse_ipv4(labels);
  return address ? std::optional(format_ipv4(*address)) : std::nullopt;
}

}  // namespace

std::optional<std::string> parse_url_host(std::string_view text, bool is_network_host) {
  if (text.starts_with('[') && text.ends_with(']')) {
    const auto groups = parse_ipv6(text.substr(1, text.size() - 2));
    return groups ? std::optional(format_ipv6(*groups)) : std::nullopt;
  }
  if (is_network_host) return parse_domain_or_ipv4(text);
  if (text.empty() || text.find_first_of(forbidden_in_hosts) != npos) return std::nullopt;
  return percent_encode(text, R"(!"$%&'()*+,-.;=_`{}~)");
}

}  // namespace orvu

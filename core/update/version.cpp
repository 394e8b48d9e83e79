/*
 * Turns version texts into numbers and pre-release identifiers and puts two of them in order.
 * Parsing cuts the text from its end: the build part goes first, then the pre-release part, and
 * what is left must be three plain numbers. The order of pre-release identifiers relies on checks
 * made while parsing, so a version filled in by hand must keep the same rules.
 */
#include "update/version.h"

#include <algorithm>
#include <charconv>

#include "base/text.h"

namespace orvu {
namespace {

bool is_numeric(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

/// A numeric part without a leading zero, as the scheme requires.
std::optional<unsigned long> read_number(std::string_view text) {
  if (!is_numeric(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for unsigned long sets `error`, so the version is refused instead of
  // wrapping round.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int compare_identifiers(std::string_view a, std::string_view b) {
  const bool a_numeric = is_numeric(a);
  const bool b_numeric = is_numeric(b);
  if (a_numeric && b_numeric) {
    // Parsed numbers have no leading zero, so the longer one is the larger: 11 beats 2 by its
    // length. Equal lengths fall through to the text comparison, which then agrees with the
    // numeric one.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  } else if (a_numeric != b_numeric) {
    return a_numeric ? -1 : 1;
  }
  return a.compare(b);
}

}  // namespace

std::optional<SemanticVersion> parse_version(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  // This has to come before the search for a dash, as build metadata may hold one: "1.0.0+a-b" has
  // no pre-release.
  if (const size_t plus = text.find('+'); plus != std::string_view::npos) {
    for (const std::string_view part : split(text.substr(plus + 1), "."))
      if (!is_identifier(part)) return std::nullopt;
    text = text.substr(0, plus);
  }
  SemanticVersion version;
  if (const size_t dash = text.find('-'); dash != std::string_view::npos) {
    for (const std::string_view part : split(text.substr(dash + 1), ".")) {
      if (!is_identifier(part) || (is_numeric(part) && !read_number(part))) return std::nullopt;
      version.pre_release.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const std::vector<std::string_view> core = split(text, ".");
  if (core.size() != 3) return std::nullopt;
  const auto major = read_number(core[0]);
  const auto minor = read_number(core[1]);
  const auto patch = read_number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

int compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  for (const auto& [x, y] :
       {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  // With one side a release this gives 1 - 0 or 0 - 1, and with two releases 0.
  if (a.pre_release.empty() || b.pre_release.empty())
    return static_cast<int>(a.pre_release.empty()) - static_cast<int>(b.pre_release.empty());
  for (size_t i = 0; i < std::min(a.pre_release.size(), b.pre_release.size()); ++i) {
    if (const int order = compare_identifiers(a.pre_release[i], b.pre_release[i]); order != 0)
      return order < 0 ? -1 : 1;
  }
  // The shared identifiers are all equal, so the longer list wins: alpha.1 over alpha.
  if (a.pre_release.size() == b.pre_release.size()) return 0;
  return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

bool is_newer_version(std::string_view offered, std::string_view current) {
  const auto a = parse_version(offered);
  const auto b = parse_version(current);
  return a && b && compare_versions(*a, *b) > 0;
}

}  // namespace orvu

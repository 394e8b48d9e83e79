#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvu {

/// A semantic version: "1.4.0", "0.10.0-beta.2", "2.0.0+build.7". Build metadata plays no part in
/// the order, and is not kept.
struct SemanticVersion {
  unsigned long major = 0;
  unsigned long minor = 0;
  unsigned long patch = 0;
  /// The identifiers after "-", each numeric or alphanumeric; empty for a release.
  std::vector<std::string> pre_release;
};

/// Nothing unless `text` is a whole semantic version; a leading "v" is allowed.
std::optional<SemanticVersion> parse_version(std::string_view text);

/// Below zero, zero or above zero as `a` comes before, along with or after `b`: a pre-release
/// comes before its release, and "0.10.0" after "0.9.0".
int compare_versions(const SemanticVersion& a, const SemanticVersion& b);

/// Whether `offered` is a version above `current`. A text that is no version is never above.
bool is_newer_version(std::string_view offered, std::string_view current);

}  // namespace orvu

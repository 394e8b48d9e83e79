/*
 * Checks the order of versions through the yes-or-no question alone, with a table of pairs.
 * Numbers that a plain text comparison would misplace, pre-releases, build metadata and malformed
 * texts have their rows.
 */
#include "update/version.h"

#include <gmock/gmock.h>

namespace orvu {
namespace {

TEST(UpdateVersion, OrdersAsTheSchemeSays) {
  const struct {
    const char* offered;
    const char* current;
    bool newer;
  } cases[] = {
      {"0.10.0", "0.9.0", true},
      {"0.9.0", "0.10.0", false},
      {"0.5.1", "0.5.1", false},
      {"1.0.0", "0.99.99", true},
      {"0.5.2", "0.5.1", true},
      {"v0.6.0", "0.5.1", true},
      {"1.0.0", "1.0.0-beta", true},
      {"1.0.0-beta", "1.0.0", false},
      {"1.0.0-beta.11", "1.0.0-beta.2", true},
      {"1.0.0-beta", "1.0.0-alpha.1", true},
      {"1.0.0-alpha.1", "1.0.0-alpha", true},
      {"1.0.0-alpha.beta", "1.0.0-alpha.1", true},
      {"1.0.0+build.9", "1.0.0", false},
      {"0.6", "0.5.1", false},
      {"0.6.0.1", "0.5.1", false},
      {"01.0.0", "0.5.1", false},
      {"", "0.5.1", false},
      {"latest", "0.5.1", false},
      {"1.0.0-", "0.5.1", false},
      {"0.6.0", "not a version", false},
  };
  // Equal versions and unreadable texts answer false as well, so a false row alone doesn't say
  // that `offered` is older.
  for (const auto& [offered, current, newer] : cases)
    EXPECT_EQ(is_newer_version(offered, current), newer) << offered << " over " << current;
}

}  // namespace
}  // namespace orvu

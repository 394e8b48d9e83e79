/*
 * Checks which pairs of key and endpoint yield an updater configuration, and that a build without
 * update settings reports updates as unavailable.
 */
#include "commands/update_commands.h"

#include "base/text.h"
#include "commands/testing/command_test.h"

namespace orvu {
namespace {

using Updates = CommandTest;

TEST(UpdaterConfig, NeedsAKeyAndAnHttpsOrLoopbackAddress) {
  // The surrounding whitespace is deliberate: the expected configuration below holds the key
  // without it.
  const char* key = "  dW50cnVzdGVkIGNvbW1lbnQ=\n";
  const struct {
    const char *key, *endpoint;
    std::optional<bool> insecure;
  } cases[] = {
      {key, " https://updates.example.org/updates/latest.json\t", false},
      {key, "https://", false},
      {key, "http://localhost:8080/updates/latest.json", true},
      {key, "http://127.0.0.1/updates/latest.json", true},
      {key, "http://localhost", std::nullopt},
      {key, "http://localhostile.example/latest.json", std::nullopt},
      {key, "http://updates.example.org/updates/latest.json", std::nullopt},
      {key, "HTTPS://updates.example.org/updates/latest.json", std::nullopt},
      {key, "https:/", std::nullopt},
      {" \u3000\n", "https://updates.example.org/updates/latest.json", std::nullopt},
  };
  for (const auto& [public_key, endpoint, insecure] : cases) {
    SCOPED_TRACE(endpoint);
    const auto config = updater_config(public_key, endpoint);
    // ASSERT ends the test on a mismatch, so the configuration isn't dereferenced below when it is
    // absent.
    ASSERT_EQ(config.has_value(), insecure.has_value());
    if (!config) continue;
    EXPECT_EQ(config->dump(), Json({{"pubkey", "dW50cnVzdGVkIGNvbW1lbnQ="},
                                    {"endpoints", Json::array({std::string(trim(endpoint))})},
                                    {"dangerousInsecureTransportProtocol", *insecure}})
                                  .dump());
  }
}

// Relies on the tests being built with the update settings left empty.
TEST_F(Updates, AreUnavailableWithoutASigningKey) {
  add_update_commands(commands);
  EXPECT_EQ(call("updates_available"), false);
}

}  // namespace
}  // namespace orvu

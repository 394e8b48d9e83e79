#include "commands/update_commands.h"

#include "base/text.h"

namespace orvu {
namespace {

// Build settings, empty unless the build is given an update server and the key that signs its
// updates; without both the program never updates itself.
constexpr std::string_view update_public_key = ORVU_UPDATE_PUBLIC_KEY;
constexpr std::string_view update_endpoint = ORVU_UPDATE_ENDPOINT;

/// Whether `endpoint` is plain http to this machine, the one place where a test server may be.
bool is_loopback_http(std::string_view endpoint) {
  for (const std::string_view host : {"http://localhost", "http://127.0.0.1"}) {
    std::string_view rest = endpoint;
    if (consume_prefix(rest, host) && (rest.starts_with(':') || rest.starts_with('/'))) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<Json> updater_config(std::string_view public_key, std::string_view endpoint) {
  public_key = trim(public_key);
  endpoint = trim(endpoint);
  if (public_key.empty() || endpoint.size() < 8) return std::nullopt;
  const bool insecure = !endpoint.starts_with("https://");
  if (insecure && !is_loopback_http(endpoint)) return std::nullopt;
  Json config = Json::object();
  config["pubkey"] = std::string(public_key);
  config["endpoints"] = Json::array({std::string(endpoint)});
  config["dangerousInsecureTransportProtocol"] = insecure;
  return config;
}

std::optional<Json> built_in_updater_config() {
  return updater_config(update_public_key, update_endpoint);
}

void add_update_commands(Commands& commands) {
  commands.sync("updates_available", {}, [] { return built_in_updater_config().has_value(); });
}

}  // namespace orvu

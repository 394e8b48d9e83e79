#pragma once

#include <optional>
#include <string_view>

#include "base/json.h"
#include "commands/commands.h"

namespace orvu {

/// What the updater would read: {pubkey, endpoints, dangerousInsecureTransportProtocol}. Nothing
/// unless `public_key` has text and `endpoint` is an https address, or plain http to the loopback
/// host followed by a port or a path.
std::optional<Json> updater_config(std::string_view public_key, std::string_view endpoint);

/// `updater_config` of the settings that this build was given.
std::optional<Json> built_in_updater_config();

/// `updates_available`, which tells the interface whether this build can update itself.
void add_update_commands(Commands& commands);

}  // namespace orvu

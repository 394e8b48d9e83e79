/*
 * Declares the local Zotero commands, which take only a port from services.
 */
#pragma once

#include "commands/commands.h"
#include "io/service_addresses.h"

namespace orvu {

void add_local_zotero_commands(Commands& commands, const ServiceAddresses& services);

}  // namespace orvu

/*
 * Declares the registration of the Zotero account commands.
 */
#pragma once

#include "commands/commands.h"
#include "io/service_addresses.h"

namespace orvu {

void add_zotero_account_commands(Commands& commands, const ServiceAddresses& services);

}  // namespace orvu

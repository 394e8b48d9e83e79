// The two address schemes through which a page gets everything: its files, and the core.
#pragma once

#include <webkit2/webkit2.h>

#include "commands/commands.h"
#include "shell/windows.h"

namespace orvu {

/// Serves the embedded interface at orvu://localhost.
void serve_assets(WebKitWebContext* context);

/// Takes calls at ipc://localhost, from our own pages in our own windows only.
void serve_calls(WebKitWebContext* context, Commands& commands, Windows& windows);

}  // namespace orvu

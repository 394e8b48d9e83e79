#pragma once

#include <webkit2/webkit2.h>

#include "commands/commands.h"
#include "shell/windows.h"

namespace orvu {

/// What all pages share: their storage, the spelling checker of text fields, and the two schemes.
Ref<WebKitWebContext> create_web_context(Commands& commands, Windows& windows);

/// Lets WebKitWebDriver drive the views that are made from now on, starting with the main window's.
void allow_automation(WebKitWebContext* context, Windows& windows);

}  // namespace orvu

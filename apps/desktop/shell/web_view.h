#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orvu {

/// Makes a view that shows the interface's start page and can be led nowhere else.
/// `start_script` runs before the page's own scripts.
WebKitWebView* create_web_view(WebKitWebContext* context, const std::string& start_script);

}  // namespace orvu

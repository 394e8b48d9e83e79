#pragma once

#include <string>
#include <string_view>
#include <vector>

// The Language Server Protocol's envelope. What is inside a message is the interface's business.

namespace orvu {

std::string frame_lsp_message(std::string_view body);

/// Cuts every complete message off the front of `pending`, and answers their texts. A header
/// without a usable length is dropped, and so is output that runs on without ending a header.
std::vector<std::string> take_lsp_messages(std::string& pending);

}  // namespace orvu

#pragma once

#include <string>
#include <string_view>

#include "research/card.h"

namespace orvu::zotero {

/// The name of the card's file as Zotero gets it: without its folder and the card's id in front.
std::string attachment_file_name(const Card& card);

std::string attachment_content_type(std::string_view file_name);

}  // namespace orvu::zotero

#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "research/page_sink.h"

namespace orvu {

/// What a web page says about itself, and its readable text. Texts have their white space
/// collapsed.
struct PageMeta {
  /// The page's own address and that of its preview image: absolute, http or https.
  std::optional<std::string> url;
  std::optional<std::string> image;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> site;
  /// The main content, without navigation, advertising and the like.
  std::deque<TextBlock> blocks;
};

/// Reads `html`, which is UTF-8 and came from `page_address`, in linear time. Whatever can't be
/// found is absent; nothing is an error.
PageMeta extract_page_meta(std::string_view html, std::string_view page_address);

/// The host of `address` without one leading "www.".
std::optional<std::string> get_site_from_url(std::string_view address);

}  // namespace orvu

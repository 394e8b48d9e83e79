#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/record.h"
#include "research/space.h"
#include "research/store_writer.h"

namespace orvu {

/// What the board shows of the page behind a link card. The interface merges it into the card.
struct FetchResult {
  /// After redirects.
  std::string url;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> site;
  /// The reference of the stored preview image.
  std::optional<std::string> image;
  /// The file name of the saved page.
  std::optional<std::string> page;
  std::string fetched;
  /// The token under which the earlier version was set aside, when one was asked for.
  std::optional<std::string> replaced;

  static constexpr auto record() {
    using Self = FetchResult;
    return Record{"FetchResult",
                  Field{"url", &Self::url},
                  Field{"title", &Self::title},
                  Field{"description", &Self::description},
                  Field{"site", &Self::site},
                  Field{"image", &Self::image},
                  Field{"page", &Self::page},
                  Field{"fetched", &Self::fetched},
                  Field{"replaced", &Self::replaced}};
  }
};

struct PageRequest {
  /// The card's file name and id.
  std::string name;
  std::string id;
  std::string url;
  /// Whether the card's saved page and preview are set aside first, to be swapped back later.
  bool replace = false;
};

/// Fetches the page and its preview image, and stores the saved page and the preview beside the
/// card. Throws `Error` with a sentence that names the site; nothing is written then, and an
/// earlier version that was set aside is put back.
FetchResult fetch_page(const ResearchSpace& space, const PageRequest& request,
                       const WriteNotice& notice, std::stop_token stop = {});

/// The last non-empty segment of the address's path, decoded; nothing when there is none.
std::optional<std::string> file_name_from_url(std::string_view address);

}  // namespace orvu

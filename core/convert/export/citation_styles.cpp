#include "convert/export/citation_styles.h"

#include <algorithm>
#include <array>
#include <string>

namespace orvu {

std::span<const EmbeddedFile> convert_data();
std::span<const EmbeddedFile> convert_published_styles();

namespace {

/// One file name per style after `AuthorYear`, in the order of `CitationStyle`.
constexpr std::array<std::string_view, 12> style_files{
    "apa.csl",
    "chicago-author-date.csl",
    "harvard-cite-them-right.csl",
    "numeric.csl",
    "ieee.csl",
    "nlm-citation-sequence.csl",
    "nature.csl",
    "american-mathematical-society-numeric.csl",
    "association-for-computing-machinery.csl",
    "chicago-notes-bibliography.csl",
    "american-mathematical-society-label.csl",
    "modern-language-association.csl",
};

}  // namespace

std::optional<EmbeddedFile> citation_style_file(CitationStyle style) {
  if (style == CitationStyle::AuthorYear) return std::nullopt;
  const std::string_view name = style_files.at(static_cast<size_t>(style) - 1);
  // Orvu's own styles lie in its data; the published ones come from the system at build time.
  const std::string own = "styles/" + std::string(name);
  const auto data = convert_data();
  if (const auto found = std::ranges::find(data, own, &EmbeddedFile::name); found != data.end()) {
    return EmbeddedFile{name, found->bytes};
  }
  return EmbeddedFile{name, embedded_file(convert_published_styles(), name)};
}

}  // namespace orvu

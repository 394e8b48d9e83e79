#pragma once

#include <optional>
#include <string_view>

#include "base/embedded.h"
#include "convert/export/export_options.h"

namespace orvu {

/// The CSL file that formats citations in `style`, under the name an export writes it as; none
/// for `AuthorYear`, which is Pandoc's own default.
std::optional<EmbeddedFile> citation_style_file(CitationStyle style);

}  // namespace orvu

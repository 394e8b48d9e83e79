#pragma once

#include <string>
#include <vector>

#include "convert/import/figures.h"

namespace orvu {

/// How much a document holds of what LaTeX gets in another form, or not at all.
struct LostContentCounts {
  size_t formulas = 0;
  size_t html = 0;
  size_t styled = 0;
  size_t citations = 0;
};

/// To be asked before the tree's wrappers are taken off.
LostContentCounts count_lost_content(const Json& document);

/// One sentence for each kind of content that the import lost or changed.
std::vector<std::string> describe_lost_content(const LostContentCounts& counts,
                                               const ImportFigures& figures, ImportSource source,
                                               bool has_bibliography);

}  // namespace orvu

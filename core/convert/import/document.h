#pragma once

#include "convert/import/result.h"
#include "pandoc/run.h"

namespace orvu {

/// Turns the Word or Markdown file `input` into the parts of a LaTeX project. Its bibliography and
/// pictures go into the folder `staging`, which the caller removes after a failure. Throws `Error`.
ImportResult import_document(const PandocRun& run, const Path& input, const Path& staging);

}  // namespace orvu

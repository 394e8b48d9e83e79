#pragma once

#include <optional>
#include <string>

#include "base/time.h"
#include "compile/build.h"

// What earlier builds left behind can be out of date in ways that TeX and latexmk don't notice.
// Small notes in the build folder say what the outputs were made from.

namespace orvu {

/// Removes the formatted bibliography if a .bib file's text changed since it was made, and tells
/// whether it did.
bool drop_outdated_bibliography(const BuildPaths& paths);

/// After a full run, notes the .bib files of a document that had none before.
void note_first_bibliography(const BuildPaths& paths);

/// Notes that the intermediate files now belong to this build's preamble and engine.
void trust_intermediates(const Build& build);

/// Notes that TeX was killed, and may have left an intermediate file half written.
void distrust_intermediates(const BuildPaths& paths);

/// When TeX last wrote the log, to tell after a build whether TeX ran in it.
std::optional<SystemTime> log_written(const BuildPaths& paths);

/// Whether the failure just met may come from the intermediate files and not from the document.
/// TeX stops at the first error, so it would never get far enough to write them anew.
/// `log_before` is `log_written` as the build began.
bool may_have_failed_on_intermediates(const Build& build, std::optional<SystemTime> log_before);

void remove_intermediates(const BuildPaths& paths);

}  // namespace orvu

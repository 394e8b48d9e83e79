#pragma once

#include <string>

#include "compile/build.h"

// What earlier builds left behind can be out of date in ways that TeX and latexmk don't notice.
// Small notes in the build folder say what the outputs were made from.

namespace orvu {

/// Removes the formatted bibliography if a .bib file's text changed since it was made, and tells
/// whether it did.
bool drop_outdated_bibliography(const BuildPaths& paths);

/// After a full run, notes the .bib files of a document that had none before.
void note_first_bibliography(const BuildPaths& paths);

// One rule keeps the intermediate files sound: a run that halted leaves none that the next run
// trusts. TeX that stops at an error, or is killed, leaves the .aux and its kin cut short there,
// and the next run would read citations and references as undefined that are not.

/// After a build whose runs all completed: keeps a copy of the intermediate files and the notes
/// beside them as they are.
void trust_intermediates(const BuildPaths& paths);

/// After a build whose run halted: puts back the copies that the last completed build kept, and
/// removes the intermediate files, and the notes of what the index and nomenclature were made
/// from, that it didn't have.
void restore_trusted_intermediates(const BuildPaths& paths);

/// Whether TeX stopped at an error inside an intermediate file, which an earlier build left and
/// which is then no ground for the next run either.
bool failed_in_intermediate(const BuildPaths& paths);

/// Removes the intermediate files and their trusted copies.
void remove_intermediates(const BuildPaths& paths);

}  // namespace orvu

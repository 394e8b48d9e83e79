#pragma once

#include <stop_token>

#include "base/path.h"

namespace orvu {

/// Writes the program of a release archive to `program`, ready to run, and nothing else of it.
/// Throws `FileError`, or `PandocInstallError`: `Damaged`, `NoProgram` or `Cancelled`.
void unpack_pandoc(const Path& archive, const Path& program, std::stop_token cancel);

}  // namespace orvu

#pragma once

#include <cerrno>

#include "base/error.h"

// Ways of passing a `FileError` on.

namespace orvu {

/// Runs `operation`; a `FileError` from it becomes its reason alone.
auto without_file_name(auto&& operation) {
  try {
    return operation();
  } catch (const FileError& error) {
    throw Error(error.reason());
  }
}

/// Runs `create`, which claims a name, and answers false when that name was taken.
bool unless_taken(auto&& create) {
  try {
    create();
    return true;
  } catch (const FileError& error) {
    if (error.code() == EEXIST) return false;
    throw;
  }
}

}  // namespace orvu

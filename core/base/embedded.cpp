/*
 * Finds an embedded file by a linear search for its exact name, and throws std::logic_error when
 * there is none.
 */
#include "base/embedded.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace orvu {

std::string_view embedded_file(std::span<const EmbeddedFile> files, std::string_view name) {
  const auto found = std::ranges::find(files, name, &EmbeddedFile::name);
  if (found == files.end()) throw std::logic_error(std::string(name) + " is not embedded");
  return found->bytes;
}

}  // namespace orvu

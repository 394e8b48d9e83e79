#pragma once

#include <span>
#include <string_view>

namespace orvu {

/// A file that the build compiled into the program. The folder core/NAME/data is listed by
/// `std::span<const EmbeddedFile> NAME_data();`, which its user declares.
struct EmbeddedFile {
  std::string_view name;
  std::string_view bytes;
};

/// The bytes of the file `name`. Asking for one that isn't there is a programming error.
std::string_view embedded_file(std::span<const EmbeddedFile> files, std::string_view name);

}  // namespace orvu

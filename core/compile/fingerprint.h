#pragma once

#include <string>
#include <string_view>

#include "base/hash.h"
#include "platform/files.h"

namespace orvu {

/// The hash of a sequence of texts, in which "ab", "c" differs from "a", "bc".
class Fingerprint {
 public:
  Fingerprint& add(std::string_view bytes) {
    hash_.add(bytes).add("\xFF");
    return *this;
  }

  /// An unreadable file counts as empty.
  Fingerprint& add_file(const Path& file) { return add(try_read_file(file).value_or("")); }

  std::string hex() const { return hash_.hex(); }

 private:
  Fnv1a hash_;
};

}  // namespace orvu

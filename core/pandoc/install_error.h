#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace orvu {

/// Why Orvu's own copy of Pandoc couldn't be installed or removed, in the words the user sees.
class PandocInstallError : public Error {
 public:
  enum Kind { Unsupported, Download, Checksum, Cancelled, Damaged, NoProgram, WontStart, Install };

  /// `detail` is the reason of a `Download`, or the "{path}: {error}" of an `Install`.
  explicit PandocInstallError(Kind kind, std::string_view detail = "");

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace orvu

/*
 * Answers a view of the text that the ORVU_VERSION macro holds.
 */
#include "base/version.h"

namespace orvu {

std::string_view orvu_version() {
  // Being static, the array outlives the call, and so the view stays valid.
  static constexpr char version[] = ORVU_VERSION;
  return version;
}

}  // namespace orvu

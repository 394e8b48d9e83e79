/*
 * Pins the Pandoc release that can be installed on 64-bit x86 Linux, and offers none elsewhere.
 */
#include "pandoc/release.h"

#include <fmt/format.h>

namespace orvu {

std::optional<PandocRelease> pinned_pandoc_download() {
#if defined(__linux__) && defined(__x86_64__)
  // Only the archive's address follows `pinned_pandoc_version`. The checksums, the sizes and the
  // licence's address are fixed and must be changed along with it.
  return PandocRelease{
      .archive = {fmt::format("https://github.com/jgm/pandoc/releases/download/{0}/"
                              "pandoc-{0}-linux-amd64.tar.gz",
                              pinned_pandoc_version),
                  "d0c90410e90204c9ca83b8539fac5c7aed01fd537207e4585849f8abc5df20b8", 35'363'545},
      .licence = {"https://raw.githubusercontent.com/jgm/pandoc/"
                  "25bd786f58b951f0c165164f98f8f1fd2f1a16b1/COPYING.md",
                  "3ebfbf9235b049d384cdba5a66a1a3434bb544391e720b76faa8e1b3ee61a4e5", 17'763}};
#else
  return std::nullopt;
#endif
}

}  // namespace orvu

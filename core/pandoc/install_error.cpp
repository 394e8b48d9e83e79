/*
 * Turns each kind of install failure into the full sentence shown to the user, built once when the
 * error is constructed. The detail appears only in the texts for a failed download and a failed
 * install; other kinds ignore it.
 */
#include "pandoc/install_error.h"

#include "pandoc/release.h"

namespace orvu {
namespace {

std::string describe(PandocInstallError::Kind kind, std::string_view detail) {
  using enum PandocInstallError::Kind;
  switch (kind) {
    case Unsupported:
      return fmt::format(
          "Orvu has no Pandoc download for this computer. Install Pandoc 3 from {} and Orvu finds "
          "it.",
          pandoc_site);
    case Download:
      return fmt::format("Orvu couldn't download Pandoc: {}. Check your connection and try again.",
                         detail);
    // Goes through the download text, so it gets the same opening and the same advice to try
    // again.
    case Checksum: return describe(Download, "the file doesn't match its published checksum");
    case Cancelled: return "The Pandoc download was cancelled.";
    case Damaged: return "Orvu couldn't unpack Pandoc because the download is damaged. Try again.";
    case NoProgram:
      return "Orvu couldn't unpack Pandoc because the download has no pandoc program in it. Try "
             "again later.";
    case WontStart:
      return fmt::format(
          "Orvu downloaded Pandoc, but it doesn't start on this computer. Install Pandoc 3 from {} "
          "instead.",
          pandoc_site);
    // Leaves the switch for the text below, which a kind without a case of its own would also get.
    case Install: break;
  }
  // The detail ends the message, so it has to bring its own full stop.
  return fmt::format("Orvu couldn't install Pandoc into {}", detail);
}

}  // namespace

PandocInstallError::PandocInstallError(Kind kind, std::string_view detail)
    : Error(describe(kind, detail)), kind_(kind) {}

}  // namespace orvu

/*
 * Words each `ArchiveFault` for the user. `describe` supplies a sentence without its subject,
 * which is "The archive" in the exception's own message and the archive's name in `message_for`.
 * The error keeps the fault and both paths so that the sentence can be built again.
 */
#include "io/archive_error.h"

namespace orvu {
namespace {

// Each text has to start with a verb in lower case to follow a subject. `entry` matters only for
// unsafe paths, links and shared paths, `other` only for the last of these.
std::string describe(ArchiveFault fault, std::string_view entry, std::string_view other) {
  constexpr std::string_view advice = "Extract it yourself and open the folder.";
  switch (fault) {
    case ArchiveFault::NotAnArchive:
      return "isn't a .zip, .tar, .tar.gz, or .tgz archive. "
             "Pick the source download from Overleaf or arXiv.";
    case ArchiveFault::UnsafePath:
      return fmt::format(
          "contains the unsafe path {}, so Orvu didn't extract it. "
          "Extract it yourself and check its contents.",
          entry);
    case ArchiveFault::LinkEntry:
      return fmt::format("contains the link {}, and Orvu doesn't extract links. {}", entry, advice);
    case ArchiveFault::PasswordProtected: return fmt::format("is password protected. {}", advice);
    case ArchiveFault::CompiledPdf:
      return "holds a compiled PDF. Download the LaTeX source instead.";
    case ArchiveFault::TooLarge:
      // The shift divides by 1,048,576 and rounds down, so 5,242,880 bytes read as 5 MB.
      return fmt::format("unpacks to more than {} MB. {}", max_unpacked_bytes >> 20, advice);
    case ArchiveFault::TooManyFiles:
      return fmt::format("holds more than {} files. {}", max_unpacked_files, advice);
    case ArchiveFault::EmptyArchive: return "is empty. Pick another archive.";
    case ArchiveFault::SharedPath:
      return fmt::format(
          "holds {} and {}, which would land on one path in the project, so Orvu didn't extract "
          "it. Extract it yourself and keep the one you need.",
          entry, other);
    // Leaves the switch for the general text below, which also serves any value without a case.
    case ArchiveFault::Damaged: break;
  }
  return "is damaged or incomplete. Download it again and retry.";
}

}  // namespace

// The base is initialised before the members, so `describe` reads both strings before they are
// moved from.
ArchiveError::ArchiveError(ArchiveFault fault, std::string entry, std::string other)
    : Error("The archive {}", describe(fault, entry, other)),
      fault_(fault),
      entry_(std::move(entry)),
      other_(std::move(other)) {}

// For "paper.zip" and `EmptyArchive` this gives "paper.zip is empty. Pick another archive."
std::string ArchiveError::message_for(std::string_view archive_name) const {
  return fmt::format("{} {}", archive_name, describe(fault_, entry_, other_));
}

}  // namespace orvu

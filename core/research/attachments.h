#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "research/space.h"
#include "research/store_writer.h"

// The files in a research folder's "files", which cards name by references such as "files/a.pdf".

namespace orvu {

/// The place of the attachment `reference`, which need not exist. Throws `Error` unless it is a
/// visible name directly in "files" that no link leads out of the space.
Path resolve_research_file(const ResearchSpace& space, std::string_view reference);

/// Like `resolve_research_file`, with nothing for a refusal or for anything but a regular file.
std::optional<Path> find_research_file(const ResearchSpace& space, std::string_view reference);

/// Writes the attachment `name`, replacing any of that name, and answers its reference.
std::string write_research_file(const ResearchSpace& space, std::string_view name,
                                std::string_view bytes, const WriteNotice& notice);

/// The same for a copy of the file `source`.
std::string import_research_file(const ResearchSpace& space, std::string_view name,
                                 const Path& source);

/// Copies an attachment of the card `source_id` for the card `new_id` of another space. Answers the
/// new reference, or nothing when `find_research_file` finds nothing to copy.
std::optional<std::string> copy_research_file(const ResearchSpace& source,
                                              const ResearchSpace& target,
                                              std::string_view reference,
                                              const std::string& source_id,
                                              const std::string& new_id);

}  // namespace orvu

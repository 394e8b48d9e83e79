/*
 * Turns attachment references into paths, and writes, imports or copies the files behind them. The
 * writing functions build a reference from a bare name and pass it through
 * `resolve_research_file`, so new names meet the same checks as references read from cards.
 * Copying between spaces looks the file up in the source, exchanges the card id in its name and
 * imports it into the target.
 */
#include "research/attachments.h"

#include "base/text.h"
#include "platform/files.h"
#include "research/card_names.h"

namespace orvu {
namespace {

std::string reference_to(std::string_view name) {
  return fmt::format("{}{}", attachment_prefix, name);
}

}  // namespace

Path resolve_research_file(const ResearchSpace& space, std::string_view reference) {
  std::string_view name = reference;
  // Strips the prefix from `name` alone; the whole `reference` is still needed for the path and
  // the messages.
  if (!consume_prefix(name, attachment_prefix)) {
    throw Error("{} isn't inside research/files.", reference);
  }
  if (!is_visible_file_name(name)) throw Error("{} isn't a file in research/files.", reference);
  return space.research_path(reference);
}

std::optional<Path> find_research_file(const ResearchSpace& space, std::string_view reference) {
  Path path;
  // A refused reference becomes `false` here, so a bad one and a missing file look the same to
  // callers.
  const bool accepted = attempt([&] { path = resolve_research_file(space, reference); });
  if (!accepted || !is_file(path)) return std::nullopt;
  return path;
}

std::string write_research_file(const ResearchSpace& space, std::string_view name,
                                std::string_view bytes, const WriteNotice& notice) {
  std::string reference = reference_to(name);
  write_file_with_saving_temp(resolve_research_file(space, reference), bytes, notice);
  return reference;
}

std::string import_research_file(const ResearchSpace& space, std::string_view name,
                                 const Path& source) {
  std::string reference = reference_to(name);
  copy_file_with_saving_temp(source, resolve_research_file(space, reference));
  return reference;
}

std::optional<std::string> copy_research_file(const ResearchSpace& source,
                                              const ResearchSpace& target,
                                              std::string_view reference,
                                              const std::string& source_id,
                                              const std::string& new_id) {
  const auto original = find_research_file(source, reference);
  if (!original) return std::nullopt;
  // The lookup above succeeded, so the reference has the prefix and the cut is within its length.
  std::string_view name = reference.substr(attachment_prefix.size());
  // A name without the old id is kept whole: from card "a" to card "b", "a-run.sh" becomes
  // "b-run.sh" and "scan.png" becomes "b-scan.png".
  consume_prefix(name, source_id + "-");
  return import_research_file(target, fmt::format("{}-{}", new_id, name), *original);
}

}  // namespace orvu

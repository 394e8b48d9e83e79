#pragma once

#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "research/card.h"
#include "research/space.h"
#include "research/store_writer.h"

// Card files and their saved pages on the disk. Every `name` is that of a card file, and is refused
// with an `Error` when it can't be one. A card too large to be read again is not written.

namespace orvu {

/// A file of at most 4 MiB as text, with U+FFFD for bytes that are not UTF-8.
std::string read_research_text(const Path& path);

/// Throws `CardTextError` for a text that is no card.
CardEntry read_card_file(const ResearchSpace& space, const std::string& name);

/// `card` with what the disk holds of it under `name`. Never fails.
CardEntry build_card_entry(const ResearchSpace& space, const std::string& name, Card card);

/// Writes `card` to a new file, named after its contents and its id.
CardEntry create_card_file(const ResearchSpace& space, Card card, const WriteNotice& notice);

/// The place of a card's file. Throws `Error` when it isn't there.
Path existing_card_file(const ResearchSpace& space, const std::string& name);

/// Writes `card` over its file. Never creates one, so a late save can't revive a removed card.
CardEntry save_card(const ResearchSpace& space, const std::string& name, Card card,
                    const WriteNotice& notice);

struct CardSave {
  std::string name;
  Card card;
  /// The card's file as it was when read, before the card was merged with it.
  FileInfo read_as;
};

/// `save_card` for several cards, their files put in place together (see
/// `write_files_with_saving_temp`). A file that is no longer as it was read is left alone with
/// `TargetChanged` as its failure: that covers a file removed since, and an edit by another
/// program, which the space's lock can't keep out. Answers the new entry of each card saved, and
/// sets in `failures` what left the others as they were; those failed already aren't written.
std::vector<std::optional<CardEntry>> save_cards(const ResearchSpace& space,
                                                 std::vector<CardSave> saves,
                                                 const WriteNotice& notice,
                                                 std::span<std::exception_ptr> failures);

/// Like `save_card` for a card that the user has edited. Its Zotero keys stay as the file has them:
/// a synchronisation may have set them since the card was loaded. With `changed`, only the fields
/// of those names (as the interface spells them) are taken from `card`; the rest stay as the file
/// has them now, so that a late save of a stale copy can't undo what a sync wrote meanwhile.
CardEntry save_edited_card(const ResearchSpace& space, const std::string& name, Card card,
                           const WriteNotice& notice,
                           const std::optional<std::vector<std::string>>& changed = std::nullopt);

/// Saves the card with `library_id` as its `library`, unless it has that already.
CardEntry set_card_library(const ResearchSpace& space, CardEntry entry,
                           const std::string& library_id, const WriteNotice& notice);

std::string read_saved_page(const ResearchSpace& space, const std::string& name);

/// Answers the name of the page's file. The card's own file need not exist.
std::string write_saved_page(const ResearchSpace& space, const std::string& name,
                             std::string_view bytes, const WriteNotice& notice);

}  // namespace orvu

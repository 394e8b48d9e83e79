/*
 * Removes a card by moving its files into an archive folder and taking it off the layout, all
 * under the space's lock. The card is read and the files are listed first, while they are still in
 * place. The layout is changed in the callback given to `move_aside`, so that a failed write there
 * leaves the files where they were.
 */
#include "research/removal.h"

#include "base/text.h"
#include "research/attachments.h"
#include "research/card_files.h"
#include "research/card_names.h"
#include "research/kept_folders.h"
#include "research/layout_file.h"
#include "research/slug.h"

namespace orvu {
namespace {

std::string token_label(std::string_view name) {
  constexpr size_t limit = 32;
  while (consume_suffix(name, ".md")) continue;
  return slugify(name, limit);
}

/// An attachment that isn't named after the card may serve others too.
bool is_own_attachment(const ResearchSpace& space, const Card& card, const std::string& reference) {
  // The prefix alone doesn't decide: for the card a, `files/a-x/../../../main.tex` has it too, and
  // the look-up must also find the file.
  return reference.starts_with(fmt::format("{}{}-", attachment_prefix, card.id)) &&
         find_research_file(space, reference);
}

std::vector<std::string> files_to_remove(const ResearchSpace& space, const std::string& name,
                                         const std::optional<Card>& card) {
  std::vector<std::string> files = {name};
  if (const std::string page = saved_page_name(name); space.has_file(page)) files.push_back(page);
  if (!card) return files;
  for (const auto& reference : {card->file, card->image}) {
    // `file` and `image` may name the same attachment, which must be listed, and so moved, only
    // once.
    if (reference && *reference != files.back() && is_own_attachment(space, *card, *reference)) {
      files.push_back(*reference);
    }
  }
  return files;
}

/// A layout that can't be read is left for the user to mend.
void take_off_layout(const ResearchSpace& space, const std::string& id, const WriteNotice& notice) {
  Layout before;
  if (!attempt([&] { before = read_layout(space); })) return;
  Layout after = before;
  remove_card_from_layout(after, id);
  if (after != before) write_layout(space, after, notice);
}

}  // namespace

std::string remove_card(const ResearchSpace& space, const std::string& name, Pruning pruning,
                        const WriteNotice& notice, const RemovalNotice& removal) {
  const auto lock = space.lock();
  // Called for its failure alone: a missing card ends the removal before anything is touched.
  existing_card_file(space, name);
  std::optional<Card> card;
  // A file that can't be read as a card leaves `card` empty, and is still removed, without
  // attachments or layout.
  attempt([&] { card = read_card_file(space, name).card; });

  const auto files = files_to_remove(space, name, card);
  if (removal) {
    for (const std::string& file : files) removal(space.research_path(file));
  }
  std::string token = move_aside(space, removed_cards_archive, token_label(name), files, [&] {
    if (card) take_off_layout(space, card->id, notice);
  });
  if (pruning == Pruning::Run) prune_kept_versions(space, removed_cards_archive);
  return token;
}

}  // namespace orvu

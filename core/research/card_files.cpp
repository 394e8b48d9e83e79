/*
 * Reads and writes card files and the saved pages beside them, and builds the entries that
 * describe both. A card to be written is first formatted and measured by `card_file_text`, so one
 * that is too large is refused before its file is touched. Single saves then go through
 * `write_card`, which builds its answer from what the disk holds afterwards. Functions here that
 * choose a name or check for a file before a single save hold the space's lock until the write is
 * done. They call one another with it held, so it has to be re-entrant.
 */
#include "research/card_files.h"

#include "platform/files.h"
#include "research/attachments.h"
#include "research/card_names.h"
#include "research/card_text.h"

namespace orvu {
namespace {

constexpr size_t text_size_limit = 4 * 1024 * 1024;

void require_readable_size(std::string_view bytes) {
  if (bytes.size() > text_size_limit) throw Error("the file is larger than 4 MB");
}

/// The text of `card`'s file. Refuses one too large to be read again.
std::string card_file_text(const Card& card) {
  std::string text = format_card_text(card);
  require_readable_size(text);
  return text;
}

// The caller holds the lock, since the name was chosen or checked under it.
CardEntry write_card(const ResearchSpace& space, const std::string& name, Card card,
                     const WriteNotice& notice) {
  write_file_with_saving_temp(space.research_path(name), card_file_text(card), notice);
  return build_card_entry(space, name, std::move(card));
}

std::string free_card_name(const ResearchSpace& space, const Card& card) {
  const std::string stem = card_file_stem(card);
  std::string name = stem + ".md";
  // The id is put into the name as it stands, so an id such as `a/b` would lead into another
  // folder; it is refused here.
  if (!is_card_file_name(name)) throw Error("{} isn't a card id.", card.id);
  // Tries `x-id1.md`, then `x-id1-2.md`, `x-id1-3.md` and so on. The answer stays good while the
  // caller keeps the lock.
  for (int number = 2; entry_exists(space.research_dir() / name); ++number) {
    name = fmt::format("{}-{}.md", stem, number);
  }
  return name;
}

// Nothing when the card has no file, its reference leads nowhere or the file can't be examined.
std::optional<uint64_t> attachment_size(const ResearchSpace& space, const Card& card) {
  const auto path = card.file ? find_research_file(space, *card.file) : std::nullopt;
  const auto info = path ? file_info(*path) : std::nullopt;
  return info ? std::optional(info->size) : std::nullopt;
}

}  // namespace

std::string read_research_text(const Path& path) {
  // One byte past the limit is enough to tell a file of exactly 4,194,304 bytes, which passes,
  // from a longer one, without loading the whole of it.
  const std::string bytes = InputFile(path).read(text_size_limit + 1);
  require_readable_size(bytes);
  return lossy_utf8(bytes);
}

CardEntry read_card_file(const ResearchSpace& space, const std::string& name) {
  require_card_file_name(name);
  const std::string text = read_research_text(space.research_path(name));
  return build_card_entry(space, name, parse_card_text(text));
}

CardEntry build_card_entry(const ResearchSpace& space, const std::string& name, Card card) {
  CardEntry entry;
  entry.path = name;
  if (const std::string page = saved_page_name(name); space.has_file(page)) entry.page = page;
  // Reads `card.file`, so it must come before the card is moved into the entry.
  entry.file_size = attachment_size(space, card);
  if (const auto info = file_info(space.research_dir() / name)) entry.modified = info->modified;
  entry.card = std::move(card);
  return entry;
}

CardEntry create_card_file(const ResearchSpace& space, Card card, const WriteNotice& notice) {
  // Covers both the choice of the name and the write, so that two new cards can't settle on the
  // same name.
  const auto lock = space.lock();
  const std::string name = free_card_name(space, card);
  return write_card(space, name, std::move(card), notice);
}

Path existing_card_file(const ResearchSpace& space, const std::string& name) {
  require_card_file_name(name);
  Path path = space.research_path(name);
  if (!is_file(path)) throw Error("{} doesn't exist anymore.", space.display_path(name));
  return path;
}

CardEntry save_card(const ResearchSpace& space, const std::string& name, Card card,
                    const WriteNotice& notice) {
  const auto lock = space.lock();
  existing_card_file(space, name);
  return write_card(space, name, std::move(card), notice);
}

std::vector<std::optional<CardEntry>> save_cards(const ResearchSpace& space,
                                                 std::vector<CardSave> saves,
                                                 const WriteNotice& notice,
                                                 std::span<std::exception_ptr> failures) {
  // These vectors share the index of `saves`, and `failures` needs a slot for each save as well.
  std::vector<std::string> texts(saves.size());
  std::vector<Replacement> files(saves.size());
  for_each_unfailed(failures, [&](size_t index) {
    require_card_file_name(saves[index].name);
    texts[index] = card_file_text(saves[index].card);
    files[index] = {space.research_path(saves[index].name), texts[index], saves[index].read_as};
  });
  write_files_with_saving_temp(files, notice, failures);
  std::vector<std::optional<CardEntry>> entries(saves.size());
  for (size_t index = 0; index < saves.size(); ++index) {
    // Leaves the entry empty in its place, so the answer still lines up with `saves`.
    if (failures[index]) continue;
    entries[index] = build_card_entry(space, saves[index].name, std::move(saves[index].card));
  }
  return entries;
}

CardEntry save_edited_card(const ResearchSpace& space, const std::string& name, Card card,
                           const WriteNotice& notice,
                           const std::optional<std::vector<std::string>>& changed) {
  // Held from the reading of the stored card until `save_card` has written, so that a change made
  // under the same lock can't fall in between and be overwritten.
  const auto lock = space.lock();
  // A file that is no card has no keys to keep, nor other fields.
  attempt([&] {
    const Card stored = read_card_file(space, name).card;
    if (changed) {
      Json merged = encode_json(stored);
      const Json sent = encode_json(card);
      // With `changed` holding just `title`, everything else comes from the stored card. An unset
      // title is encoded as null, so clearing it carries over too; names that `sent` lacks are
      // skipped.
      for (const auto& field : *changed) {
        if (sent.contains(field)) merged[field] = sent[field];
      }
      card = decode_json<Card>(merged);
    }
    // Follows the merge, so the stored Zotero values win even when `changed` names them.
    card.zotero = stored.zotero;
    card.zotero_note = stored.zotero_note;
    card.zotero_fields = stored.zotero_fields;
  });
  return save_card(space, name, std::move(card), notice);
}

CardEntry set_card_library(const ResearchSpace& space, CardEntry entry,
                           const std::string& library_id, const WriteNotice& notice) {
  // Spares a write when nothing would change. An unset `library` differs from any id, even an
  // empty one.
  if (entry.card.library == library_id) return entry;
  entry.card.library = library_id;
  return save_card(space, entry.path, std::move(entry.card), notice);
}

std::string read_saved_page(const ResearchSpace& space, const std::string& name) {
  // The name checked is the card's, from which the page's is derived: `a.md` leads to `a.page.md`,
  // while `a.page.md` itself is refused.
  require_card_file_name(name);
  return read_research_text(space.research_path(saved_page_name(name)));
}

std::string write_saved_page(const ResearchSpace& space, const std::string& name,
                             std::string_view bytes, const WriteNotice& notice) {
  require_card_file_name(name);
  std::string page = saved_page_name(name);
  const auto lock = space.lock();
  write_file_with_saving_temp(space.research_path(page), bytes, notice);
  return page;
}

}  // namespace orvu

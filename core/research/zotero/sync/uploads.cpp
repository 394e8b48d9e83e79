#include "research/zotero/sync/uploads.h"

#include "base/hash.h"
#include "base/text.h"
#include "platform/files.h"
#include "research/zotero/failure.h"
#include "research/zotero/mapping/attachment_names.h"
#include "research/zotero/mapping/stored_fields.h"

namespace orvu::zotero {
namespace {

constexpr uint64_t quota_pause_seconds = 86'400;
constexpr const char* linked_url_mode = "linked_url";

bool has_web_address(const Card& card) {
  return card.url && !is_blank(*card.url);
}

void set_link_mode(Card& card, const std::string& mode) {
  Json fields = stored_item_fields(card);
  fields["linkMode"] = mode;
  store_item_fields(card, std::move(fields));
}

bool is_paused(const SyncContext& context, const std::string& card_id) {
  const auto refused = context.state.quota.find(card_id);
  return refused != context.state.quota.end() &&
         now_seconds(context) < refused->second + quota_pause_seconds;
}

/// The item keeps no copy: it goes to the trash, and the card is created again as a web link.
void relink_as_web_link(SyncContext& context, size_t index, const Unit& unit) {
  Card card = context.board.cards[index].card;
  const auto held = context.remote_items.find(unit.key);
  context.remote.patch_item(
      unit.key, held == context.remote_items.end() ? unit.version : held->second.version);
  set_link_mode(card, linked_url_mode);
  card.zotero.reset();
  context.state.units.erase(card.id);
  context.board.unbind_item_key(card.id);
  const std::string label = card_label(card);
  save_card_if_changed(context, index, std::move(card));
  add_notice(context, fmt::format("Your Zotero storage is full, so {} links to its web address in "
                                  "Zotero instead of keeping a copy of the file.",
                                  label));
}

/// Tells whether the card became a web link.
bool storage_full(SyncContext& context, size_t index, const Unit& unit) {
  const Card& card = context.board.cards[index].card;
  // An item that already holds an earlier upload keeps it: trashing it would lose that file.
  if (has_web_address(card) && !unit.file) {
    relink_as_web_link(context, index, unit);
    return true;
  }
  context.state.quota.insert_or_assign(card.id, now_seconds(context));
  add_notice(context, fmt::format("Your Zotero storage is full, so the file for {} wasn't "
                                  "uploaded. Free up space in Zotero, or turn off file uploads in "
                                  "Settings.",
                                  card_label(card)));
  return false;
}

enum class Attempt { None, Made, Relinked };

Attempt upload_attachment(SyncContext& context, size_t index) {
  const Card card = context.board.cards[index].card;
  if (!is_attachment_kind(card.kind) || stored_link_mode(card) != imported_file_mode) {
    return Attempt::None;
  }
  const auto found = context.state.units.find(card.id);
  if (found == context.state.units.end() || !card.file) return Attempt::None;
  const auto path = attachment_path(context, card);
  const auto stamp = path ? file_stamp(*path) : std::nullopt;
  if (!stamp || found->second.file == stamp || is_paused(context, card.id)) return Attempt::None;

  const std::string contents = failing_as_save([&] { return read_file(*path); });
  const Unit unit = found->second;
  try {
    const UploadOutcome outcome =
        context.remote.upload_file(unit.key, attachment_file_name(card), contents, stamp->modified);
    if (outcome == UploadOutcome::StorageFull) {
      return storage_full(context, index, unit) ? Attempt::Relinked : Attempt::Made;
    }
    Unit& uploaded = context.state.units[card.id];
    uploaded.file = stamp;
    // Zotero's file is now this one, so its next change shows as another digest.
    uploaded.md5 = md5_hex(contents);
    context.state.quota.erase(card.id);
  } catch (const ApiError& error) {
    if (error.kind() != FailureKind::Other) throw;
    add_notice(context, fmt::format("Orvu couldn't upload the file for {}: {}", card_label(card),
                                    error.detail()));
  }
  return Attempt::Made;
}

}  // namespace

std::optional<std::string> attachment_link_mode(SyncContext& context, Card& card) {
  std::string mode = linked_url_mode;
  if (stored_link_mode(card) != linked_url_mode && context.options.upload_files && card.file) {
    mode = imported_file_mode;
  } else if (!has_web_address(card)) {
    if (context.state.told.insert(card.id).second) {
      add_notice(context, fmt::format("{} isn't in Zotero yet because file uploads are off and it "
                                      "has no web address. Turn on file uploads in Settings to add "
                                      "it.",
                                      card_label(card)));
    }
    return std::nullopt;
  }
  set_link_mode(card, mode);
  return mode;
}

bool upload_attachments(SyncContext& context) {
  bool relinked = false;
  StepSaves saves(context);
  saves.run([&] {
    for (size_t index = 0; index < context.board.cards.entries().size(); ++index) {
      const Attempt tried = upload_attachment(context, index);
      if (tried == Attempt::None) continue;
      relinked |= tried == Attempt::Relinked;
      // An upload left out of a lost state is made again next time, and Zotero finds that it has
      // the file. An item that went to the trash for a web link must be known, or the card would
      // follow it there.
      saves.step_done(tried == Attempt::Relinked);
    }
  });
  if (saves.unsaved()) save_sync_files(context);
  return relinked;
}

}  // namespace orvu::zotero

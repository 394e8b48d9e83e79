#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "research/board.h"
#include "research/link_bibtex.h"
#include "research/store_writer.h"
#include "research/zotero/api/item.h"
#include "research/zotero/link/state.h"
#include "research/zotero/mapping/synced_board.h"
#include "research/zotero/sync/remote.h"

// The one value that every step of a synchronisation pass reads and changes, and the operations
// they share. Steps throw `SyncFailure` (an `ApiError` for the web API, `save` for a file).

namespace orvu::zotero {

struct PushOptions {
  /// The BibTeX record behind an arXiv or DOI link; may be empty.
  LinkLookup metadata_lookup;
  /// Whether attachment files go to Zotero's storage.
  bool upload_files = false;
};

struct SyncReport {
  uint64_t pulled = 0;
  uint64_t pushed = 0;
  uint64_t removed = 0;
  /// A file of the research folder was written or moved; the link and state files don't count.
  bool changed_files = false;
  /// Each text once, in the order first added.
  std::vector<std::string> notices;

  static constexpr auto record() {
    return Record{"SyncReport",
                  Field{"pulled", &SyncReport::pulled},
                  Field{"pushed", &SyncReport::pushed},
                  Field{"removed", &SyncReport::removed},
                  Field{"changedFiles", &SyncReport::changed_files},
                  Field{"notices", &SyncReport::notices}};
  }
};

/// Where the cards made from new items of one pass go.
struct Placement {
  std::optional<Layout::Position> origin;
  size_t count = 0;
};

/// What a pass starts from, besides the space's files.
struct SyncSetup {
  ResearchSpace space;
  SyncRemote& remote;
  Link link;
  /// Every collection of the library.
  std::vector<Collection> collections;
  PushOptions options;
  WriteNotice notice;
  /// Hears of the cards that the pass archives.
  RemovalNotice removal_notice = {};
  /// Seconds since 1970; the system's clock when empty.
  std::function<uint64_t()> clock = {};
};

/// A card save that waits for the others of its batch.
struct HeldSave {
  size_t index = 0;
  /// The entry as it was before the first held save of the card.
  CardEntry loaded;
  Card card;
};

struct SyncContext {
  ResearchSpace space;
  SyncRemote& remote;
  PushOptions options;
  WriteNotice notice;
  RemovalNotice removal_notice;
  std::function<uint64_t()> clock;

  SyncedBoard board;
  State state;
  SyncReport report;
  /// The latest copy of every item that this pass received, by key.
  std::unordered_map<std::string, Item> remote_items;
  Placement placement;
  /// Don't advance the library version: the same changes come again next time.
  bool keep_version = false;

  /// The layout as the file held it when last read or written, so that a save applies only what
  /// the pass changed since.
  Layout saved_layout;
  /// When each card's file was written, as loaded. The pass's own writes don't make a card newer.
  std::unordered_map<std::string, std::optional<SystemTime>> loaded_times;
  /// When the sync files were last saved, and how long that took.
  std::chrono::steady_clock::time_point last_save = {};
  std::chrono::steady_clock::duration save_time = {};
  /// The names and texts of card files that couldn't be read, such as during a Git conflict.
  std::vector<std::string> unreadable_cards;
  /// While `save_cards_together` runs, the saves that wait for its end.
  std::optional<std::vector<HeldSave>> held_saves;
  /// The restored-here marks that this pass has dealt with.
  std::set<std::string> restored_done;
  /// The state file as this pass last read or wrote it. Another write means new marks.
  std::optional<FileInfo> state_file_seen;
};

/// Loads the board and the state, and gathers the collection tree. Throws `collection_missing`
/// when the linked collection is gone, and fails when the layout file can't be read.
SyncContext open_sync_context(SyncSetup setup);

void add_notice(SyncContext& context, std::string text);

/// The item as this pass received it, else as Zotero has it now; nothing when Zotero has none.
std::optional<Item> current_item(SyncContext& context, const std::string& key);

/// Records the items in `remote_items` once all of them have come.
std::vector<Item> fetch_items_by_keys(SyncContext& context, const std::vector<std::string>& keys);

/// Writes `card` over the loaded card at `index` unless they are equal. Under the space's lock the
/// file is read again, and only the fields that differ from the loaded card are laid over it, so a
/// field that someone edited meanwhile stays as they left it.
void save_card_if_changed(SyncContext& context, size_t index, Card card);

/// Runs `record`, during which `save_card_if_changed` changes only the loaded cards, then writes
/// their files together: a batch of files reaches the disk much sooner than the same files one by
/// one. A card whose file can't be written stays as loaded, the others are saved all the same. A
/// failure of `record` is passed on as it is, else the first failure to save is thrown at the end.
/// A card file that another program changes meanwhile is saved again on its own, merged with it.
void save_cards_together(SyncContext& context, const std::function<void()>& record);

/// The layout and the link when marked changed, then always the state.
void save_sync_files(SyncContext& context);

/// Saves the sync files between the steps of a long pass once a while has passed since the last
/// save, and tells whether it did. The while grows with the time that a save takes, which grows
/// with the space, so that a pass over many cards spends no larger share of its time on saves than
/// one over a few.
bool save_sync_files_now_and_then(SyncContext& context);

/// The saves of a long loop of steps that change the state, such as uploads or removals: now and
/// then as the steps go, and once more when a failure cuts the loop short, so that what the steps
/// did before it isn't lost.
class StepSaves {
 public:
  explicit StepSaves(SyncContext& context) : context_(context) {}

  /// Runs `steps`; a failure that cuts them short is passed on once the state is saved.
  void run(const std::function<void()>& steps);
  /// After a step: saves at once with `now`, else once a while has passed since the last save.
  void step_done(bool now = false);
  /// Whether what a step did still waits for a save.
  bool unsaved() const { return unsaved_; }

 private:
  SyncContext& context_;
  bool unsaved_ = false;
};

/// Moves the card at `index` to the removed-cards archive, unless its file has changed since it
/// was loaded. Tells whether it did.
bool archive_card(SyncContext& context, size_t index);

/// The card as it reads back from its file.
Card read_back(const Card& card);

/// How notices name a card: its first words in quotation marks, or its kind.
std::string card_label(const Card& card);
/// The label of the card of the unit, or "a card".
std::string unit_label(const SyncContext& context, std::string_view unit_id);

/// Whether an unreadable card file may be the card `card_id`.
bool may_be_unreadable_card(const SyncContext& context, const std::string& card_id);

bool is_in_trash(const Item& item);
/// Whether the item lies in the linked collection or one below it.
bool is_in_space(const SyncContext& context, const Item& item);
/// Its "parentItem", when it is a child.
std::optional<std::string> parent_key(const Item& item);

/// The size and time of a file; nothing when its data can't be read or lies before 1970.
std::optional<FileStamp> file_stamp(const Path& path);
/// The attachment file of the card, if the reference is one.
std::optional<Path> attachment_path(const SyncContext& context, const Card& card);

uint64_t now_seconds(const SyncContext& context);

}  // namespace orvu::zotero

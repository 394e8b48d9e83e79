/*
 * Keeps the working state of a sync pass and carries its changes to disk. `open_sync_context`
 * loads the board, the link and the state; after that, card changes go through
 * `save_card_if_changed`, which writes at once or, within `save_cards_together`, holds the file
 * back for a joint write. Before a card or the layout is written, the pass's changes are laid over
 * what the disk holds by then, so that edits made elsewhere meanwhile are kept. Layout, link and
 * state are saved apart from the cards, by `save_sync_files` directly or through its timed form.
 */
#include "research/zotero/sync/context.h"

#include <filesystem>
#include <tuple>

#include "base/text.h"
#include "base/utf8.h"
#include "research/attachments.h"
#include "research/card_files.h"
#include "research/card_text.h"
#include "research/layout_file.h"
#include "research/removal.h"
#include "research/zotero/failure.h"
#include "research/zotero/json_values.h"
#include "research/zotero/mapping/unit_id.h"

namespace orvu::zotero {
namespace {

// The shortest wait between timed saves, however quick the last one was.
constexpr auto save_interval = std::chrono::seconds(2);
/// How many times as long as the last save takes the pass waits for the next.
constexpr int save_time_multiple = 20;

// Counted in code points: a text of 60 stays whole, while one of 61 is cut to at most 57 and gets
// three dots, which makes 60 again.
constexpr size_t label_length = 60;
constexpr size_t shortened_label_length = 57;

// `overlay_changes` merges just the fields listed here. A `Card` field missing from the list would
// lose the pass's change whenever the file had changed on disk.
constexpr auto card_fields = std::tuple{&Card::id,
                                        &Card::kind,
                                        &Card::title,
                                        &Card::url,
                                        &Card::site,
                                        &Card::description,
                                        &Card::image,
                                        &Card::file,
                                        &Card::created,
                                        &Card::fetched,
                                        &Card::fetch_failed,
                                        &Card::library,
                                        &Card::from,
                                        &Card::cited,
                                        &Card::zotero,
                                        &Card::zotero_note,
                                        &Card::zotero_fields,
                                        &Card::topics,
                                        &Card::connections,
                                        &Card::connection_notes,
                                        &Card::quote,
                                        &Card::note,
                                        &Card::extra};

/// Lays over `onto` each field in which `after` differs from `before`.
void overlay_changes(const Card& before, const Card& after, Card& onto) {
  // `onto` plays no part in the comparison: a title changed only on disk is kept, and one changed
  // on both sides takes the value from `after`.
  std::apply(
      [&](auto... field) {
        ((after.*field != before.*field ? void(onto.*field = after.*field) : void()), ...);
      },
      card_fields);
}

// Merges by key. With {a: 1, b: 2} before, {a: 3} after and {a: 1, b: 2, c: 4} in `onto`, b is
// erased, a becomes 3 and c stays.
template <class Key, class Value>
void overlay_map_changes(const std::map<Key, Value>& before, const std::map<Key, Value>& after,
                         std::map<Key, Value>& onto) {
  for (const auto& [key, value] : before) {
    if (!after.contains(key)) onto.erase(key);
  }
  for (const auto& [key, value] : after) {
    const auto earlier = before.find(key);
    if (earlier == before.end() || earlier->second != value) onto.insert_or_assign(key, value);
  }
}

// The pointer leads into `layout`, so it holds only while the groups there aren't changed.
const Layout::Group* find_group(const Layout& layout, const std::string& id) {
  const auto found = std::ranges::find(layout.groups, id, &Layout::Group::id);
  return found == layout.groups.end() ? nullptr : &*found;
}

/// `disk` with what changed from `before` to `after`: places and whole groups.
Layout overlay_layout_changes(const Layout& before, const Layout& after, Layout disk) {
  overlay_map_changes(before.cards, after.cards, disk.cards);
  // Only groups that the pass itself removed go. One that `before` doesn't know was added on disk
  // meanwhile, and stays.
  std::erase_if(disk.groups, [&](const Layout::Group& group) {
    return find_group(before, group.id) && !find_group(after, group.id);
  });
  for (const Layout::Group& group : after.groups) {
    const Layout::Group* earlier = find_group(before, group.id);
    // A group the pass left alone keeps the disk's form, and stays away if the disk no longer has
    // it.
    if (earlier && *earlier == group) continue;
    const auto present = std::ranges::find(disk.groups, group.id, &Layout::Group::id);
    if (present == disk.groups.end()) {
      disk.groups.push_back(group);
    } else {
      *present = group;
    }
  }
  return disk;
}

// Goes over the list until a round adds nothing, as a child may come before its parent. With root
// A and the list C (under B), B (under A), the first round adds B, the second C, and the third
// ends the loop. Parents that form a circle can't keep it going, since a key is inserted only
// once.
std::set<std::string> collection_tree(const std::vector<Collection>& collections,
                                      const std::string& root) {
  std::set<std::string> keys = {root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const Collection& collection : collections) {
      if (collection.parent_collection && keys.contains(*collection.parent_collection)) {
        grew |= keys.insert(collection.key).second;
      }
    }
  }
  return keys;
}

std::string label_of(std::string_view text) {
  const std::string words = join(split_words(text), " ");
  if (count_code_points(words) <= label_length) return fmt::format("\u201c{}\u201d", words);
  return fmt::format("\u201c{}...\u201d",
                     trim_end(first_code_points(words, shortened_label_length)));
}

/// `card` laid over what the file holds now, when that differs from the loaded card.
CardSave with_disk_changes(const SyncContext& context, const CardEntry& loaded, Card card) {
  // Taken first, so that a change during the read shows at the save.
  const FileInfo read_as = read_file_info(context.space.research_path(loaded.path));
  const Card disk = read_card_file(context.space, loaded.path).card;
  if (disk != loaded.card) {
    Card merged = disk;
    overlay_changes(loaded.card, card, merged);
    card = std::move(merged);
  }
  return {loaded.path, std::move(card), read_as};
}

/// Saves `card` over its file on its own, with what the file holds now.
CardEntry save_card_alone(SyncContext& context, const CardEntry& loaded, Card card) {
  return failing_as_save([&] {
    // Held over both the read and the write, so that no other holder of the lock changes the card
    // in between. `save_held` gets here with the lock already taken, so the lock has to allow
    // nesting.
    const auto lock = context.space.lock();
    CardSave save = with_disk_changes(context, loaded, std::move(card));
    return save_card(context.space, save.name, std::move(save.card), context.notice);
  });
}

void take_saved_card(SyncContext& context, size_t index, CardEntry saved) {
  // The board keeps the card as its file will read, so that later comparisons with the file don't
  // take a mere effect of formatting for an edit.
  saved.card = read_back(saved.card);
  context.board.cards.replace(index, std::move(saved));
  context.report.changed_files = true;
}

// The type behind an `exception_ptr` shows only when it is thrown again, hence the throw and catch
// within the function.
bool is_target_changed(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const TargetChanged&) {
    return true;
  } catch (...) {
    return false;
  }
}

/// Writes the files of the held saves together, and answers the first failure to save one.
std::exception_ptr save_held(SyncContext& context, std::vector<HeldSave>& held) {
  if (held.empty()) return nullptr;
  const auto lock = context.space.lock();
  // `failures`, `saves`, `saved` and `held` share their indexes, so a failure noted while reading
  // a card stays with that card through the joint write.
  std::vector<std::exception_ptr> failures(held.size());
  std::vector<CardSave> saves(held.size());
  for_each_unfailed(failures, [&](size_t index) {
    // The card is copied here, not moved, because `held` must still have it if it has to be saved
    // alone below.
    saves[index] = with_disk_changes(context, held[index].loaded, held[index].card);
  });
  std::vector<std::optional<CardEntry>> saved =
      save_cards(context.space, std::move(saves), context.notice, failures);
  std::exception_ptr first;
  for (size_t index = 0; index < held.size(); ++index) {
    // Another program wrote the file while the batch was on its way: merged with that instead.
    if (is_target_changed(failures[index])) {
      try {
        saved[index] = save_card_alone(context, held[index].loaded, std::move(held[index].card));
      } catch (...) {
        failures[index] = std::current_exception();
      }
    }
    if (saved[index]) {
      take_saved_card(context, held[index].index, std::move(*saved[index]));
    } else {
      // `hold_save` had already changed the board. The loaded entry goes back in, so that the
      // board doesn't show a change that no file holds.
      context.board.cards.replace(held[index].index, std::move(held[index].loaded));
      if (!first) first = failures[index];
    }
  }
  return first;
}

/// Changes the loaded card at once, and leaves its file to the end of `save_cards_together`.
void hold_save(SyncContext& context, size_t index, Card card) {
  std::vector<HeldSave>& held = *context.held_saves;
  // A second change to a card within the batch keeps the first `loaded`, which is what the file
  // was known to hold. Comparing with the card in between instead would lose the first change when
  // the file has changed on disk.
  auto earlier = std::ranges::find(held, index, &HeldSave::index);
  if (earlier == held.end()) {
    held.push_back({index, context.board.cards[index], {}});
    earlier = std::prev(held.end());
  }
  CardEntry entry = context.board.cards[index];
  entry.card = read_back(card);
  earlier->card = std::move(card);
  context.board.cards.replace(index, std::move(entry));
}

/// Writes the state with the restored-here marks that an Undo added while the pass ran.
void write_state_keeping_marks(SyncContext& context) {
  const auto lock = context.space.lock();
  const Path path = context.space.meta_path(sync_file_name);
  // The file is searched for marks only when it isn't the one this pass last saw. Marks in
  // `restored_done` stay out, or the file would bring them back.
  if (file_info(path) != context.state_file_seen) {
    for (const std::string& card_id : restored_marks(context.space)) {
      if (!context.restored_done.contains(card_id)) context.state.restored.insert(card_id);
    }
  }
  write_sync_state(context.space, context.state, context.notice);
  // Taken after the write and still under the lock, so that the pass's own write isn't mistaken
  // for another's at the next save.
  context.state_file_seen = file_info(path);
}

}  // namespace

SyncContext open_sync_context(SyncSetup setup) {
  const auto linked = std::ranges::find(setup.collections, setup.link.collection, &Collection::key);
  if (linked == setup.collections.end()) throw SyncFailure::collection_missing();

  Board board = failing_as_save([&] { return load_board(setup.space); });
  std::vector<std::string> unreadable;
  for (const BoardProblem& problem : board.problems) {
    // An unreadable layout ends the sync, while an unreadable card is only remembered, for
    // `may_be_unreadable_card`.
    if (problem.name == layout_file_name) {
      throw SyncFailure::other(fmt::format(
          "Orvu couldn't read the board's layout in {}: {} Mend the file, or remove it, and sync "
          "again.",
          problem.path, problem.message));
    }
    // The name is kept even if the text can't be read, so that an ID can be looked for in either.
    unreadable.push_back(problem.name);
    attempt(
        [&] { unreadable.push_back(read_research_text(setup.space.research_path(problem.name))); });
  }

  std::unordered_map<std::string, std::optional<SystemTime>> times;
  // Collected before the cards are moved out of `board` below.
  for (const CardEntry& entry : board.cards) times.emplace(entry.card.id, entry.modified);
  SyncedBoard synced{.link = setup.link,
                     .cards = IndexedCards(std::move(board.cards)),
                     .layout = IndexedLayout(board.layout)};
  for (const Collection& collection : setup.collections) {
    synced.collection_names.emplace(collection.key, collection.name);
  }
  synced.collection_keys = collection_tree(setup.collections, setup.link.collection);
  for (const auto& [group, key] : synced.link.groups) {
    // Deleted, or moved out of the linked collection.
    if (!synced.collection_keys.contains(key)) synced.dropped_groups.emplace(group, key);
  }
  // Dropping even one group marks the link as dirty, so the next save writes it without the group.
  // `dropped_groups` still has the pair for the rest of the pass.
  synced.link_dirty = std::erase_if(synced.link.groups, [&](const auto& group) {
                        return synced.dropped_groups.contains(group.first);
                      }) > 0;

  // Taken first, so that a mark made during the read shows at the first save.
  std::optional<FileInfo> state_file = file_info(setup.space.meta_path(sync_file_name));
  State state = load_sync_state(setup.space, setup.link);
  return SyncContext{.space = setup.space,
                     .remote = setup.remote,
                     .options = std::move(setup.options),
                     .notice = std::move(setup.notice),
                     .removal_notice = std::move(setup.removal_notice),
                     .clock = std::move(setup.clock),
                     .board = std::move(synced),
                     .state = std::move(state),
                     .saved_layout = std::move(board.layout),
                     .loaded_times = std::move(times),
                     .unreadable_cards = std::move(unreadable),
                     .state_file_seen = std::move(state_file)};
}

void add_notice(SyncContext& context, std::string text) {
  auto& notices = context.report.notices;
  // A problem met in several steps gives the same text each time and is told once.
  if (std::ranges::find(notices, text) == notices.end()) notices.push_back(std::move(text));
}

std::optional<Item> current_item(SyncContext& context, const std::string& key) {
  // A held item is answered without asking Zotero, so it is as old as the last fetch or save in
  // this pass. A fetched one joins the held items.
  if (const auto held = context.remote_items.find(key); held != context.remote_items.end()) {
    return held->second;
  }
  auto items = fetch_items_by_keys(context, {key});
  if (items.empty()) return std::nullopt;
  return std::move(items.front());
}

// Keys that Zotero gives no item for are simply absent from the result, so callers have to match
// items by key and not by position.
std::vector<Item> fetch_items_by_keys(SyncContext& context, const std::vector<std::string>& keys) {
  std::vector<Item> items;
  for (size_t start = 0; start < keys.size(); start += batch_size) {
    const auto end = keys.begin() + std::min(keys.size(), start + batch_size);
    for (Item& item : context.remote.items_by_keys({keys.begin() + start, end})) {
      items.push_back(std::move(item));
    }
  }
  for (const Item& item : items) context.remote_items.insert_or_assign(item.key, item);
  return items;
}

void save_card_if_changed(SyncContext& context, size_t index, Card card) {
  const CardEntry& loaded = context.board.cards[index];
  // The second test catches a card that differs in memory but would read back from its file as the
  // loaded one, which spares a write that changes nothing.
  if (card == loaded.card || read_back(card) == loaded.card) return;
  if (context.held_saves) return hold_save(context, index, std::move(card));
  take_saved_card(context, index, save_card_alone(context, loaded, std::move(card)));
}

void save_cards_together(SyncContext& context, const std::function<void()>& record) {
  // Calls can't be nested: an inner one would drop the saves that the outer one holds.
  context.held_saves.emplace();
  std::exception_ptr recorded;
  try {
    record();
  } catch (...) {
    recorded = std::current_exception();
  }
  // Moved out and reset before anything is written, so that saves made from here on go straight to
  // their files.
  std::vector<HeldSave> held = std::move(*context.held_saves);
  context.held_saves.reset();
  // Runs even when `record` threw, so that the cards it changed before that still reach their
  // files. If both fail, the failure of `record` is the one thrown.
  const std::exception_ptr unsaved = save_held(context, held);
  if (recorded) std::rethrow_exception(recorded);
  if (unsaved) failing_as_save([&] { std::rethrow_exception(unsaved); });
}

void save_sync_files(SyncContext& context) {
  const auto started = std::chrono::steady_clock::now();
  SyncedBoard& board = context.board;
  if (board.layout_dirty) {
    failing_as_save([&] {
      const auto lock = context.space.lock();
      // The last saved layout stands in for the disk's when that can't be read.
      Layout disk = context.saved_layout;
      attempt([&] { disk = read_layout(context.space); });
      Layout merged = overlay_layout_changes(context.saved_layout, board.layout.get(), disk);
      write_layout(context.space, merged, context.notice);
      board.layout = IndexedLayout(merged);
      // The merged layout becomes the base for the next comparison, so that the next save counts
      // only what the pass changes from here on.
      context.saved_layout = std::move(merged);
    });
    // Cleared only once the write has gone through, so a failure leaves the layout marked for the
    // next save. The link below is treated alike.
    board.layout_dirty = false;
    context.report.changed_files = true;
  }
  if (board.link_dirty) {
    write_link(context.space, board.link, context.notice);
    board.link_dirty = false;
  }
  // Written on each call, as the state has no dirty flag, and last, so that a failure with the
  // layout or link leaves the old state file in place.
  write_state_keeping_marks(context);
  context.last_save = std::chrono::steady_clock::now();
  context.save_time = context.last_save - started;
}

bool save_sync_files_now_and_then(SyncContext& context) {
  // After a save of 0.5 seconds the wait is 10 seconds. After one of 0.05 seconds it would be 1
  // second, so the minimum of 2 applies.
  const auto wait = std::max<std::chrono::steady_clock::duration>(
      save_interval, save_time_multiple * context.save_time);
  if (std::chrono::steady_clock::now() - context.last_save < wait) return false;
  save_sync_files(context);
  return true;
}

// When a step throws an `Error`, the work of the steps before it is saved if it wasn't yet. A
// normal end saves nothing by itself, so work since the last save then waits for another save.
void StepSaves::run(const std::function<void()>& steps) {
  try {
    steps();
  } catch (const Error&) {
    if (unsaved_) attempt([&] { save_sync_files(context_); });
    throw;
  }
}

void StepSaves::step_done(bool now) {
  if (now) {
    save_sync_files(context_);
    unsaved_ = false;
  } else {
    // A save that isn't due yet leaves `unsaved_` set, which tells `run` to save if a later step
    // throws.
    unsaved_ = !save_sync_files_now_and_then(context_);
  }
}

bool archive_card(SyncContext& context, size_t index) {
  const CardEntry& entry = context.board.cards[index];
  const bool removed = failing_as_save([&] {
    const auto lock = context.space.lock();
    // A file that no longer matches the loaded card was edited meanwhile. It stays, and the caller
    // gets `false`.
    if (read_card_file(context.space, entry.path).card != entry.card) return false;
    // Pruning would delete old removals, and a pass may remove many cards at once.
    remove_card(context.space, entry.path, Pruning::Skip, context.notice, context.removal_notice);
    return true;
  });
  if (!removed) return false;
  // Copied, because `entry` refers into the cards and can't be relied on once the card is removed.
  const std::string id = entry.card.id;
  context.board.cards.remove(index);
  context.board.layout.remove_card(id);
  // Removed from the base of the comparison too, so that the next layout save doesn't count the
  // place as a change and leaves alone what the disk then has for this card.
  remove_card_from_layout(context.saved_layout, id);
  context.report.changed_files = true;
  return true;
}

// Gives the card as it would be after a write and a load. If its text can't be parsed again, the
// card comes back unchanged.
Card read_back(const Card& card) {
  Card read = card;
  attempt([&] { read = parse_card_text(format_card_text(card)); });
  return read;
}

std::string card_label(const Card& card) {
  for (const auto& candidate : {card.title, card.quote, card.url}) {
    if (candidate && !is_blank(*candidate)) return label_of(*candidate);
  }
  if (!is_blank(card.note)) return label_of(card.note);
  return fmt::format("a {} card", name_of(card.kind));
}

std::string unit_label(const SyncContext& context, std::string_view unit_id) {
  const Card* card = context.board.cards.find(card_id_of_unit(unit_id));
  return card ? card_label(*card) : "a card";
}

bool may_be_unreadable_card(const SyncContext& context, const std::string& card_id) {
  // A mere mention of the ID in an unreadable file's text is enough, so `true` means only that the
  // card may be there.
  return std::ranges::any_of(context.unreadable_cards,
                             [&](const std::string& text) { return contains(text, card_id); });
}

// Takes a boolean as it stands, and a number as yes unless it is the integer 0: 1 means in the
// trash, while a string doesn't.
bool is_in_trash(const Item& item) {
  const Json& deleted = json_member(item.data, "deleted");
  if (deleted.is_boolean()) return deleted.get<bool>();
  return deleted.is_number() && !(deleted.is_number_integer() && deleted == 0);
}

// One collection of the linked tree is enough, be it the linked one or one nested below it.
bool is_in_space(const SyncContext& context, const Item& item) {
  return std::ranges::any_of(
      json_string_list(json_member(item.data, "collections")),
      [&](const auto& key) { return context.board.collection_keys.contains(key); });
}

std::optional<std::string> parent_key(const Item& item) {
  auto parent = json_string(json_member(item.data, "parentItem"));
  // An empty key means no parent, just like a missing one.
  if (parent && parent->empty()) return std::nullopt;
  return parent;
}

std::optional<FileStamp> file_stamp(const Path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  const auto written = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  // The epoch of the file clock differs between platforms, so the time is first converted to the
  // system clock, which counts from 1970.
  const auto since_1970 = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::file_clock::to_sys(written).time_since_epoch());
  // A time before 1970 would wrap round in the unsigned stamp: -1 would become
  // 18446744073709551615.
  if (since_1970.count() < 0) return std::nullopt;
  return FileStamp{size, static_cast<uint64_t>(since_1970.count())};
}

// Gives nothing both for a card without a file and for one whose file can't be resolved.
std::optional<Path> attachment_path(const SyncContext& context, const Card& card) {
  std::optional<Path> path;
  if (card.file) attempt([&] { path = resolve_research_file(context.space, *card.file); });
  return path;
}

uint64_t now_seconds(const SyncContext& context) {
  // A clock given at setup replaces the system's. Without one, a system time before 1970 counts as
  // 0 rather than wrapping round.
  if (context.clock) return context.clock();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return seconds.count() < 0 ? 0 : static_cast<uint64_t>(seconds.count());
}

}  // namespace orvu::zotero

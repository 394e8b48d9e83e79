#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "research/zotero/link/link.h"
#include "research/zotero/mapping/item_data.h"

namespace orvu::zotero {

/// Tells whether an attachment has changed since it last went to or came from Zotero.
struct FileStamp {
  uint64_t size = 0;
  /// In milliseconds since 1970.
  uint64_t modified = 0;

  bool operator==(const FileStamp&) const = default;
};

/// A card, or a card's note, that has a Zotero item: both sides as the last sync left them.
struct Unit {
  std::string key;
  uint64_t version = 0;
  /// What `build_item_fields` gave for the card.
  ItemData local = {};
  /// What `remote_item_fields` gave for the item.
  ItemData remote = {};
  std::optional<FileStamp> file = {};
  /// The digest of the file that Zotero stores.
  std::optional<std::string> md5 = {};

  bool operator==(const Unit&) const = default;

  static constexpr auto record() {
    return Record{"Unit",
                  Field{"key", &Unit::key},
                  Field{"version", &Unit::version},
                  Field{"local", &Unit::local}.defaulted(),
                  Field{"remote", &Unit::remote}.defaulted(),
                  Field{"file", &Unit::file}.omitted_when_empty(),
                  Field{"md5", &Unit::md5}.omitted_when_empty()};
  }
};

/// What the last synchronisation of a space agreed on: the base of the next one's merges.
struct State {
  /// The collection for which this state was started.
  std::string collection;
  /// The library version up to which changes have been taken in.
  uint64_t version = 0;
  /// By unit id (see unit_id.h).
  std::map<std::string, Unit> units = {};
  /// The cards of which the user knows that they can't go to Zotero while uploads are off.
  std::set<std::string> told = {};
  /// When a card's file was last refused for lack of storage, in seconds since 1970.
  std::map<std::string, uint64_t> quota = {};
  /// The cards brought back here with an Undo of their removal. The removal's sync may have put
  /// their items in Zotero's trash already, and the next pass takes them out again.
  std::set<std::string> restored = {};
  /// The units whose items a pass moved to Zotero's trash, by unit id, each at the library version
  /// of that move, so that an Undo of the card's removal binds the card to its item as the last
  /// sync left them. The newest `kept_trashed_units` stay.
  std::map<std::string, Unit> trashed = {};

  bool operator==(const State&) const = default;

  static constexpr auto record() {
    return Record{"State",
                  Field{"collection", &State::collection}.defaulted(),
                  Field{"version", &State::version}.defaulted(),
                  Field{"units", &State::units}.defaulted(),
                  Field{"told", &State::told}.defaulted(),
                  Field{"quota", &State::quota}.defaulted(),
                  Field{"restored", &State::restored}.omitted_when_empty(),
                  Field{"trashed", &State::trashed}.omitted_when_empty()};
  }
};

/// As many as the removed-cards archive keeps removals, a card and its note each.
inline constexpr size_t kept_trashed_units = 60;

/// Moves the unit of `unit_id` into `trashed` at the library version `version`, dropping the oldest
/// beyond `kept_trashed_units`.
void keep_trashed_unit(State& state, const std::string& unit_id, uint64_t version);

/// Puts the kept unit of `unit_id` back among the units when its item has `key` and the id has no
/// unit, and drops it from `trashed` either way.
void bring_trashed_unit_back(State& state, const std::string& unit_id, const std::string& key);

/// A fresh state when the file is missing, damaged or made for another collection. Units whose key
/// is no `is_item_key` are left out.
State load_sync_state(const ResearchSpace& space, const Link& link);

/// Throws `SyncFailure`.
void write_sync_state(const ResearchSpace& space, const State& state, const WriteNotice& notice);

/// The cards that the state file marks as restored here; none when it can't be read.
std::set<std::string> restored_marks(const ResearchSpace& space);

/// Marks the card as brought back here after its removal. A space that has never synced has no
/// state and needs no mark. Throws `SyncFailure` when the state can't be written.
void mark_restored_here(const ResearchSpace& space, const std::string& card_id,
                        const WriteNotice& notice);

struct MappedKey {
  std::string unit_id;
  std::string key;
};

/// Those of `unit_ids` that have a unit, in order, each with its key, unless that is `left_out`.
std::vector<MappedKey> mapped_keys(const std::vector<std::string>& unit_ids, const State& state,
                                   const std::set<std::string>& left_out);

}  // namespace orvu::zotero

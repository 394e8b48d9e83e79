/*
 * Keeps what the last sync of a space agreed on in a JSON file in the hidden folder. Loading
 * filters it or starts it over, and writing dumps the whole `State`. In between, callers change it
 * in memory, where units move between `units` and `trashed`. Restored marks are read and set
 * directly in the file, outside a loaded state.
 */
#include "research/zotero/link/state.h"

#include "research/zotero/failure.h"
#include "research/zotero/json_values.h"
#include "research/zotero/record_file.h"

namespace orvu {

template <>
struct JsonCodec<zotero::FileStamp> {
  static Json encode(const zotero::FileStamp& stamp) { return {stamp.size, stamp.modified}; }

  static zotero::FileStamp decode(const Json& json) {
    const auto numbers = decode_json<std::vector<uint64_t>>(json);
    // A stamp is an array with the size first, such as [2048, 5000]. Any other length is refused,
    // which keeps the indexing below in range.
    if (numbers.size() != 2) throw wrong_json_type(json, "a size and a time");
    return {numbers[0], numbers[1]};
  }
};

template <>
struct JsonCodec<std::set<std::string>> {
  static Json encode(const std::set<std::string>& texts) { return texts; }

  static std::set<std::string> decode(const Json& json) {
    const auto texts = decode_json<std::vector<std::string>>(json);
    return {texts.begin(), texts.end()};
  }
};

namespace zotero {
namespace {

// Brings the members of each value into one order, so that their order in the file makes no
// difference to later comparisons.
void sort_values(ItemData& data) {
  for (auto& [name, value] : data) value = with_sorted_members(std::move(value));
}

State read_state_file(const ResearchSpace& space) {
  return read_record_file<State>(space.meta_path(sync_file_name),
                                 {"units", "quota", "local", "remote", "trashed"});
}

}  // namespace

State load_sync_state(const ResearchSpace& space, const Link& link) {
  State state;
  attempt([&] { state = read_state_file(space); });
  // Versions and units of another collection say nothing about this one, so all of it starts over,
  // with the version back at 0.
  if (state.collection != link.collection) return {.collection = link.collection};

  for (auto* units : {&state.units, &state.trashed}) {
    std::erase_if(*units, [](const auto& entry) { return !is_item_key(entry.second.key); });
    for (auto& [id, unit] : *units) {
      sort_values(unit.local);
      sort_values(unit.remote);
    }
  }
  return state;
}

void write_sync_state(const ResearchSpace& space, const State& state, const WriteNotice& notice) {
  failing_as_save([&] {
    write_file_with_saving_temp(space.meta_path(sync_file_name), dump_json(encode_json(state)),
                                notice);
  });
}

void keep_trashed_unit(State& state, const std::string& unit_id, uint64_t version) {
  auto unit = state.units.extract(unit_id);
  if (!unit) return;
  unit.mapped().version = version;
  state.trashed.insert_or_assign(unit_id, std::move(unit.mapped()));
  // The lowest library version goes first: with 60 units kept at versions 1 to 60, adding one at
  // 61 drops the one at 1.
  while (state.trashed.size() > kept_trashed_units) {
    state.trashed.erase(std::ranges::min_element(
        state.trashed, {}, [](const auto& entry) { return entry.second.version; }));
  }
}

void bring_trashed_unit_back(State& state, const std::string& unit_id, const std::string& key) {
  auto kept = state.trashed.extract(unit_id);
  // `try_emplace` leaves a unit that the id already has untouched. A different key means that the
  // kept unit describes another item, so it isn't bound to the card.
  if (kept && kept.mapped().key == key) state.units.try_emplace(unit_id, std::move(kept.mapped()));
}

std::set<std::string> restored_marks(const ResearchSpace& space) {
  State state;
  attempt([&] { state = read_state_file(space); });
  return std::move(state.restored);
}

void mark_restored_here(const ResearchSpace& space, const std::string& card_id,
                        const WriteNotice& notice) {
  // The pass reads the marks again under this lock before it writes the state.
  const auto lock = space.lock();
  // Stays empty when the file can't be read, so that an unreadable file isn't replaced by a state
  // that holds nothing but this mark. A card that is already marked causes no write either.
  std::optional<State> state;
  attempt([&] { state = read_state_file(space); });
  if (!state || !state->restored.insert(card_id).second) return;
  write_sync_state(space, *state, notice);
}

std::vector<MappedKey> mapped_keys(const std::vector<std::string>& unit_ids, const State& state,
                                   const std::set<std::string>& left_out) {
  std::vector<MappedKey> mapped;
  for (const std::string& id : unit_ids) {
    const auto unit = state.units.find(id);
    // Units are looked up one id at a time to keep the order of `unit_ids`, which the map's own
    // order would lose.
    if (unit == state.units.end() || left_out.contains(unit->second.key)) continue;
    mapped.push_back({id, unit->second.key});
  }
  return mapped;
}

}  // namespace zotero
}  // namespace orvu

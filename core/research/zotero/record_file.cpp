/*
 * Parses JSON strictly first; only when that fails does it parse again with the last key winning,
 * then walk the text to let repeated map entries through but throw on a repeated record member.
 */
#include "research/zotero/record_file.h"

#include <set>

#include "base/text.h"

namespace orvu::zotero {
namespace {

struct OpenObject {
  bool is_map;
  std::set<std::string> names = {};
};

void refuse_repeated_members(std::string_view text, MapMembers maps) {
  std::vector<OpenObject> open;
  std::string last_name;
  const auto watch = [&](int, Json::parse_event_t event, const Json& parsed) {
    // An object that is a member's value starts right after its key, so `last_name` then names
    // that member.
    if (event == Json::parse_event_t::object_start) open.push_back({is_one_of(last_name, maps)});
    if (event == Json::parse_event_t::object_end) open.pop_back();
    if (event == Json::parse_event_t::key) {
      last_name = json_text(parsed);
      if (!open.back().is_map && !open.back().names.insert(last_name).second) {
        throw JsonError("duplicate field `{}`", last_name);
      }
    }
    return true;
  };
  std::ignore = Json::parse(text, watch);
}

}  // namespace

Json parse_record_text(std::string_view text, MapMembers maps) {
  try {
    return parse_json(text, RepeatedKeys::Refuse);
  } catch (const JsonError&) {
    Json value = parse_json(text, RepeatedKeys::LastWins);
    refuse_repeated_members(text, maps);
    return value;
  }
}

}  // namespace orvu::zotero

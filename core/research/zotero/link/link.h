#pragma once

#include <map>
#include <optional>
#include <string>

#include "research/space.h"
#include "research/store_writer.h"
#include "research/zotero/library.h"

namespace orvu::zotero {

/// The name of both the link file in the research folder and the state file in the hidden one.
inline constexpr const char* sync_file_name = "zotero.json";

/// The collection that mirrors a research space. It lies beside the cards and travels with them.
struct Link {
  LibraryRef library;
  std::string collection;
  /// The key of each board group's subcollection, by the group's id.
  std::map<std::string, std::string> groups = {};

  bool operator==(const Link&) const = default;

  static constexpr auto record() {
    return Record{"Link", Field{"library", &Link::library}, Field{"collection", &Link::collection},
                  Field{"groups", &Link::groups}.defaulted()};
  }
};

/// Nothing when the file is missing, unreadable or damaged: the space then isn't linked.
std::optional<Link> read_link(const ResearchSpace& space);

/// Throws `SyncFailure`.
void write_link(const ResearchSpace& space, const Link& link, const WriteNotice& notice);

}  // namespace orvu::zotero

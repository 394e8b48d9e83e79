/*
 * Loads and stores a space's link to Zotero as a JSON file, under the same name both ways.
 */
#include "research/zotero/link/link.h"

#include "research/zotero/failure.h"
#include "research/zotero/record_file.h"

namespace orvu::zotero {

std::optional<Link> read_link(const ResearchSpace& space) {
  std::optional<Link> link;
  attempt([&] { link = read_record_file<Link>(space.research_path(sync_file_name), {"groups"}); });
  return link;
}

void write_link(const ResearchSpace& space, const Link& link, const WriteNotice& notice) {
  // A write that fails with an `Error` reaches the caller as `SyncFailure::save`.
  failing_as_save([&] {
    write_file_with_saving_temp(space.research_path(sync_file_name),
                                dump_pretty_json(encode_json(link)) + "\n", notice);
  });
}

}  // namespace orvu::zotero

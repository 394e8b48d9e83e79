/*
 * Opens a sync context over a hand-made collection tree, without running a pass, and checks which
 * groups and collections the context keeps.
 */
#include "research/zotero/sync/run_sync.h"

#include <gmock/gmock.h>

#include "research/zotero/link/link.h"
#include "testing/temp_folder.h"

namespace orvu::zotero {
namespace {

TEST(ZoteroSyncRun, BoardGroupsKeepOnlySubcollectionsBelowTheLinkedCollection) {
  TempFolder project;
  ResearchSpaces spaces;
  const ResearchSpace space = spaces.resolve_research_space(project.path());
  // Never reached: opening a pass only reads what it is given and the space's files.
  ZoteroClient client{"https://127.0.0.1:1", "AbCdEfGhIjKlMnOpQrStUv12", {}};
  ZoteroApi api{client, {}};
  ApiRemote remote{api};

  // DEEP0001 stands before its ancestors, so the list's order can't decide what belongs: its
  // parents lead through CHILD001 to LINKED01, while MOVED001 sits beside LINKED01 under TOP00001.
  const std::vector<Collection> collections = {
      {.key = "DEEP0001", .name = "Deep", .parent_collection = "CHILD001"},
      {.key = "LINKED01", .name = "research", .parent_collection = "TOP00001"},
      {.key = "CHILD001", .name = "Reading", .parent_collection = "LINKED01"},
      {.key = "MOVED001", .name = "Moved", .parent_collection = "TOP00001"},
      {.key = "TOP00001", .name = "Orvu"},
  };
  const Link link{.library = {},
                  .collection = "LINKED01",
                  .groups = {{"g1", "DEEP0001"}, {"g2", "MOVED001"}, {"g3", "GONE0001"}}};
  const SyncContext context = open_sync_context(
      {.space = space, .remote = remote, .link = link, .collections = collections});

  EXPECT_EQ(context.board.link.groups, (std::map<std::string, std::string>{{"g1", "DEEP0001"}}));
  // Dropping g2, whose collection lies outside the linked one, and g3, whose key isn't listed,
  // makes the link differ from the one passed in.
  EXPECT_TRUE(context.board.link_dirty);
  EXPECT_EQ(context.board.collection_keys,
            (std::set<std::string>{"LINKED01", "CHILD001", "DEEP0001"}));
}

}  // namespace
}  // namespace orvu::zotero

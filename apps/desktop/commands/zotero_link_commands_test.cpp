#include "commands/zotero_link_commands.h"

#include <future>

#include "commands/testing/command_test.h"
#include "commands/zotero_account_commands.h"
#include "platform/files.h"
#include "research/card_files.h"
#include "testing/keychain.h"
#include "testing/stand_in.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class ZoteroLinkCommands : public CommandTest {
 protected:
  // The members below are built before this body runs, so `from_environment` reads the environment
  // as they have left it.
  ZoteroLinkCommands() {
    const auto services = ServiceAddresses::from_environment();
    add_zotero_account_commands(commands, services);
    add_zotero_link_commands(commands, services, spaces, busy, watch);
    project.write("main.tex", "\\documentclass{article}");
  }

  // For calls that should succeed or answer "busy". Tests that expect an error spell out the same
  // arguments for `failure` instead.
  Json enable(const std::string& name = "Thesis") {
    return call("zotero_enable",
                {{"root", project.path().string()}, {"library", user}, {"name", name}});
  }
  /// The collections of the user library, as name and parent name.
  std::vector<std::pair<std::string, std::string>> collections() {
    const Json all = zotero.call("dump", zotero.text("userLibrary"))["collections"];
    std::vector<std::pair<std::string, std::string>> named;
    // A collection names its parent by key, so the parent's name takes a second lookup in the same
    // dump. A top collection has no string there and gets "" as its parent name.
    for (const auto& [key, collection] : all.items()) {
      const Json& parent = collection["data"]["parentCollection"];
      named.emplace_back(collection["data"]["name"],
                         parent.is_string() ? all[parent.get<std::string>()]["data"]["name"] : "");
    }
    // Sorting by name keeps the expectations independent of the collections' keys. Capitals come
    // first in byte order, so "Orvu" stands before "research".
    std::ranges::sort(named);
    return named;
  }

  StandIn zotero{"zotero-web"};
  PrivateKeychain keychain;
  // Has to stay above the two variables, whose values are folders inside it.
  TempFolder home;
  ScopedVariable data{"XDG_DATA_HOME", home.folder("data").string()};
  ScopedVariable documents{"XDG_DOCUMENTS_DIR", home.folder("documents").string()};
  TempFolder project;
  ResearchSpaces spaces;
  zotero::ZoteroSyncState busy;
  ProjectWatch watch;
  const Json user = {{"type", "user"}, {"id", 7}};
  // Built from `project`, so it has to stay below that member.
  const Path link_file = project.path() / "research/zotero.json";
};

TEST_F(ZoteroLinkCommands, ConnectingRecordsTheAccountAndKeepsTheKeyInTheKeychain) {
  EXPECT_EQ(call("zotero_account"), nullptr);
  EXPECT_EQ(failure("zotero_connect", {{"key", "too short"}}),
            "That doesn't look like a Zotero API key. A key has 24 letters and digits.");
  // The blank and the newline around the key must be trimmed off before its length is judged, or
  // this call would fail like the one above.
  const Json account = call("zotero_connect", {{"key", " " + zotero.text("key") + "\n"}});
  EXPECT_EQ(account["username"], "ada");
  EXPECT_EQ(account["libraries"][1],
            (Json{{"ref", {{"type", "group"}, {"id", 12}}}, {"name", "Lab"}, {"writable", true}}));
  EXPECT_EQ(call("zotero_account"), account);
  EXPECT_EQ(call("zotero_refresh_account"), account);

  // `XDG_DATA_HOME` points into `home`, which is why the account file is found there. It may hold
  // the account's details but not the key itself.
  const std::string text = read_file(home.path() / "data/app.orvu.Orvu/zotero-account.json");
  EXPECT_EQ(text.find(zotero.text("key")), std::string::npos);

  EXPECT_EQ(call("zotero_disconnect"), nullptr);
  EXPECT_EQ(call("zotero_account"), nullptr);
  EXPECT_EQ(call("zotero_refresh_account"), nullptr);
  // Without an account, linking fails with a structured error instead of plain text, so the whole
  // object is compared, `retryAfter` included.
  EXPECT_EQ(failure("zotero_enable",
                    {{"root", project.path().string()}, {"library", user}, {"name", ""}}),
            (Json{{"kind", "auth"},
                  {"message", "Connect your Zotero account in Settings to sync."},
                  {"retryAfter", nullptr}}));
}

TEST_F(ZoteroLinkCommands, ASpaceGetsAChildOfTheOrvuCollectionAndKeepsIt) {
  call("zotero_connect", {{"key", zotero.text("key")}});
  EXPECT_EQ(call("zotero_space", {{"root", project.path().string()}}), nullptr);

  // The blanks around the name are dropped: the collection is called "Thesis", and the "Orvu"
  // collection above it is made in the same call.
  const Json link = enable("  Thesis  ");
  ASSERT_EQ(link["status"], "done");
  EXPECT_THAT(collections(), ElementsAre(std::pair{"Orvu", ""}, std::pair{"Thesis", "Orvu"}));
  EXPECT_EQ(call("zotero_space", {{"root", project.path().string()}}), link["result"]);
  EXPECT_EQ(read_file(link_file).back(), '\n');

  // Linked already: the name no longer matters and nothing is written.
  project.write("research/zotero.json", read_file(link_file) + " ");
  // The space added above is a marker. Had the command written the link again, the file would end
  // in a newline as before.
  EXPECT_EQ(enable("Other"), link);
  EXPECT_EQ(read_file(link_file).back(), ' ');

  // Unlinked, then linked again: the same collections are found by their names.
  EXPECT_EQ(call("zotero_disable", {{"root", project.path().string()}}), nullptr);
  // Turning sync off twice is no error; the second call finds no link and answers null as well.
  EXPECT_EQ(call("zotero_disable", {{"root", project.path().string()}}), nullptr);
  EXPECT_FALSE(file_info(link_file));
  EXPECT_EQ(enable(), link);
  EXPECT_EQ(enable(" ")["result"], link["result"]);

  // Its collection deleted in Zotero: a new child of the same top collection.
  zotero.call("deleteCollection", zotero.text("userLibrary"), link["result"]["collection"]);
  // The link file still names the deleted collection, so enabling has to look for it in the
  // library rather than rely on the file. The empty name falls back to "research", and "Orvu" is
  // reused, not doubled.
  const Json relinked = enable("");
  EXPECT_NE(relinked["result"]["collection"], link["result"]["collection"]);
  EXPECT_THAT(collections(), ElementsAre(std::pair{"Orvu", ""}, std::pair{"research", "Orvu"}));
}

TEST_F(ZoteroLinkCommands, ABusySpaceIsAnsweredAtOnce) {
  // The path ends in a slash here and in the sync call below, but not in `enable`. All three
  // spellings must resolve to the same space, or the guard would not be noticed.
  const ResearchSpace space = spaces.resolve_research_space(project.path() / "");
  const auto guard = busy.begin_sync_guard(space);
  // No account is connected in this test, so "busy" rather than an auth error shows that the guard
  // is looked at first.
  EXPECT_EQ(enable(), (Json{{"status", "busy"}}));
  EXPECT_EQ(call("zotero_sync", {{"root", project.path().string() + "/"}, {"uploadFiles", false}}),
            (Json{{"status", "busy"}}));
  // The answer came without any request to the service.
  EXPECT_THAT(zotero.call("requests"), IsEmpty());
  // While the first guard lives, a second one for the same space is refused, which shows as a
  // false value.
  EXPECT_FALSE(busy.begin_sync_guard(spaces.resolve_research_space(project.path())));
}

TEST_F(ZoteroLinkCommands, TurningSyncOffWaitsForARunningSyncThatWouldWriteItsFilesBack) {
  call("zotero_connect", {{"key", zotero.text("key")}});
  enable();
  // Set before the sync starts, so that its request for the collections can't slip through before
  // the hold is in place.
  zotero.call("hold", Json{{"method", "GET"}, {"path", "/collections"}}, 1);
  // `std::launch::async` is needed: a deferred call would not start until `get`, and the wait
  // below would be for a request that nobody sends.
  auto syncing = std::async(std::launch::async, [&] {
    return call("zotero_sync", {{"root", project.path().string()}, {"uploadFiles", false}});
  });
  zotero.call("waitForHeld");
  auto disabling = std::async(std::launch::async, [&] {
    return call("zotero_disable", {{"root", project.path()}});
  });
  zotero.call("release");
  EXPECT_EQ(syncing.get()["status"], "done");
  disabling.get();
  // Checked only after both commands have ended. A sync that outlived the disabling could put
  // either file back, and the space would look linked again.
  EXPECT_FALSE(is_regular_file(link_file));
  EXPECT_FALSE(is_regular_file(project.path() / ".orvu/zotero.json"));
  EXPECT_EQ(call("zotero_space", {{"root", project.path()}}), nullptr);
}

TEST_F(ZoteroLinkCommands, AFileIsNoSpace) {
  const Path file = project.write("notes.txt", "");
  // All three commands must give this same reason; for `zotero_enable` it is the `message` of a
  // structured error.
  const std::string reason = file.string() + " isn't a folder.";
  EXPECT_EQ(failure("zotero_space", {{"root", file.string()}}), reason);
  EXPECT_EQ(failure("zotero_disable", {{"root", file.string()}}), reason);
  EXPECT_EQ(failure("zotero_enable",
                    {{"root", file.string()}, {"library", user}, {"name", ""}})["message"],
            reason);
}

TEST_F(ZoteroLinkCommands, ASyncTakesTheCardsToTheLinkedCollectionAndThenHasNothingToDo) {
  const Json sync_arguments = {{"root", project.path().string()}, {"uploadFiles", true}};
  // Neither account nor link exists yet, and the missing link is what gets reported.
  EXPECT_EQ(failure("zotero_sync", sync_arguments).value("kind", ""), "notLinked");
  call("zotero_connect", {{"key", zotero.text("key")}});
  const std::string collection = enable()["result"]["collection"];

  create_card_file(spaces.resolve_research_space(project.path()),
                   {.id = "link0001",
                    .kind = CardKind::Link,
                    .title = "Analytical Engine",
                    .url = "https://example.org/engine",
                    .created = "2024-01-01T00:00:00Z",
                    .note = "Read **twice**."},
                   {});
  const Json first = call("zotero_sync", sync_arguments);
  ASSERT_EQ(first["status"], "done");
  EXPECT_GE(first["result"]["pushed"], 1);
  const Json items = zotero.call("dump", zotero.text("userLibrary"))["items"];
  // Counts the items that carry the card's title and lie in the linked collection alone. `value`
  // supplies "" for items that have no title.
  const auto in_collection = std::ranges::count_if(items.items(), [&](const auto& entry) {
    return entry.value()["data"].value("title", "") == "Analytical Engine" &&
           entry.value()["data"]["collections"] == Json::array({collection});
  });
  EXPECT_EQ(in_collection, 1);

  size_t requests = zotero.call("requests").size();
  // Nothing changed since the first sync, so all counts are zero. A sync that took its own earlier
  // push for a remote change would show up here.
  EXPECT_EQ(call("zotero_sync", sync_arguments), (Json{{"status", "done"},
                                                       {"result",
                                                        {{"pulled", 0},
                                                         {"pushed", 0},
                                                         {"removed", 0},
                                                         {"changedFiles", false},
                                                         {"notices", Json::array()}}}}));
  for (const Json& request : zotero.call("requests")) {
    if (requests-- > 0) continue;
    EXPECT_EQ(request["method"], "GET") << request["target"];
  }

  // Unlike `enable`, a sync doesn't replace a deleted collection; it reports `collectionMissing`
  // and leaves the choice to the caller.
  zotero.call("deleteCollection", zotero.text("userLibrary"), collection);
  EXPECT_EQ(failure("zotero_sync", sync_arguments).value("kind", ""), "collectionMissing");
  call("zotero_disconnect");
  // The collection is still missing, yet the absent account is what gets reported, so the account
  // is checked first.
  EXPECT_EQ(failure("zotero_sync", sync_arguments),
            (Json{{"kind", "auth"},
                  {"message", "Connect your Zotero account in Settings to sync."},
                  {"retryAfter", nullptr}}));
}

}  // namespace
}  // namespace orvu

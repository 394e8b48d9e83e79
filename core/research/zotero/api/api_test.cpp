#include "research/zotero/api/api.h"

#include <gmock/gmock.h>

#include <future>
#include <set>

#include "base/hash.h"
#include "research/zotero/account.h"
#include "testing/checks.h"
#include "testing/stand_in.h"

namespace orvu::zotero {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

const LibraryRef user_library{LibraryKind::User, 7};

class ZoteroWebApi : public testing::Test {
 protected:
  StandIn zotero{"zotero-web"};
  const std::string lib = zotero.text("userLibrary");
  ZoteroClient client{zotero.text("api"), zotero.text("key"), {}};
  ZoteroApi api{client, user_library};

  std::string add_item(const Json& data) { return zotero.call("createItem", lib, data)["key"]; }
  Json stored(const std::string& key) { return zotero.call("dump", lib)["items"][key]; }
  /// The targets of the requests that reached the API so far.
  std::vector<std::string> targets() {
    // Requests with another origin, such as those to the file storage, are left out.
    std::vector<std::string> all;
    for (const Json& request : zotero.call("requests")) {
      if (request["origin"] == "api") all.push_back(request["target"]);
    }
    return all;
  }

  void TearDown() override { EXPECT_THAT(zotero.call("keyLeaks"), IsEmpty()); }
};

Json webpage(const std::string& title) {
  return {{"itemType", "webpage"}, {"title", title}};
}

// Turns an outcome into text, so that a failed comparison shows Zotero's reason instead of an
// unreadable variant.
std::string failure_text(const WriteOutcome& outcome) {
  if (const auto* failed = std::get_if<Failed>(&outcome)) return failed->reason;
  return std::holds_alternative<Conflict>(outcome) ? "conflict" : "saved";
}

TEST_F(ZoteroWebApi, ChangedItemsComePageByPageWithTheLibraryVersion) {
  // At 100 entries a page, 230 items make pages of 100, 100 and 30, which covers full pages and a
  // short last one.
  for (int n = 0; n < 230; ++n) add_item(webpage(fmt::format("Page {}", n)));
  const uint64_t version = zotero.call("dump", lib)["version"];

  const ChangedItems changed = api.items_since(0);
  EXPECT_THAT(changed.items, SizeIs(230));
  EXPECT_EQ(changed.version, version);
  EXPECT_FALSE(changed.keep_version);
  // Each start is the number of entries received so far: 0, 100, then 200.
  EXPECT_THAT(targets(), ElementsAre(HasSubstr("&limit=100&start=0"), HasSubstr("&start=100"),
                                     HasSubstr("&start=200")));

  // `since` is exclusive: asking from the current version returns nothing and leaves the version
  // as it was.
  const ChangedItems none = api.items_since(version);
  EXPECT_THAT(none.items, IsEmpty());
  EXPECT_EQ(none.version, version);
}

TEST_F(ZoteroWebApi, AnEditBetweenPagesKeepsTheVersionAndRepeatsNoItem) {
  std::vector<std::string> keys;
  for (int n = 0; n < 150; ++n) keys.push_back(add_item(webpage(fmt::format("Page {}", n))));
  // Stops the request for the second page, so the edit below falls after the first page was read.
  zotero.call("hold", Json{{"path", "start=100"}});

  // The listing blocks in the held request, so it needs a thread of its own. A deferred launch
  // would start it at `get()`, after the wait for a held request that had not been sent.
  auto listing = std::async(std::launch::async, [&] { return api.items_since(0); });
  zotero.call("waitForHeld");
  // The oldest item, still to come on the second page, moves to the first.
  zotero.call("editItem", lib, keys.front(), Json{{"title", "Edited"}});
  zotero.call("release");
  const ChangedItems changed = listing.get();

  // The edit raised the library version, so the second page reports another version than the
  // first.
  EXPECT_TRUE(changed.keep_version);
  // The edited item moves to the front and pushes the last item of page one onto page two, which
  // then repeats it. `insert` reports false for a key that came twice.
  std::set<std::string> distinct;
  for (const Item& item : changed.items) EXPECT_TRUE(distinct.insert(item.key).second) << item.key;
}

TEST_F(ZoteroWebApi, ItemsByKeysGoFiftyAtATimeAndOnlyWellFormedKeysAreSent) {
  std::vector<std::string> keys;
  for (int n = 0; n < 51; ++n) keys.push_back(add_item(webpage(fmt::format("Page {}", n))));
  // Well formed but unknown: it is sent, and no item comes back for it.
  keys.push_back("ZZZZZZZZ");
  // Not a key at all. Sent as it is, it would become part of the request's address.
  keys.push_back("../../keys/current");

  EXPECT_THAT(api.items_by_keys(keys), SizeIs(51));
  // The 51 created keys and the unknown one make 52, so the batches hold 50 and 2.
  EXPECT_THAT(targets(), ElementsAre(HasSubstr("limit=50"), HasSubstr("limit=50")));
  // An empty list sends nothing, so the number of targets stays at 2.
  EXPECT_THAT(api.items_by_keys({}), IsEmpty());
  EXPECT_THAT(targets(), SizeIs(2));
}

TEST_F(ZoteroWebApi, DeletedItemsAreThoseGoneForGood) {
  const std::string gone = add_item(webpage("Gone"));
  const std::string trashed = add_item(webpage("Trashed"));
  // Read after both items were created, so that just the deletion and the trashing come later.
  const uint64_t since = zotero.call("dump", lib)["version"];
  zotero.call("deleteItem", lib, gone);
  zotero.call("trashItem", lib, trashed);
  // Trashing changes an item but doesn't delete it, so the trashed key isn't listed.
  EXPECT_THAT(api.deleted_since(since), ElementsAre(gone));
  EXPECT_THAT(api.deleted_since(zotero.call("dump", lib)["version"]), IsEmpty());
}

TEST_F(ZoteroWebApi, CollectionsAreCreatedAndListed) {
  const Collection top = api.create_collection("Orvu", std::nullopt);
  const Collection child = api.create_collection("research", top.key);
  EXPECT_EQ(child.parent_collection, top.key);

  const auto listed = api.collections();
  ASSERT_THAT(listed, SizeIs(2));
  EXPECT_EQ(listed[0].name, "Orvu");
  EXPECT_EQ(listed[0].parent_collection, std::nullopt);
  EXPECT_EQ(listed[1].parent_collection, top.key);

  // The parent key is well formed but unknown. Zotero reports that inside an otherwise successful
  // answer, and its message must reach the error text.
  EXPECT_EQ(
      failure_of([&] { api.create_collection("Lost", "QQQQQQQQ"); }),
      "Zotero answered in a way Orvu didn't expect: Parent collection QQQQQQQQ doesn't exist");
}

TEST_F(ZoteroWebApi, WritesGiveOneOutcomePerItemInOrder) {
  std::vector<Json> created;
  for (int n = 0; n < 120; ++n) created.push_back(webpage(fmt::format("Card {}", n)));
  const auto outcomes = api.post_items(created);
  ASSERT_THAT(outcomes, SizeIs(120));
  // 120 items go out as 50, 50 and 20.
  EXPECT_THAT(targets(), SizeIs(3));
  const Item first = std::get<Saved>(outcomes.front()).item;
  EXPECT_EQ(first.data["title"], "Card 0");
  // The last outcome has index 19 in the third answer, so this also checks that outcomes are
  // matched within their own batch.
  EXPECT_EQ(std::get<Saved>(outcomes.back()).item.data["title"], "Card 119");

  const std::string other = std::get<Saved>(outcomes[1]).item.key;
  const uint64_t other_version = std::get<Saved>(outcomes[1]).item.version;
  // Raises the item's version, which makes `other_version` stale for the update below.
  zotero.call("editItem", lib, other, Json{{"title", "Changed in Zotero"}});

  // One batch mixes a good update, a stale one, an unknown key and two invalid items: a refused
  // entry must not affect its neighbours or shift their outcomes.
  const std::vector<Json> updates = {
      {{"key", first.key}, {"version", first.version}, {"title", "Renamed"}},
      {{"key", other}, {"version", other_version}, {"title", "Stale"}},
      {{"key", "QQQQQQQQ"}, {"version", 1}, {"title", "Unknown"}},
      {{"itemType", "webpage"}, {"publisher", "No such field"}},
      {{"itemType", "webpage"}, {"tags", {"plain"}}},
  };
  const auto answers = api.post_items(updates);
  ASSERT_THAT(answers, SizeIs(5));
  const Saved& renamed = std::get<Saved>(answers[0]);
  // The update sent no "url", so finding one shows that the outcome holds the whole item as Zotero
  // returned it.
  EXPECT_EQ(renamed.item.data["url"], "");
  EXPECT_GT(renamed.item.version, first.version);
  EXPECT_EQ(failure_text(answers[1]), "conflict");
  EXPECT_EQ(failure_text(answers[3]), "'publisher' is not a valid field for type 'webpage'");
  EXPECT_EQ(failure_text(answers[4]), "Tags must be objects");
  EXPECT_EQ(failure_text(answers[2]), "Item QQQQQQQQ doesn't exist");
  EXPECT_EQ(stored(first.key)["data"]["title"], "Renamed");
  // The refused update left the edit made in Zotero as it was.
  EXPECT_EQ(stored(other)["data"]["title"], "Changed in Zotero");

  // Sends the title that the item already has, at its current version, so there is nothing to
  // change.
  const Saved same = std::get<Saved>(api.post_items(std::vector<Json>{
      {{"key", first.key}, {"version", renamed.item.version}, {"title", "Renamed"}}})[0]);
  EXPECT_TRUE(same.unchanged);
  // The answer for an unchanged item brings no version of its own, so the one that was sent must
  // come back.
  EXPECT_EQ(same.item.version, renamed.item.version);
}

TEST_F(ZoteroWebApi, TrashingAndRestoringNeedTheVersionThatZoteroHolds) {
  const Json item = zotero.call("createItem", lib, webpage("Old"));
  const std::string key = item["key"];
  const uint64_t version = item["version"];
  // Makes `version` stale, so the first attempt to trash the item must be refused.
  zotero.call("editItem", lib, key, Json{{"title", "Newer"}});
  EXPECT_TRUE(std::holds_alternative<Conflict>(api.patch_item(key, version)));

  const uint64_t current = stored(key)["version"];
  const Saved trashed = std::get<Saved>(api.patch_item(key, current));
  EXPECT_EQ(stored(key)["data"]["deleted"], 1);
  // Trashing raises the version too. The outcome must carry the new one, or the next write based
  // on it would conflict.
  EXPECT_EQ(trashed.item.version, zotero.call("dump", lib)["version"]);
  // The goal of trashing is met when the item doesn't exist, so an unknown key counts as saved.
  EXPECT_TRUE(std::holds_alternative<Saved>(api.patch_item("ZZZZZZZZ", 3)));

  // Out of the trash again under the same key; a stale version or a key deleted for good isn't.
  EXPECT_TRUE(std::holds_alternative<Conflict>(api.restore_item(key, current)));
  // Needs the version that trashing returned; `current` dates from before it.
  const Saved restored = std::get<Saved>(api.restore_item(key, trashed.item.version));
  EXPECT_EQ(stored(key)["data"]["deleted"], 0);
  EXPECT_EQ(restored.item.version, zotero.call("dump", lib)["version"]);
  // Here the same unknown key is no success, since there is nothing to bring back.
  EXPECT_TRUE(std::holds_alternative<Gone>(api.restore_item("ZZZZZZZZ", 3)));
}

class ZoteroWebFiles : public ZoteroWebApi {
 protected:
  const std::string attachment =
      add_item({{"itemType", "attachment"}, {"linkMode", "imported_file"}, {"title", "Paper"}});
};

TEST_F(ZoteroWebFiles, UploadsGoToTheStorageAndAreRegistered) {
  EXPECT_EQ(failure_of([&] { api.download_file(attachment); }),
            "Zotero answered in a way Orvu didn't expect: Zotero has no file for this attachment");

  // The space in the name has to survive the form encoding; the stored filename below shows that
  // it does.
  EXPECT_EQ(api.upload_file(attachment, "paper one.pdf", "%PDF-1 first", 1000),
            UploadOutcome::Uploaded);
  EXPECT_EQ(zotero.call("fileOf", lib, attachment), "%PDF-1 first");
  EXPECT_EQ(stored(attachment)["data"]["filename"], "paper one.pdf");
  EXPECT_EQ(stored(attachment)["data"]["md5"], md5_hex("%PDF-1 first"));
  EXPECT_EQ(api.download_file(attachment), "%PDF-1 first");

  // The same contents again: the claim that there is no file fails, the stored digest matches, and
  // nothing is uploaded.
  EXPECT_EQ(api.upload_file(attachment, "paper one.pdf", "%PDF-1 first", 1000),
            UploadOutcome::Exists);
  // Other contents under the same key take the path that replaces a file by its stored digest.
  EXPECT_EQ(api.upload_file(attachment, "paper one.pdf", "%PDF-1 second", 2000),
            UploadOutcome::Uploaded);
  EXPECT_EQ(zotero.call("fileOf", lib, attachment), "%PDF-1 second");
  // An empty file is still a file, with a size of 0 and a digest of its own.
  EXPECT_EQ(api.upload_file(attachment, "empty.pdf", "", 3000), UploadOutcome::Uploaded);
  EXPECT_EQ(stored(attachment)["data"]["md5"], md5_hex(""));
}

TEST_F(ZoteroWebFiles, AFullStorageRefusesTheFile) {
  // The six-byte file below exceeds this quota.
  zotero.call("setQuota", 4);
  EXPECT_EQ(api.upload_file(attachment, "paper.pdf", "%PDF-1", 1000), UploadOutcome::StorageFull);
  // The refusal must not leave a digest behind for a file that was not stored.
  EXPECT_EQ(stored(attachment)["data"]["md5"], nullptr);
}

TEST_F(ZoteroWebFiles, FilesTravelOverHttpsOnly) {
  // Gives the attachment a file, so that downloads get as far as the redirect. Its contents also
  // show at the end whether a refused upload changed anything.
  api.upload_file(attachment, "paper.pdf", "%PDF-1", 1000);
  const std::string refused =
      "Orvu couldn't reach Zotero: Zotero sent Orvu on to an address that isn't a secure web "
      "address, so Orvu didn't follow it.";
  // One address is plain HTTP and the other a local file; both schemes must be refused with the
  // same words.
  for (const char* base : {"http://127.0.0.1:9", "file:///etc"}) {
    zotero.call("redirectFilesTo", base);
    EXPECT_EQ(failure_of([&] { api.download_file(attachment); }), refused) << base;
    zotero.call("uploadTo", base);
    // The contents differ from the stored file, so the upload goes past the check for an existing
    // one and reaches the storage address.
    EXPECT_EQ(failure_of([&] { api.upload_file(attachment, "paper.pdf", "%PDF-2", 2000); }),
              refused)
        << base;
  }
  EXPECT_EQ(zotero.call("fileOf", lib, attachment), "%PDF-1");
}

TEST_F(ZoteroWebApi, RefusalsPausesAndBrokenAnswersAreApiErrors) {
  const Json any_list = {{"path", "/collections"}};
  zotero.call("fail", any_list, 1, Json{{"kind", "status"}, {"status", 429}, {"retryAfter", 30}});
  EXPECT_EQ(failure_of([&] { api.collections(); }),
            "Zotero asked Orvu to wait 30 seconds before syncing again.");
  // Less than a second has passed, so the count is 30 - 0 - 1 = 29. The client itself refuses this
  // call, which is why one target is recorded below.
  EXPECT_EQ(failure_of([&] { api.collections(); }),
            "Zotero asked Orvu to wait 29 seconds before syncing again.");
  EXPECT_THAT(targets(), SizeIs(1));

  // The pause belongs to the client, so a new one can send requests at once.
  ZoteroClient fresh{zotero.text("api"), zotero.text("key"), {}};
  ZoteroApi again{fresh, user_library};
  zotero.call("fail", any_list, 1, Json{{"kind", "broken-json"}});
  EXPECT_THAT(
      failure_of([&] { again.collections(); }),
      HasSubstr("Zotero answered in a way Orvu didn't expect: the answer wasn't valid JSON"));
  // A connection that closes before its answer may be an idle one that the server dropped, which
  // the HTTP client tries once more on a new one.
  zotero.call("fail", any_list, 1, Json{{"kind", "close-before"}});
  zotero.call("fail", any_list, 2, Json{{"kind", "close-before"}});
  EXPECT_EQ(failure_of([&] { again.collections(); }),
            "Orvu couldn't reach Zotero: the connection failed, you might be offline.");
  zotero.call("fail", any_list, 1, Json{{"kind", "status"}, {"status", 500}});
  EXPECT_EQ(failure_of([&] { again.collections(); }),
            "Zotero answered in a way Orvu didn't expect: status 500, status 500");

  // A pause asked for with an answer that is otherwise fine holds back the next request.
  zotero.call("fail", any_list, 1, Json{{"kind", "backoff"}, {"seconds", 5}});
  // The pause arrives with this answer but doesn't spoil it: the empty list is still returned.
  EXPECT_THAT(again.collections(), IsEmpty());
  const size_t sent = targets().size();
  // Of the 5 seconds, 5 - 0 - 1 = 4 are reported, and the unchanged number of targets shows that
  // nothing was sent.
  EXPECT_EQ(failure_of([&] { again.collections(); }),
            "Zotero asked Orvu to wait 4 seconds before syncing again.");
  EXPECT_EQ(targets().size(), sent);

  // `fresh` is still pausing and would report that instead of the refused key.
  ZoteroClient third{zotero.text("api"), zotero.text("key"), {}};
  ZoteroApi refused{third, user_library};
  zotero.call("revokeKey", zotero.text("key"));
  EXPECT_EQ(failure_of([&] { refused.collections(); }),
            "Zotero didn't accept the API key. Reconnect your account in Settings.");
}

TEST_F(ZoteroWebApi, TheKeyNamesItsAccountAndTheLibrariesItMayWrite) {
  ZoteroClient account_client{zotero.text("api"), zotero.text("key"), {}};
  EXPECT_EQ(fetch_key_info(account_client), (Account{"ada",
                                                     7,
                                                     {{{LibraryKind::User, 7}, "My Library", true},
                                                      {{LibraryKind::Group, 12}, "Lab", true}}}));

  const Json groups = {{"path", "/groups"}};
  // A 403 for the groups costs just the group libraries; the user's own library remains.
  zotero.call("fail", groups, 1, Json{{"kind", "status"}, {"status", 403}});
  EXPECT_THAT(fetch_key_info(account_client).libraries, SizeIs(1));
  // Other failures of the group request aren't tolerated, or a passing error would look like an
  // account without groups.
  zotero.call("fail", groups, 1, Json{{"kind", "status"}, {"status", 404}});
  EXPECT_EQ(failure_of([&] { fetch_key_info(account_client); }),
            "Zotero answered in a way Orvu didn't expect: status 404, status 404");
  zotero.call("fail", Json{{"path", "/keys/current"}}, 1,
              Json{{"kind", "status"}, {"status", 500}});
  EXPECT_EQ(failure_of([&] { fetch_key_info(account_client); }),
            "Zotero answered in a way Orvu didn't expect: status 500, status 500");

  // While an account is being connected, a refused key gets other words than during a
  // synchronisation.
  zotero.call("revokeKey", zotero.text("key"));
  EXPECT_EQ(failure_of([&] { fetch_key_info(account_client); }),
            "Zotero didn't accept this key. Check that you copied all of it, or create a new one.");
}

}  // namespace
}  // namespace orvu::zotero

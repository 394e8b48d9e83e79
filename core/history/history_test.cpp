/*
 * Tests the history on a store in a temporary folder, by what the calls return and by the files
 * they leave. Versions are mostly recorded through `record_snapshot` with chosen times, so that
 * ageing can be tested without waiting, and read back through `History`. Some tests write the
 * index by hand, to damage it or to reach states that saving wouldn't easily produce.
 */
#include "history/history.h"

#include <gmock/gmock.h>

#include "history/recording.h"
#include "platform/folders.h"
#include "testing/checks.h"
#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr uint64_t hour = 3'600'000;
constexpr uint64_t day = 24 * hour;
/// Noon of some day.
constexpr uint64_t now = 19'000 * day + 12 * hour;

class FileHistory : public testing::Test {
 protected:
  // Goes past `history`, whose `snapshot` takes the time from the clock. `history` therefore has
  // to notice each change to the index file by itself.
  Snapshot record(std::string_view text, uint64_t time = now, std::string file = "main.tex") {
    return record_snapshot(store, file, text, SnapshotReason::Save, time);
  }

  std::vector<std::string> versions(std::string_view file = "main.tex") {
    std::vector<std::string> texts;
    for (const Snapshot& version : history.list(store, file)) {
      texts.push_back(history.read(store, version.id));
    }
    return texts;
  }

  TempFolder folder;
  HistoryStore store{folder.path(), "/paper"};
  History history;
};

TEST(HistoryStoreName, IsASlugAndAHash) {
  EXPECT_EQ(history_store_name("My Thesis (final)", R"(C:\Projects\My Thesis (final))"),
            "my-thesis-final-91716b38cc97971c");
  // Other characters than ASCII letters and digits become single hyphens, which are dropped at the
  // ends; a name with nothing left becomes "project", and 40 characters are the limit. The hash
  // doesn't depend on the name.
  const std::pair<std::string, std::string> slugs[] = {
      {"-A--B-", "a-b"},
      {"Ünïcødé", "n-c-d"},
      {"論文", "project"},
      {std::string(60, 'X'), std::string(40, 'x')}};
  for (const auto& [name, slug] : slugs) {
    EXPECT_EQ(history_store_name(name, ""), slug + "-af64724c8602eb6e");
  }
}

TEST_F(FileHistory, OneFolderHasOneStoreByWhateverLink) {
  const ScopedVariable data("XDG_DATA_HOME", folder / "data");
  const HistoryStore direct = resolve_history_store(folder.folder("paper"));
  EXPECT_EQ(direct.folder.parent_path(), folder / "data/app.orvu.Orvu/history");
  EXPECT_EQ(resolve_history_store(folder.link("alias", "paper")).folder, direct.folder);
  EXPECT_THAT(history.list(direct, "main.tex"), testing::IsEmpty());
  // Resolving and listing create nothing on disk.
  EXPECT_FALSE(folder.has("data"));
}

TEST_F(FileHistory, IsStoredInItsFixedForm) {
  record("abc", 5);
  // Compared as a whole, so a change in key order or spacing fails too. The object's name ends in
  // the size of its text, 3 for "abc".
  EXPECT_EQ(folder.read("index.json"),
            R"({"project":"/paper","next":1,"entries":[{"id":"1","file":"main.tex","time":5,)"
            R"("size":3,"reason":"save","object":"fc182483ee0806dc-3"}]})");
  EXPECT_EQ(folder.read("objects/fc182483ee0806dc-3"), "abc");
}

TEST_F(FileHistory, SharesTextsAndSkipsRepeats) {
  folder.write("objects/fc182483ee0806dc-3", "xyz");
  folder.write("objects/.x.writing");
  // The name is taken by a different text, so a number is added. The old file and the unfinished
  // one belong to no entry and are removed.
  EXPECT_EQ(record("abc").object, "fc182483ee0806dc-3-1");
  EXPECT_THAT(folder.files("objects"), ElementsAre("fc182483ee0806dc-3-1"));

  EXPECT_EQ(record("A", now + 1).id, "2");
  record("A", now + 2, "Main.tex");
  // Repeats the newest version of `main.tex`, so that one is returned with its old time. The save
  // of `Main.tex` in between belongs to another file.
  EXPECT_EQ(record("A", now + 3).time, now + 1);
  record("", now + 4);
  // Equal to an earlier version but not to the newest, so it gets an entry of its own and shares
  // the stored text.
  record("A", now + 5);
  EXPECT_THAT(versions(), ElementsAre("A", "", "A", "abc"));
  EXPECT_EQ(folder.files("objects").size(), 3u);
}

TEST_F(FileHistory, ThinsOutWithAge) {
  const std::pair<uint64_t, const char*> ages[] = {
      {90 * day, "expired"},
      {90 * day - 1, "about to expire"},
      {8 * day + 3 * hour, "morning"},
      {8 * day, "last of its day"},
      {2 * day + hour, "early in the hour"},
      {2 * day + 1, "last of its hour"},
      {2 * day, "next hour"},
      {day - 2, "recent"},
      {day - 3, "also recent"},
  };
  for (const auto& [age, text] : ages) record(text, now - age);
  record("same hour", now - 2 * day - 2, "other.tex");
  record("today");
  // From one day on, the last version of each hour stays; from seven days on, the last of each
  // day; at 90 days none. At two days, 11:00 gives way to 11:59:59.999, while 12:00 begins a new
  // hour.
  EXPECT_THAT(versions(), ElementsAre("today", "also recent", "recent", "next hour",
                                      "last of its hour", "last of its day", "about to expire"));
  EXPECT_THAT(versions("other.tex"), ElementsAre("same hour"));
  EXPECT_EQ(folder.files("objects").size(), 8u);
}

TEST_F(FileHistory, CountsABoundaryAgeWithTheOlderVersions) {
  // Half past twelve, so that the bucket of each boundary also holds an older version.
  const uint64_t later = now + hour / 2;
  const std::pair<uint64_t, const char*> ages[] = {{7 * day + hour, "earlier that day"},
                                                   {7 * day, "a week old"},
                                                   {day + hour / 3, "earlier that hour"},
                                                   {day, "a day old"},
                                                   {0, "today"}};
  for (const auto& [age, text] : ages) record(text, later - age);
  // Exactly seven days falls under the daily rule, so 12:30 replaces 11:30. Exactly one day falls
  // under the hourly rule, so 12:30 replaces 12:10.
  EXPECT_THAT(versions(), ElementsAre("today", "a day old", "a week old"));
}

TEST_F(FileHistory, ListsEqualTimesByTheirIdsAsText) {
  const auto entry = [](const char* id, int time) {
    return fmt::format(R"({{"id":"{}","file":"a","time":{},"size":0,"reason":"save"}})", id, time);
  };
  folder.write("index.json", fmt::format(R"({{"entries":[{},{},{}]}})", entry("10", 5),
                                         entry("9", 5), entry("2", 6)));
  std::vector<std::string> ids;
  for (const Snapshot& version : history.list(store, "a")) ids.push_back(version.id);
  EXPECT_THAT(ids, ElementsAre("2", "9", "10"));
}

TEST_F(FileHistory, ATextLeftAloneForMonthsSurvivesTheNextEdit) {
  record("old", now - 100 * day);
  // Skipped as a mere repeat, this save would leave only an entry 100 days old, which the next one
  // would expire.
  record("old", now);
  record("new", now + 1);
  EXPECT_THAT(versions(), ElementsAre("new", "old"));
}

TEST_F(FileHistory, KeepsToItsBudgetButAlwaysTheNewest) {
  store.budget = 10;
  uint64_t time = now;
  for (const char* text : {"aaaa", "bbbb", "aaaa", "cccc"}) record(text, ++time);
  // The newest two take 8 bytes, and "bbbb" would make it 12, over the budget of 10. The first
  // "aaaa" goes as well, although its text is still stored.
  EXPECT_THAT(versions(), ElementsAre("cccc", "aaaa"));
  record("more than the budget", ++time);
  EXPECT_THAT(versions(), ElementsAre("more than the budget"));
}

TEST_F(FileHistory, ReadsItsIndexStrictly) {
  const auto index_with = [](std::string_view rest) {
    return fmt::format(R"({{"x":1,"entries":[{{"id":"1","file":"a","size":0,{}}}]}})", rest);
  };
  // An unknown key and a null object are accepted: the index loads, and only reading the text
  // fails.
  folder.write("index.json", index_with(R"("time":1,"reason":"external","object":null)"));
  EXPECT_EQ(failure_of([&] { versions("a"); }), "This version is no longer in the history.");

  // Repeated keys and text after the end count as damage too. The largest time here is 2 to the
  // power of 64, one more than a `uint64_t` holds.
  const std::string damaged[] = {"",
                                 "[",
                                 "[]",
                                 "{} x",
                                 R"({"next":1,"next":2})",
                                 R"({"entries":null})",
                                 index_with(R"("reason":"save")"),
                                 index_with(R"("time":1.5,"reason":"save")"),
                                 index_with(R"("time":-1,"reason":"save")"),
                                 index_with(R"("time":18446744073709551616,"reason":"save")"),
                                 index_with(R"("time":1,"reason":"autosave")")};
  for (const std::string& index : damaged) {
    folder.write("index.json", index);
    EXPECT_THAT(failure_of([&] { versions(); }), HasSubstr("index.json is damaged: ")) << index;
  }
}

TEST_F(FileHistory, ADamagedIndexIsSetAsideWithItsTexts) {
  record("abc");
  std::filesystem::resize_file(store.index_file(), 20);
  const Snapshot fresh = record("fresh", 7);
  EXPECT_EQ(fresh.id, "1");
  // The time of the save, 7, ends the new names. Only the save that sets the index aside reports
  // it; the next one returns nothing there.
  EXPECT_EQ(fresh.set_aside, folder / "objects.damaged-7");
  EXPECT_EQ(record("fresher", 8).set_aside, std::nullopt);
  EXPECT_THAT(folder.read("index.json"), Not(HasSubstr("damaged")));
  EXPECT_THAT(versions(), ElementsAre("fresher", "fresh"));
  EXPECT_TRUE(folder.has("index.json.damaged-7"));
  EXPECT_EQ(folder.read("objects.damaged-7/fc182483ee0806dc-3"), "abc");
}

TEST_F(FileHistory, SeesWhatAnotherWriterDidToItsIndex) {
  // Has its own mutex and cached index, so the two share nothing but the files.
  History other;
  const auto ids = [&](History& reader) {
    std::vector<std::string> found;
    for (const Snapshot& version : reader.list(store, "main.tex")) found.push_back(version.id);
    return found;
  };
  history.snapshot(store, "main.tex", "one", SnapshotReason::Save);
  other.snapshot(store, "main.tex", "two", SnapshotReason::Save);
  EXPECT_THAT(ids(history), ElementsAre("2", "1"));
  // The number 3 shows that the next id comes from the file and not from what `history` last
  // wrote.
  EXPECT_EQ(history.snapshot(store, "main.tex", "three", SnapshotReason::Save).id, "3");
  EXPECT_THAT(ids(other), ElementsAre("3", "2", "1"));

  remove_file(store.index_file());
  // A missing index means an empty history, not the one remembered from before.
  EXPECT_THAT(ids(history), testing::IsEmpty());
  folder.write("index.json", "[");
  EXPECT_THAT(failure_of([&] { ids(history); }), HasSubstr("index.json is damaged: "));
}

TEST_F(FileHistory, FailsWithoutLosingAVersion) {
  const Snapshot first = record("abc");
  // A folder in the place of the temporary file keeps the new index from being written.
  folder.folder(".index.json.writing");
  EXPECT_THAT(
      failure_of([&] { record("next"); }),
      StartsWith(fmt::format("Orvu couldn't access the history in {}: ", store.index_file())));
  EXPECT_THAT(versions(), ElementsAre("abc"));

  remove_file(store.objects_folder() / *first.object);
  EXPECT_EQ(failure_of([&] { versions(); }), "This version is no longer in the history.");
  // Saving the same text again restores its missing file under the existing entry. The index is
  // still blocked, so this works only without writing it.
  EXPECT_EQ(record("abc").id, first.id);
  EXPECT_THAT(versions(), ElementsAre("abc"));
}

}  // namespace
}  // namespace orvu

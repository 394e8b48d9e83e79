/*
 * Checks how a Zotero key is validated, how the API's answers become an account, and how account
 * and key are stored. The parsing tests build their JSON in memory and make no request. The file
 * tests set the data folder to a temporary one, write records and read them back, including
 * malformed ones. The key tests go through the keychain functions, once with a keychain and once
 * with a bus address that leads nowhere.
 */
#include "research/zotero/account.h"

#include <gmock/gmock.h>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/replace_file.h"
#include "platform/secrets.h"
#include "testing/checks.h"
#include "testing/keychain.h"
#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu::zotero {
namespace {

const Library my_library{{LibraryKind::User, 7}, "My Library", true};

Library group(uint64_t id, std::string name) {
  return {{LibraryKind::Group, id}, std::move(name), true};
}

// An answer for user 7 whose key may write to the user's own library; `groups_access` alone varies
// what it may do with groups.
Json key_info(Json groups_access) {
  return {{"userID", 7},
          {"username", "ada"},
          {"access", {{"user", {{"library", true}, {"write", true}}}, {"groups", groups_access}}}};
}

TEST(ZoteroAccount, KeysAreTrimmedAndMustBeTwentyFourLettersAndDigits) {
  EXPECT_EQ(checked_api_key(" \nAbCdEfGhIjKlMnOpQrStUv12\t"), "AbCdEfGhIjKlMnOpQrStUv12");
  // In turn: 23 characters, 25, a dash among 24, and 23 characters that fill 24 bytes because "é"
  // takes two. The last passes the size check and must fail on its characters.
  for (const char* pasted : {"AbCdEfGhIjKlMnOpQrStUv1", "AbCdEfGhIjKlMnOpQrStUv123",
                             "AbCdEfGhIjKlMnOpQrStU-12", "AbCdEfGhIjKlMnOpQrStUé1", ""}) {
    EXPECT_EQ(failure_of([&] { checked_api_key(pasted); }),
              "That doesn't look like a Zotero API key. A key has 24 letters and digits.")
        << pasted;
  }
}

TEST(ZoteroAccount, AnAnswerWithoutAUserIdNamesNoAccount) {
  // No id, a negative one, a fraction and a string are all refused, and so is an answer that isn't
  // an object.
  for (const Json& info : {Json::object(), Json{{"userID", -1}}, Json{{"userID", 1.5}},
                           Json{{"userID", "7"}}, Json::array()}) {
    EXPECT_EQ(failure_of([&] { parse_key_info(info, Json::array()); }),
              "Zotero didn't say which account this key belongs to.")
        << info;
  }
}

TEST(ZoteroAccount, TheOwnLibraryIsWritableOnlyWhenTheKeySaysSo) {
  // With null for the groups, parsing stops after the user's own library. The missing username
  // becomes an empty string, and missing access means no writing.
  EXPECT_EQ(parse_key_info({{"userID", 7}}, nullptr),
            (Account{"", 7, {{{LibraryKind::User, 7}, "My Library", false}}}));
  // "library" alone grants reading; without "write" the library isn't writable.
  const Json readonly = {{"userID", 7}, {"access", {{"user", {{"library", true}}}}}};
  EXPECT_FALSE(parse_key_info(readonly, Json::array()).libraries.at(0).writable);
  EXPECT_EQ(parse_key_info(key_info(nullptr), Json::array()), (Account{"ada", 7, {my_library}}));
}

TEST(ZoteroAccount, GroupsAreListedOnlyWhereKeyAndGroupBothAllowWriting) {
  const Json write = {{"library", true}, {"write", true}};
  // Groups 1, 3, 4, 5 and 9 must remain. Group 2 leaves editing to admins and user 7 is only a
  // member, the string id "8" is unusable, user 7 isn't a member of group 10, and the empty object
  // is skipped. Group 4 has no name and gets the default, while group 5 keeps its empty one.
  const Json groups = Json::array({
      {{"id", 1}, {"data", {{"name", "Members edit"}, {"members", {7}}}}},
      {{"id", 2},
       {"data", {{"name", "Admins edit"}, {"libraryEditing", "admins"}, {"members", {7}}}}},
      {{"id", 3}, {"data", {{"name", "Admin"}, {"libraryEditing", "admins"}, {"admins", {7}}}}},
      {{"id", 4}, {"data", {{"libraryEditing", "admins"}, {"owner", 7}}}},
      {{"id", 5}, {"data", {{"name", ""}, {"members", {7}}}}},
      {{"id", 6}, {"data", {{"name", "Read only here"}, {"members", {7}}}}},
      {{"id", "8"}, {"data", {{"name", "String id"}, {"members", {7}}}}},
      {{"data", {{"id", 9}, {"name", "Id in data"}, {"members", {7}}}}},
      {{"id", 10}, {"data", {{"name", "Stranger"}, {"members", {8}}}}},
      Json::object(),
  });
  // Group 6 has its own rule without "write", which must win over the permission in "all".
  const Json access = {{"all", write}, {"6", {{"library", true}}}};
  EXPECT_EQ(parse_key_info(key_info(access), groups),
            (Account{"ada",
                     7,
                     {my_library, group(1, "Members edit"), group(3, "Admin"),
                      group(4, "Group library"), group(5, ""), group(9, "Id in data")}}));

  // Without any group access in the key, the same groups all drop out, however they are set up.
  EXPECT_EQ(parse_key_info(key_info(nullptr), groups).libraries, std::vector{my_library});
  EXPECT_TRUE(is_group_member({{"members", {3, 7}}}, 7));
  // Member ids are compared as numbers, so the string "7" isn't user 7.
  EXPECT_FALSE(is_group_member({{"members", {"7"}}}, 7));
}

TEST(ZoteroAccount, ErrorsOfTheWebApiSpeakOfTheKey) {
  EXPECT_EQ(account_error_text(ApiError::auth()),
            "Zotero didn't accept this key. Check that you copied all of it, or create a new one.");
  EXPECT_EQ(account_error_text(ApiError::offline("the connection timed out")),
            "Orvu couldn't reach Zotero. Check your connection and try again.");
  // Other kinds of failure keep their own text.
  EXPECT_EQ(account_error_text(ApiError::unexpected("status 500")),
            ApiError::unexpected("status 500").what());
}

class ZoteroAccountFile : public testing::Test {
 protected:
  // `home` must be declared before `data`, whose initialiser makes a folder in it.
  TempFolder home;
  ScopedVariable data{"XDG_DATA_HOME", home.folder("data").string()};
};

TEST_F(ZoteroAccountFile, IsWrittenInOrderAndReadBack) {
  EXPECT_EQ(read_account_file(), std::nullopt);
  const Account account{"ada", 7, {my_library, group(12, "Lab")}};
  save_account_file(account);
  EXPECT_EQ(read_account_file(), account);
  const std::string text = read_file(account_file_path());
  // The members follow the order in `Account::record()`, so reordering the fields there changes
  // the file and fails this test.
  EXPECT_THAT(text, testing::StartsWith("{\n  \"username\": \"ada\",\n  \"userId\": 7,\n"));
  EXPECT_THAT(text,
              testing::HasSubstr("\"ref\": {\n        \"type\": \"group\",\n        \"id\": 12"));

  save_account_file({"ada", 7, {}});
  EXPECT_THAT(read_file(account_file_path()), testing::HasSubstr("\"libraries\": []"));
  remove_account_file();
  // The second removal finds no file and must not throw.
  remove_account_file();
  EXPECT_EQ(read_account_file(), std::nullopt);
}

TEST_F(ZoteroAccountFile, AnythingButOneAccountCountsAsNone) {
  // The closing brace is left off on purpose: each case adds either "writable" and the brace, or
  // the brace alone.
  const std::string library = R"({"ref": {"id": 7, "type": "user"}, "name": "My Library")";
  // The flag says whether the text must be readable. An unknown member is ignored. A library
  // without "writable" is refused although the struct has a default, as are trailing text, a
  // repeated member, a negative id and an empty object.
  const std::pair<std::string, bool> cases[] = {
      {R"({"username": "a", "userId": 7, "libraries": [)" + library + R"(, "writable": true}]})",
       true},
      {R"({"extra": 1, "username": "a", "userId": 7, "libraries": []})", true},
      {R"({"username": "a", "userId": 7, "libraries": [)" + library + "}]}", false},
      {R"({"username": "a", "userId": 7, "libraries": []} x)", false},
      {R"({"username": "a", "username": "b", "userId": 7, "libraries": []})", false},
      {R"({"username": "a", "userId": -7, "libraries": []})", false},
      {"{}", false},
  };
  const Path path = account_file_path();
  create_folders(path.parent_path());
  for (const auto& [text, readable] : cases) {
    replace_file(path, text, ".tmp");
    EXPECT_EQ(read_account_file().has_value(), readable) << text;
  }
}

TEST(ZoteroLibraryRef, IsReadInAnyOrderAndOnlyWithAWholeId) {
  const LibraryRef lab{LibraryKind::Group, 12};
  EXPECT_EQ(decode_json<LibraryRef>(Json::parse(R"({"type": "group", "id": 12})")), lab);
  EXPECT_EQ(decode_json<LibraryRef>(Json::parse(R"({"id": 12, "name": "Lab", "type": "group"})")),
            lab);
  // This id is 2^64 - 1, the largest that fits; going through a signed type or a double would lose
  // it.
  EXPECT_EQ(decode_json<LibraryRef>(Json::parse(R"({"type": "user", "id": 18446744073709551615})")),
            (LibraryRef{LibraryKind::User, 18446744073709551615u}));
  // The type is matched with its case, the id must be a non-negative whole number, and neither may
  // be missing.
  for (const char* text : {R"({"type": "Group", "id": 12})", R"({"type": "group", "id": -1})",
                           R"({"type": "group", "id": 1.5})", R"({"type": "group", "id": "12"})",
                           R"({"id": 12})", R"({"type": "group"})", R"("group")"}) {
    EXPECT_THROW(decode_json<LibraryRef>(Json::parse(text)), JsonError) << text;
  }
}

TEST(ZoteroApiKey, LivesInTheKeychainAlone) {
  const PrivateKeychain keychain;
  TempFolder home;
  const ScopedVariable data("XDG_DATA_HOME", home.folder("data").string());

  EXPECT_EQ(read_api_key(), std::nullopt);
  // Removing a key when none is stored must not throw.
  remove_api_key();
  store_api_key("AbCdEfGhIjKlMnOpQrStUv12");
  // The second key replaces the first; there is one entry, not one for each key.
  store_api_key("ZyXwVuTsRqPoNmLkJiHgFe98");
  EXPECT_EQ(read_api_key(), "ZyXwVuTsRqPoNmLkJiHgFe98");
  // Reads the entry by its literal names. If those changed, keys that users have already stored
  // would no longer be found.
  EXPECT_EQ(SecretEntry("Orvu", "zotero-api-key").read(), "ZyXwVuTsRqPoNmLkJiHgFe98");
  remove_api_key();
  EXPECT_EQ(read_api_key(), std::nullopt);
}

TEST(ZoteroApiKey, WithoutAKeychainNothingIsKeptElsewhere) {
  TempFolder home;
  // Nothing creates "no-bus", so connecting to the session bus fails.
  const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS",
                           "unix:path=" + (home.path() / "no-bus").string());
  const std::string prefix = "Orvu couldn't open the system keychain: Couldn't access";
  // All three operations open the entry before anything else, so they must fail with the same
  // message about opening, not with their own about reading, saving or removing.
  for (const auto& operation : std::vector<std::function<void()>>{
           [] { read_api_key(); }, [] { store_api_key("AbCdEfGhIjKlMnOpQrStUv12"); },
           [] { remove_api_key(); }}) {
    EXPECT_THAT(failure_of(operation), testing::StartsWith(prefix));
  }
  EXPECT_THAT(home.files(), testing::IsEmpty());
}

}  // namespace
}  // namespace orvu::zotero

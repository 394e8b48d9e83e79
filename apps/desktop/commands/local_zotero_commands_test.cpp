/*
 * Tests the Zotero commands against a StandIn server that can hold a pick open, force a reply or
 * go away. A pick blocks until it is answered, so the tests run it on a second thread and end it
 * from the first.
 */
#include "commands/local_zotero_commands.h"

#include <future>

#include "commands/testing/command_test.h"
#include "testing/stand_in.h"

namespace orvu {
namespace {

using testing::EndsWith;

class LocalZoteroCommands : public CommandTest {
 protected:
  LocalZoteroCommands() {
    add_local_zotero_commands(commands, ServiceAddresses::from_environment());
  }

  /// Starts a pick and waits until Zotero has its request.
  std::future<Json> start_pick() {
    // The launch policy forces a real thread. A deferred call would not begin until get(), and the
    // wait below would never see its request.
    auto keys = std::async(std::launch::async, [this] { return call("zotero_pick"); });
    // The count covers all picks of the test, so the second call waits for two requests and isn't
    // satisfied by the first.
    zotero.call("waitForPickers", ++picks_started);
    return keys;
  }

  void answer_with(const std::string& body) { zotero.call("force", Json{{"body", body}}); }

  StandIn zotero{"local-zotero"};
  const Json export_arguments{{"keys", Json::array({"a", "b"})}, {"biblatex", true}};
  int picks_started = 0;
};

TEST_F(LocalZoteroCommands, PickAndExportPastAnyProxy) {
  // Nothing is expected to listen on port 1, and the exceptions name only another host, so a
  // request that obeyed these variables would fail.
  const ScopedVariable proxy("http_proxy", "http://127.0.0.1:1");
  const ScopedVariable no_exceptions("no_proxy", "example.org");
  zotero.call("addRecord", "a", "@book{a}");
  zotero.call("addRecord", "b", "@book{b}");

  EXPECT_EQ(call("zotero_probe"), "ready");
  auto keys = start_pick();
  zotero.call("pick", export_arguments["keys"]);
  EXPECT_EQ(keys.get(), export_arguments["keys"]);
  EXPECT_EQ(call("zotero_export", export_arguments), "@book{a}\n\n@book{b}");
  // The true in the arguments shows up as the "Better BibLaTeX" translator in the request, and the
  // keys as a nested list.
  EXPECT_EQ(
      zotero.call("requests").back()["body"],
      R"({"id":1,"jsonrpc":"2.0","method":"item.export","params":[["a","b"],"Better BibLaTeX"]})");
}

TEST_F(LocalZoteroCommands, AWaitingPickEndsWhenSupersededCancelledOrQuit) {
  auto first = start_pick();
  auto second = start_pick();
  // A new pick ends the one before it. Superseded, cancelled and quit all give null instead of an
  // error.
  EXPECT_EQ(first.get(), nullptr);
  call("zotero_cancel");
  EXPECT_EQ(second.get(), nullptr);

  auto third = start_pick();
  EXPECT_TRUE(commands.shut_down(std::chrono::seconds(60)));
  EXPECT_EQ(third.get(), nullptr);
}

TEST_F(LocalZoteroCommands, TellAMissingZoteroFromAMissingAddOn) {
  zotero.call("close");
  EXPECT_EQ(call("zotero_probe"), "notRunning");
  EXPECT_EQ(failure("zotero_pick"), "Zotero isn't running. Open Zotero and try again.");

  zotero.call("launch");
  // The body says "ready", but the status decides: something answers on the port, and the add-on
  // isn't there. The forced reply stays in place for the pick below as well.
  zotero.call("force", Json{{"status", 404}, {"body", "ready"}});
  EXPECT_EQ(call("zotero_probe"), "noBetterBibtex");
  EXPECT_EQ(failure("zotero_pick"), "Zotero is running, but Better BibTeX isn't installed.");

  answer_with("");
  // An empty reply means that nothing was chosen, which gives an empty list and not the null of a
  // cancelled pick.
  EXPECT_EQ(call("zotero_pick"), Json::array());

  // Zotero busy beyond the probe's three seconds counts as not there.
  zotero.call("force", Json{{"fault", "stall-head"}});
  EXPECT_EQ(call("zotero_probe"), "notRunning");
}

TEST_F(LocalZoteroCommands, ExportTakesOnlyAnswersWithRecords) {
  // The result is a list of mixed values, and only the text with the record is returned, without
  // the status, type or number around it.
  answer_with(R"({"result": [200, "text/plain", "@book{a}", 1]})");
  EXPECT_EQ(call("zotero_export", export_arguments), "@book{a}");

  // An error wins over a result beside it, and its mere presence counts, even as null. In the
  // third case a record stands first, but "none" follows it and the answer is refused.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"error": {"message": "not found: a"}, "result": "@book{a}"})", "expect: not found: a"},
      {R"({"error": null})", "expect: unknown error"},
      {R"({"result": ["@book{a}", "none"]})", "expect: the export had no BibTeX in it"},
      {"[]", "expect: the export had no BibTeX in it"},
  };
  for (const auto& [body, ending] : cases) {
    answer_with(body);
    EXPECT_THAT(json_text(failure("zotero_export", export_arguments)), EndsWith(ending));
  }
}

}  // namespace
}  // namespace orvu

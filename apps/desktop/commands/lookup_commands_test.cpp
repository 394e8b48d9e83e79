/*
 * Tests the DOI and arXiv lookups against a StandIn server that records the requests it gets. The
 * tests cover how identifiers are written into addresses, which ones are refused before anything
 * is sent, and what the user reads when a lookup fails.
 */
#include "commands/lookup_commands.h"

#include "commands/testing/command_test.h"
#include "testing/stand_in.h"

namespace orvu {
namespace {

using testing::HasSubstr;

class Lookups : public CommandTest {
 protected:
  Lookups() { add_lookup_commands(commands, ServiceAddresses::from_environment()); }

  std::string doi_failure(const std::string& doi = "10.1/x") {
    return failure("lookup_doi", {{"doi", doi}});
  }

  std::string arxiv_failure(const std::string& id) { return failure("lookup_arxiv", {{"id", id}}); }

  StandIn server{"lookups"};
};

TEST_F(Lookups, FetchRecordsByTheirExactIdentifiers) {
  // An identifier full of characters that mean something in an address. The "/../" has to survive,
  // since resolving it would ask for a different DOI.
  const std::string doi = "10.1002/(SICI)1:2<3>;#+ä/../x";
  server.call("addDoi", "10.1002/plain", "\n @article{key, title = {Ä}}");
  server.call("addPaper", "hep-th/9901001",
              Json{{"title", "Strings"}, {"authors", {"A. Writer"}}, {"published", "1999"}});

  EXPECT_EQ(doi_failure(doi), "No record was found for the DOI " + doi + ".");
  // The record comes back exactly as sent, with its leading line break and space.
  EXPECT_EQ(call("lookup_doi", {{"doi", "10.1002/plain"}}), "\n @article{key, title = {Ä}}");
  EXPECT_THAT(json_text(call("lookup_arxiv", {{"id", "hep-th/9901001v2"}})),
              HasSubstr("<title>Strings"));

  const Json requests = server.call("requests");
  // Of the special characters, "<", ">", "#" and "+" are escaped, "ä" becomes its two UTF-8 bytes
  // %C3%A4, and the brackets, colon and semicolon stay as they are.
  EXPECT_EQ(requests.front()["target"], "/10.1002/(SICI)1:2%3C3%3E;%23%2B%C3%A4/../x");
  EXPECT_EQ(requests.back()["target"], "/api/query?id_list=hep-th/9901001v2&max_results=1");
}

TEST_F(Lookups, SendNothingForMalformedIdentifiers) {
  for (const auto& doi : std::vector<std::string>{"10.1000", "doi:10.1/x", "10.1/a b",
                                                  "10./" + std::string(296, 'x')}) {
    EXPECT_THAT(doi_failure(doi), HasSubstr("doesn't look like a DOI"));
  }
  // "1&x=y" would add a parameter to the query if it were let through. The last id is 40 digits
  // long.
  for (const auto& id :
       std::vector<std::string>{"", "arXiv:2301.01234", "1&x=y", std::string(40, '1')}) {
    EXPECT_THAT(arxiv_failure(id), HasSubstr("doesn't look like an arXiv id"));
  }
  // The list of requests is empty, so the refusals came before any connection and not from the
  // server.
  EXPECT_EQ(server.call("requests"), Json::array());
}

TEST_F(Lookups, ExplainEveryFailure) {
  // Any status other than success with a record is a failure, even 204. The gzip case shrinks to a
  // few kilobytes on the way, so the size limit has to count unpacked bytes. The redirect to
  // "/again" meets the same forced reply each time and never ends by itself.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"status": 406})", "The publisher of 10.1/x doesn't offer a BibTeX entry."},
      {R"({"status": 500, "body": "x", "repeat": 3000000})", "127.0.0.1 answered with status 500."},
      {R"({"status": 204})", "127.0.0.1 answered with status 204."},
      {R"({"body": "<html>"})", "127.0.0.1 didn't return a BibTeX entry for 10.1/x."},
      {R"({"body": ""})", "127.0.0.1 didn't return a BibTeX entry for 10.1/x."},
      {R"({"body": "@", "repeat": 3000000, "encoding": "gzip"})",
       "127.0.0.1 sent a larger answer than a record can be."},
      {R"({"status": 302, "headers": {"Location": "/again"}})", "this up: too many redirects."},
      {R"({"status": 302, "headers": {"Location": "http://127.0.0.1/"}})",
       "127.0.0.1 sent Orvu on to an address that isn't on the web."},
  };
  for (const auto& [reply, message] : cases) {
    server.call("force", parse_json(reply));
    EXPECT_THAT(doi_failure(), HasSubstr(message));
  }
  server.call("close");
  // With the server gone the message names arXiv, where the replies above were reported under the
  // host's address.
  EXPECT_EQ(arxiv_failure("2301.01234"),
            "Orvu couldn't look this up: the connection to arXiv failed. Check your connection and "
            "try again.");
}

}  // namespace
}  // namespace orvu

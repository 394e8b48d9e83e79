/*
 * Pins down the rules that DOIs, arXiv identifiers and lookup error messages follow. The
 * identifier tests put accepted and refused strings side by side and sit on both sides of each
 * length limit. The error test goes through kinds of `HttpFailure` and compares whole sentences,
 * so a change of wording shows up here. No test in this group opens a connection.
 */
#include "research/lookups.h"

#include <gmock/gmock.h>

namespace orvu {
namespace {

TEST(Doi, HasThePrefixASlashAndNoSpaceWithinItsLength) {
  // Five characters of prefix and 294 of filler make 299, the longest DOI taken; the last check
  // adds one more and expects a refusal at 300.
  const std::string longest = "10.1/" + std::string(294, 'x');
  ASSERT_EQ(longest.size(), 299u);
  for (const auto& doi : std::vector<std::string>{"10.1234/5678.90", "10.1002/(SICI)<3>;#",
                                                  "10.x/ä", "10./", "10.1/ABC", longest}) {
    EXPECT_TRUE(is_doi(doi)) << doi;
  }
  // Beside plain spaces and tabs, these hold spaces outside ASCII, a line separator and control
  // characters, so a check for ASCII whitespace alone would fail here.
  for (const std::string doi :
       {"", "10.", "10.1000", " 10.1/x", "10.1/a b", "10.1/a\tb", "doi:10.1/x", "10.1/x\u00a0",
        "10.1/\u3000x", "10.1/x\u2028", "10.1/x\u0085", "10.1/x\x7f", "10.1/x\u009f", "11.1/x"}) {
    EXPECT_FALSE(is_doi(doi)) << doi;
  }
  EXPECT_FALSE(is_doi(longest + "x"));
}

TEST(Doi, SpellsItsPathWithUpperCaseEscapes) {
  const std::pair<const char*, const char*> cases[] = {
      {"a", "a"},   {"Z", "Z"},   {"7", "7"},   {"/", "/"},      {"(", "("},   {")", ")"},
      {":", ":"},   {";", ";"},   {"_", "_"},   {"~", "~"},      {"-", "-"},   {".", "."},
      {"#", "%23"}, {"+", "%2B"}, {"<", "%3C"}, {">", "%3E"},    {"?", "%3F"}, {"%", "%25"},
      {"&", "%26"}, {"[", "%5B"}, {" ", "%20"}, {"ä", "%C3%A4"},
  };
  for (const auto& [character, spelled] : cases) {
    EXPECT_EQ(percent_encode_doi_char(character), spelled) << character;
  }
}

TEST(ArxivId, TakesLettersDigitsDotsDashesAndSlashesUpToItsLength) {
  // The check looks at characters and length, so a version suffix such as "v2" passes. The limit
  // lies between 39 characters, taken here, and 40, refused below.
  for (const auto& id : std::vector<std::string>{"2301.01234v2", "hep-th/9901001",
                                                 "math.GT/0309136", std::string(39, '1')}) {
    EXPECT_TRUE(is_arxiv_id(id)) << id;
  }
  for (const auto& id : std::vector<std::string>{"", "arXiv:2301.01234", "2301.01234 ", "1&x=y",
                                                 "2301.01234#", std::string(40, '1')}) {
    EXPECT_FALSE(is_arxiv_id(id)) << id;
  }
}

TEST(LookupError, NamesTheReasonInsideOneSentence) {
  // The default text appears in none of the expected sentences, so a case that let the client's
  // words through would fail.
  const auto described = [](HttpFailure failure, const char* text = "the client's words") {
    return describe_lookup_error("doi.example", HttpError(failure, text));
  };
  const auto sentence = [](const std::string& reason) {
    return "Orvu couldn't look this up: " + reason + ". Check your connection and try again.";
  };
  EXPECT_EQ(described(HttpFailure::TimedOut), sentence("the connection timed out"));
  EXPECT_EQ(described(HttpFailure::ConnectTimedOut), sentence("the connection timed out"));
  EXPECT_EQ(described(HttpFailure::HostNotFound), sentence("doi.example couldn't be reached"));
  EXPECT_EQ(described(HttpFailure::ConnectFailed),
            sentence("the connection to doi.example failed"));
  EXPECT_EQ(described(HttpFailure::TooManyRedirects, "too many redirects"),
            sentence("too many redirects"));
  EXPECT_EQ(described(HttpFailure::SchemeRefused, "configured for https only: file:///etc/passwd"),
            sentence("doi.example sent Orvu on to an address that isn't on the web"));
  EXPECT_EQ(described(HttpFailure::TooLarge),
            sentence("doi.example sent a larger answer than a record can be"));
  EXPECT_EQ(described(HttpFailure::Other), sentence("the connection to doi.example failed"));
}

}  // namespace
}  // namespace orvu

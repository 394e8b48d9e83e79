#include "research/link_bibtex.h"

#include <gmock/gmock.h>

#include "testing/stand_in.h"

namespace orvu {
namespace {

class LinkBibtex : public testing::Test {
 protected:
  size_t request_count() { return server.call("requests").size(); }

  // Members are initialised in this order: the server first, then the addresses from the
  // environment, then the resolver taken from them.
  StandIn server{"lookups"};
  const ServiceAddresses services = ServiceAddresses::from_environment();
  const std::string resolver = services.doi_resolver;
};

TEST_F(LinkBibtex, ADoiLinkGivesTheResolversRecord) {
  server.call("addDoi", "10.1000/a+b", "@article{k, title = {A}}");
  // The links differ in spaces, slashes, encoding, a trailing parameter and the host's spelling,
  // yet lead to the same DOI.
  for (const std::string& link :
       {resolver + "/10.1000/a+b", " " + resolver + "//10.1000%2Fa+b&utm_source=x ",
        std::string("https://www.DX.doi.org/10.1000/a+b")}) {
    EXPECT_EQ(fetch_bibtex_for_link(services, link), "@article{k, title = {A}}") << link;
  }
  const size_t asked = request_count();
  // In turn: a path that is no DOI, no path, no host, and a foreign host. The unchanged count
  // below proves that none of them was sent.
  for (const std::string& link : {resolver + "/about", resolver, std::string("10.1000/a+b"),
                                  std::string("https://example.org/10.1000/a+b")}) {
    EXPECT_EQ(fetch_bibtex_for_link(services, link), std::nullopt) << link;
  }
  EXPECT_EQ(request_count(), asked);
  EXPECT_EQ(fetch_bibtex_for_link(services, resolver + "/10.1000/missing"), std::nullopt);
}

TEST_F(LinkBibtex, AnArxivLinkPrefersTheDoiRecordAndElseBuildsOne) {
  server.call("addDoi", "10.48550/arXiv.2301.00001", "@misc{doi, title = {Registered}}");
  // The title holds a line break and the four characters that need escaping. No DOI record is
  // added for this paper, so the lookup has to fall back on the feed.
  server.call("addPaper", "2301.01234",
              Json{{"title", "Fast & loose:\n  a study of 50% of #hash_tags"},
                   {"authors", {"Ada Lovelace", "C. Babbage"}},
                   {"published", "2023-01-03T18:00:00Z"},
                   {"category", "cs.LG"},
                   {"doi", "10.1000/j.x"}});
  // With no authors, no category, no DOI and a date without a year, these fields must vanish
  // instead of appearing empty.
  server.call("addPaper", "2301.05555",
              Json{{"title", "Alone"}, {"authors", Json::array()}, {"published", "soon"}});

  EXPECT_EQ(fetch_bibtex_for_link(services, "https://arxiv.org/pdf/2301.00001v2.pdf"),
            "@misc{doi, title = {Registered}}");
  EXPECT_EQ(fetch_bibtex_for_link(services, "https://www.arxiv.org/abs/2301.01234v3/"),
            "@misc{arxiv,\n"
            "  author = {Ada Lovelace and C. Babbage},\n"
            "  title = {{Fast \\& loose: a study of 50\\% of \\#hash\\_tags}},\n"
            "  year = {2023},\n"
            "  eprint = {2301.01234},\n"
            "  archiveprefix = {arXiv},\n"
            "  primaryclass = {cs.LG},\n"
            "  doi = {10.1000/j.x},\n"
            "  url = {https://arxiv.org/abs/2301.01234},\n"
            "}");
  EXPECT_EQ(fetch_bibtex_for_link(services, "https://arxiv.org/abs/2301.05555"),
            "@misc{arxiv,\n"
            "  title = {{Alone}},\n"
            "  eprint = {2301.05555},\n"
            "  archiveprefix = {arXiv},\n"
            "  url = {https://arxiv.org/abs/2301.05555},\n"
            "}");
  // An empty id, another kind of page, a prefix in the wrong case, and a well-formed id that the
  // server has no paper for.
  for (const char* link :
       {"https://arxiv.org/abs/", "https://arxiv.org/list/cs.LG",
        "https://arxiv.org/ABS/2301.01234", "https://arxiv.org/abs/2301.99999"}) {
    EXPECT_EQ(fetch_bibtex_for_link(services, link), std::nullopt) << link;
  }
}

TEST_F(LinkBibtex, EachLinkIsAskedAboutOnceInASynchronisation) {
  const LinkLookup lookup = remembering_link_lookup(services);
  const std::string missing = resolver + "/10.1000/nothing";
  EXPECT_EQ(lookup(missing), std::nullopt);
  const size_t asked = request_count();
  EXPECT_EQ(lookup(missing), std::nullopt);
  EXPECT_EQ(request_count(), asked);
  // The added space makes a new key, although the lookup itself trims it away.
  lookup(missing + " ");
  EXPECT_GT(request_count(), asked);
}

TEST(XmlEntities, ResolveOnceAndLeaveTheUnknown) {
  const std::pair<const char*, const char*> cases[] = {
      {"a &amp; b\n   c", "a & b c"},
      {"&#x41;&#65;&#+66;&#X41;&nbsp;&amp;lt;", "AAB&#X41;&nbsp;&lt;"},
      {"&#xD800;&#1114112;&toolongname;&", "&#xD800;&#1114112;&toolongname;&"},
  };
  for (const auto& [xml, text] : cases) EXPECT_EQ(decode_xml_entities(xml), text) << xml;
}

}  // namespace
}  // namespace orvu

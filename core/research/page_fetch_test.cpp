#include "research/page_fetch.h"

#include "research/fetched_versions.h"
#include "research/testing/space_test.h"
#include "testing/stand_in.h"

namespace orvu {
namespace {

using testing::HasSubstr;
using testing::Not;

// These 24 words and the one of `extra` stay under the 40 that a main container needs, so the
// whole page is used as content. That the navigation is missing from the saved page is thus not
// owed to the choice of the article.
const std::string article_words =
    "The analytical engine weaves algebraic patterns just as the Jacquard loom weaves flowers "
    "and leaves, and it might act upon other things besides number.";

class PageFetch : public SpaceTest {
 protected:
  void serve(const std::string& target, Json reply) { site.call("serve", target, reply); }

  void serve_redirect(const std::string& from, const std::string& to) {
    serve(from, {{"status", 302}, {"headers", {{"Location", to}}}});
  }

  /// A page in Windows-1252 with curly quotes, behind two redirects, gzipped.
  void serve_article(std::string_view extra, const std::string& image_bytes) {
    // The bytes 0x93 and 0x94 are curly quotes in Windows-1252 and invalid as UTF-8, so the
    // declared charset has to be used. A hex escape swallows every hex digit after it, so text put
    // right behind one must not begin with a digit or a letter from a to f.
    const std::string html = fmt::format(
        "<html><head><title>Notes \x93on\x94 the engine</title>"
        "<meta name=description content='A sketch, {}'>"
        "<meta property=og:site_name content='Memoirs'><meta property=og:image content=/img.png>"
        "</head><body><nav>Home About Contact Subscribe</nav><script>var tracking = 1;</script>"
        "<article><p>\x93{}\x94 {}</p></article></body></html>",
        extra, article_words, extra);
    serve_redirect("/a", "/b");
    serve_redirect("/b", "/article");
    serve("/article", {{"file", outside.write("article.html", html).native()},
                       {"encoding", "gzip"},
                       {"headers", {{"Content-Type", "text/html; charset=windows-1252"}}}});
    // The page names this image by path alone, so it is found only if the address is resolved
    // against the site.
    serve("/img.png", {{"body", image_bytes}, {"headers", {{"Content-Type", "image/png"}}}});
  }

  FetchResult fetch(const std::string& target, bool replace = false) {
    // The file name and id stay the same for every call, so a second fetch within a test meets the
    // files of the first.
    return fetch_page(space, {"engine-k2eng000.md", "k2eng000", address + target, replace},
                      [](const Path&, std::string_view) {});
  }

  std::string failure_of(const std::string& target) {
    try {
      fetch(target);
    } catch (const Error& error) {
      return error.what();
    }
    // Returned as text, so a fetch that succeeds by mistake shows up as a readable mismatch.
    return "no failure";
  }

  // Has to be declared before `address`, which is initialised from it.
  StandIn site{"web-site"};
  const std::string address = site.text("https");
};

TEST_F(PageFetch, AGzippedPageBehindRedirectsGivesItsArticleAndPreview) {
  serve_article("first", "PNG one");
  const FetchResult result = fetch("/a");
  // The card asked for "/a"; the result carries the address where the redirects ended.
  EXPECT_EQ(result.url, address + "/article");
  EXPECT_EQ(result.title, "Notes \u201Con\u201D the engine");
  EXPECT_EQ(result.description, "A sketch, first");
  EXPECT_EQ(result.site, "Memoirs");
  EXPECT_EQ(result.image, "files/k2eng000-preview.png");
  EXPECT_EQ(result.page, "engine-k2eng000.page.md");
  EXPECT_EQ(result.replaced, std::nullopt);
  // A UTC timestamp to the second, such as "2001-02-03T04:05:06Z", has 20 characters.
  EXPECT_EQ(result.fetched.size(), 20);

  EXPECT_EQ(project.read("research/files/k2eng000-preview.png"), "PNG one");
  const std::string page = project.read("research/engine-k2eng000.page.md");
  EXPECT_THAT(page, HasSubstr("\u201C" + article_words + "\u201D"));
  EXPECT_THAT(page, Not(HasSubstr("Subscribe")));
  EXPECT_THAT(page, Not(HasSubstr("tracking")));
}

TEST_F(PageFetch, AFetchAgainSwapsBackAndForthByteForByte) {
  serve_article("first", "PNG one");
  fetch("/a");
  const std::string first_page = project.read("research/engine-k2eng000.page.md");

  serve_article("second", "JPEG two");
  // Replaces the answer that `serve_article` has just set for this target, so that the second
  // preview differs in type as well as in bytes.
  serve("/img.png", {{"body", "JPEG two"}, {"headers", {{"Content-Type", "image/jpeg"}}}});
  const FetchResult again = fetch("/a", true);
  ASSERT_TRUE(again.replaced);
  EXPECT_EQ(again.image, "files/k2eng000-preview.jpg");
  // The new preview has another extension and so doesn't overwrite the PNG; it has to be removed
  // separately.
  EXPECT_FALSE(project.has("research/files/k2eng000-preview.png"));
  const std::string second_page = project.read("research/engine-k2eng000.page.md");
  EXPECT_NE(first_page, second_page);

  // Both rounds use the same token: the first swap brings back the first version and sets the
  // second aside under it, and the second swap reverses that. Comparing the contents each time
  // shows that neither version is lost or altered.
  for (const auto& [page, preview, bytes] :
       {std::tuple{first_page, "png", "PNG one"}, {second_page, "jpg", "JPEG two"}}) {
    EXPECT_EQ(swap_fetched_version(space, "engine-k2eng000.md", "k2eng000", *again.replaced),
              "engine-k2eng000.page.md");
    EXPECT_EQ(project.read("research/engine-k2eng000.page.md"), page);
    EXPECT_EQ(project.read(fmt::format("research/files/k2eng000-preview.{}", preview)), bytes);
  }
}

TEST_F(PageFetch, FailuresNameTheSiteAndWriteNothing) {
  // Nothing is served at "/gone", so the expected sentence is the one for a missing page, reached
  // through a redirect.
  serve_redirect("/moved", "/gone");
  serve_redirect("/loop", "/loop");
  serve_redirect("/to-file", "file:///etc/passwd");
  serve("/private", {{"status", 403}});
  serve("/busy", {{"status", 429}});
  serve("/broken", {{"status", 502}});
  // The head arrives intact and the connection breaks inside the body, which leads to the
  // `in_body` branch of the error text.
  serve("/cut", {{"headers", {{"Content-Type", "text/html"}}},
                 {"body", std::string(100'000, 'x')},
                 {"fault", "cut-body"}});
  const std::pair<const char*, const char*> cases[] = {
      {"/moved", "127.0.0.1 says this page doesn't exist."},
      {"/loop", "127.0.0.1 redirected too many times."},
      {"/to-file",
       "127.0.0.1 sent Orvu on to an address that isn't a web page, so Orvu didn't follow it."},
      {"/private", "127.0.0.1 didn't allow Orvu to load this page."},
      {"/busy", "127.0.0.1 asked Orvu to slow down. Try again later."},
      {"/broken", "127.0.0.1 answered with an error (502)."},
      {"/cut", "The connection to 127.0.0.1 failed. You might be offline."},
  };
  for (const auto& [target, message] : cases) EXPECT_EQ(failure_of(target), message) << target;

  // A type that isn't a web page still succeeds: the title comes from the decoded file name, and
  // no page is saved.
  serve("/paper%20one.pdf", {{"body", "%PDF"}, {"headers", {{"Content-Type", "application/pdf"}}}});
  const FetchResult pdf = fetch("/paper%20one.pdf");
  EXPECT_EQ(pdf.title, "paper one.pdf");
  EXPECT_EQ(pdf.site, "127.0.0.1");
  EXPECT_EQ(pdf.page, std::nullopt);
  // Covers all the fetches above at once: neither the failures nor the PDF may have created the
  // folder.
  EXPECT_FALSE(project.has("research"));

  try {
    // The address is one that was just served, so the download succeeds and the id is what stops
    // the call. The notice can stay empty because nothing gets written.
    fetch_page(space, {"x.md", "k2.x", address + "/paper%20one.pdf"}, {});
    ADD_FAILURE() << "an id with a dot was taken";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "k2.x isn't a card id.");
  }
}

TEST(FileNameFromUrl, TakesTheLastSegmentDecoded) {
  EXPECT_EQ(file_name_from_url("https://a.org/x/paper%20one.pdf?x=1"), "paper one.pdf");
  EXPECT_EQ(file_name_from_url("https://a.org/x/y/"), "y");
  EXPECT_EQ(file_name_from_url("https://a.org"), std::nullopt);
  // "%zz" isn't a valid escape and stays as it is, while "%C3" decodes to a lone lead byte, which
  // becomes the replacement character.
  EXPECT_EQ(file_name_from_url("https://a.org/%zz%C3"), "%zz\uFFFD");
}

}  // namespace
}  // namespace orvu

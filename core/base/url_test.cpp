#include "base/url.h"

#include <gtest/gtest.h>

namespace orvu {
namespace {

using Cases = std::initializer_list<std::pair<const char*, const char*>>;

std::string text_of(const std::optional<Url>& url) {
  return url ? url->text() : "refused";
}

TEST(Url, BringsAddressesIntoTheirNormalForm) {
  for (const auto& [input, expected] : Cases{
           {" HTTP://WWW.Example.COM:80 ", "http://www.example.com/"},
           {"https:\\\\a.org:0444\\x\\%2E%2e\\y\n/.", "https://a.org:444/y/"},
           {"http:a.org/a b/ü%zz?q='ü' #f g",
            "http://a.org/a%20b/%C3%BC%zz?q=%27%C3%BC%27%20#f%20g"},
           {"https://Bücher.faß.de/", "https://xn--bcher-kva.xn--fa-hia.de/"},
           {"http://r3---a_b.%61.org./", "http://r3---a_b.a.org./"},
           {"http://me@home:p:w@a.org?", "http://me%40home:p%3Aw@a.org/?"},
           {"http://0x7f.1/", "http://127.0.0.1/"},
           {"http://[0:0:0:0:0:0:0:1]:81", "http://[::1]:81/"},
           {"http://[A:0:0:b::1.2.3.4]", "http://[a::b:0:0:102:304]/"},
           {"mailto:a b@c.org", "mailto:a b@c.org"},
           {"file:/tmp/x", "file:///tmp/x"},
           {"zotero://Select", "zotero://Select"},
       }) {
    EXPECT_EQ(text_of(Url::parse(input)), expected);
  }
}

TEST(Url, RefusesWhatIsNoAddress) {
  for (const char* input : {"", ":", "10.1000/x", "//a.org", "http://", "http://u@", "http://a b/",
                            "http://a:65536", "http://a:b", "http://1.2.3.256", "http://a.1",
                            "http://[::1", "http://[1::2::3]", "http://a%2Fb", "http://%ff"}) {
    EXPECT_EQ(text_of(Url::parse(input)), "refused") << input;
  }
}

TEST(Url, ResolvesReferences) {
  const Url base = Url::parse("https://a.org/b/c/d?q#f").value();
  for (const auto& [reference, expected] : Cases{
           {"", "https://a.org/b/c/d?q"},
           {"#g", "https://a.org/b/c/d?q#g"},
           {"?r", "https://a.org/b/c/d?r"},
           {"e", "https://a.org/b/c/e"},
           {"https:e", "https://a.org/b/c/e"},
           {"..", "https://a.org/b/"},
           {"../../../e", "https://a.org/e"},
           {"/e//f", "https://a.org/e//f"},
           {"//b.org", "https://b.org/"},
           {"http:b.org", "http://b.org/"},
           {"javascript:go()", "javascript:go()"},
       }) {
    EXPECT_EQ(text_of(base.resolve(reference)), expected) << reference;
  }
  EXPECT_EQ(text_of(Url::parse("mailto:a@b.org")->resolve("e")), "refused");
}

}  // namespace
}  // namespace orvu

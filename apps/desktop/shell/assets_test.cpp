/*
 * Builds small packs in memory, in the layout that `Assets` reads, and asks them for addresses.
 * Each packed file contains its own key, so the bytes of an answer tell which entry was served.
 */
#include "shell/assets.h"

#include <brotli/encode.h>
#include <gmock/gmock.h>

#include "testing/checks.h"

namespace orvu {
namespace {

using testing::HasSubstr;

std::string compress(std::string_view bytes) {
  // An upper bound for the buffer. The encoder replaces it with the real length, to which the
  // result is then cut.
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  std::string stream(size, '\0');
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                        reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                        reinterpret_cast<uint8_t*>(stream.data()));
  return stream.substr(0, size);
}

// Every asset holds its own key.
std::string pack(const std::vector<std::string>& keys) {
  Json assets = Json::object();
  std::string streams;
  for (const std::string& key : keys) {
    const std::string stream = compress(key);
    // The offset is taken before the stream is appended: the first entry gets 0, the second the
    // stored length of the first.
    assets[key] = {{"offset", streams.size()}, {"stored", stream.size()}, {"size", key.size()}};
    streams += stream;
  }
  return dump_json({{"assets", assets}, {"scriptHashes", {"'sha256-a'", "'sha256-b'"}}}) + "\n" +
         streams;
}

TEST(Assets, ServesWhatAnAddressNamesAndElseTheStartPage) {
  const std::string packed = pack({"/index.html", "/assets/a.js", "/assets/a.css", "/x.wasm"});
  const Assets assets(packed);
  // The third address needs all the clean-up at once: a doubled slash, a backslash, a "." part and
  // "%61" for "a". The one with ".." matches no key and gets the start page, though still with the
  // type of its ".wasm" name.
  const struct {
    const char *url, *served, *type;
  } cases[] = {
      {"orvu://localhost", "/index.html", "text/html"},
      {"orvu://localhost/assets/a.js?v=1#top", "/assets/a.js", "text/javascript"},
      {"orvu://localhost//assets\\./%61.css", "/assets/a.css", "text/css"},
      {"orvu://localhost/x.wasm", "/x.wasm", "application/wasm"},
      {"orvu://localhost/assets/../x.wasm", "/index.html", "application/wasm"},
      {"orvu://localhost/nowhere", "/index.html", "text/html"},
      {"orvu://elsewhere/assets/a.js", "/index.html", "text/html"},
  };
  for (const auto& [url, served, type] : cases) {
    const Asset asset = assets.find(url);
    EXPECT_EQ(asset.bytes, served) << url;
    EXPECT_EQ(asset.media_type, type) << url;
    // Both sides are true for everything but the start page, which alone must carry a policy.
    EXPECT_EQ(asset.policy.empty(), asset.bytes != "/index.html") << url;
  }
  EXPECT_THAT(assets.find("orvu://localhost/").policy,
              HasSubstr("script-src 'self' 'wasm-unsafe-eval' 'sha256-a' 'sha256-b';"));
}

TEST(Assets, CountsADamagedStreamAsAbsent) {
  std::string packed = pack({"/index.html"});
  // Cuts into the only stream. The start page is then lost as well, so no fallback remains and
  // `find` throws with the requested name.
  packed.resize(packed.size() - 3);
  EXPECT_EQ(failure_of([&] { Assets(packed).find("orvu://localhost/a"); }), "asset not found: a");
}

}  // namespace
}  // namespace orvu

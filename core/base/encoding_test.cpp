/*
 * Checks the encodings by round trips and fixed texts, and the hashes and time stamps against
 * known results.
 */
#include "base/encoding.h"

#include <gtest/gtest.h>

#include "base/hash.h"
#include "base/time.h"

namespace orvu {
namespace {

TEST(Encoding, Base64KeepsEveryLength) {
  // Lengths 0 to 4 cover no, two and one padding characters, and the last case has bytes that are
  // not UTF-8.
  for (const std::string bytes : {"", "f", "fo", "foo", "\xFF\xFE\xFD\xFC"}) {
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
  }
  EXPECT_EQ(base64_encode("fo"), "Zm8=");
  EXPECT_FALSE(base64_decode("Zm8"));
  EXPECT_FALSE(base64_decode("Z!8="));
}

TEST(Encoding, PercentEscapes) {
  EXPECT_EQ(percent_encode("é 100%/x", "/"), "%C3%A9%20100%25/x");
  // Hex digits of either case are read, and the cut-off "%2" at the end stays.
  EXPECT_EQ(percent_decode("%C3%a9 a%2"), "é a%2");
  EXPECT_FALSE(percent_decode("%zz"));
  EXPECT_EQ(percent_decode_leniently("%zz%20"), "%zz ");
}

TEST(Encoding, HashesAndTimeStampsMatchPublishedForms) {
  EXPECT_EQ(Fnv1a().add("foo").add("bar").hex(), "85944171f73967e8");
  EXPECT_EQ(md5_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_TRUE(sha256_hex("abc").starts_with("ba7816bf8f01cfea"));
  EXPECT_EQ(utc_timestamp(SystemTime(std::chrono::milliseconds(1709622489999))),
            "2024-03-05T07:08:09Z");
  // A time before 1970 is shown as the epoch itself.
  EXPECT_EQ(utc_timestamp(SystemTime(std::chrono::seconds(-5))), "1970-01-01T00:00:00Z");
}

}  // namespace
}  // namespace orvu

/*
 * Checks what read_update_manifest takes from a manifest and the words with which it refuses a bad
 * one. The manifests are literals and the platform is passed in, so the results don't depend on
 * the machine.
 */
#include "update/manifest.h"

#include <gmock/gmock.h>

#include "testing/checks.h"

namespace orvu {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

TEST(UpdateManifest, ReadsTheFileForThePlatform) {
  // Two platforms are listed with different values, so taking the wrong entry would show in both
  // the url and the signature.
  const UpdateManifest manifest = read_update_manifest(R"({
    "version": "0.6.0", "notes": "- Faster", "date": "2027-01-05T10:00:00Z",
    "platforms": {
      "linux-aarch64": {"url": "https://example.org/arm", "signature": "other"},
      "linux-x86_64": {"url": "https://example.org/orvu-0.6.0", "signature": "untrusted comment: x"}
    }})",
                                                       "linux-x86_64");
  EXPECT_EQ(manifest.version, "0.6.0");
  EXPECT_EQ(manifest.notes, "- Faster");
  EXPECT_EQ(manifest.date, "2027-01-05T10:00:00Z");
  EXPECT_EQ(manifest.url, "https://example.org/orvu-0.6.0");
  EXPECT_EQ(manifest.signature, "untrusted comment: x");
}

TEST(UpdateManifest, RefusesAnythingElseWithoutSpeakingOfASignature) {
  // The words follow from the order of the reader's checks. The third document, for example, lacks
  // a version and has an empty platform list, and the version is what gets reported.
  const struct {
    const char* json;
    const char* words;
  } cases[] = {
      {"<html>", "not JSON"},
      {"[1]", "not a JSON object"},
      {R"({"platforms": {}})", "no version"},
      {R"({"version": "soon", "platforms": {}})", "soon is not a version"},
      {R"({"version": "0.6.0"})", "no platforms"},
      {R"({"version": "0.6.0", "platforms": {"linux-aarch64": {}}})", "no file for linux-x86_64"},
      {R"({"version": "0.6.0", "platforms": {"linux-x86_64": {"signature": "s"}}})", "no url"},
      {R"({"version": "0.6.0", "platforms": {"linux-x86_64": {"url": "https://a"}}})",
       "incomplete"},
      {R"({"version": 6, "platforms": {}})", "not a text"},
  };
  for (const auto& [json, words] : cases) {
    // Even the entry that lacks only its signature must be refused without that word; it is called
    // incomplete instead.
    EXPECT_THAT(failure_of([&] { read_update_manifest(json, "linux-x86_64"); }),
                AllOf(HasSubstr(words), Not(HasSubstr("signature"))))
        << json;
  }
}

TEST(UpdateManifest, LeavesOutNotesAndDateThatAreMissing) {
  // The notes are null and the date is absent, the two ways in which a member can be missing.
  const UpdateManifest manifest = read_update_manifest(
      R"({"version": "1.0.0", "notes": null,
          "platforms": {"linux-x86_64": {"url": "https://a", "signature": "s"}}})",
      "linux-x86_64");
  EXPECT_EQ(manifest.notes, "");
  EXPECT_EQ(manifest.date, "");
}

}  // namespace
}  // namespace orvu

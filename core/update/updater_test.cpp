#include "update/updater.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "base/encoding.h"
#include "base/hash.h"
#include "base/text.h"
#include "platform/process.h"
#include "testing/checks.h"
#include "testing/stand_in.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::StartsWith;

/// A minisign key pair, made for the test.
class SigningKey {
 public:
  // The option -W leaves the secret key without a password, so that neither this call nor the
  // signing later waits for one. EXPECT is used because the ASSERT macros can't stand in a
  // constructor.
  SigningKey() {
    const RunResult made = run_process({"minisign",
                                        {"-G", "-W", "-p", (folder / "key.pub").native(), "-s",
                                         (folder / "key.secret").native()}});
    EXPECT_TRUE(made.succeeded()) << made.errors;
  }

  /// The Base64 text of the public-key file, as a build takes it.
  std::string public_key() const { return base64_encode(folder.read("key.pub")); }

  /// The text of the signature file for `file`, whose trusted comment names `version`.
  std::string sign(const Path& file, const std::string& version) const {
    // The same output file is used for each signature, so its text is read back before another
    // call can replace it.
    const Path signature = folder / "out.minisig";
    const RunResult signed_ =
        run_process({"minisign",
                     {"-S", "-s", (folder / "key.secret").native(), "-m", file.native(), "-x",
                      signature.native(), "-t", "timestamp:1 file:orvu version:" + version}});
    EXPECT_TRUE(signed_.succeeded()) << signed_.errors;
    return read_file(signature);
  }

 private:
  // Each key has a folder of its own, so two of them in one test don't overwrite each other's
  // files.
  TempFolder folder;
};

// Gives the raw bytes of the digest, not hex digits, just as download_update hands them to the
// check.
std::string blake2b(std::string_view bytes) {
  return Digest(Digest::Kind::Blake2b512).add(bytes).bytes();
}

class UpdateSignature : public testing::Test {
 protected:
  // Takes the content and hashes it here, so a test can pair a changed content with an unchanged
  // signature. The common prefix is checked each time, because it marks the failure as one of the
  // signature check.
  void expect_refused(const UpdateKey& key, const std::string& signature, std::string_view bytes,
                      const std::string& version, std::string_view reason) {
    EXPECT_THAT(
        failure_of([&] { verify_update_signature(key, signature, blake2b(bytes), version); }),
        AllOf(StartsWith("signature check failed"), HasSubstr(reason)));
  }

  // The tests sign this file and pass the same text again as the bytes to check, so the two must
  // stay alike.
  TempFolder files{{"orvu", "the new program"}};
  SigningKey signer;
  // Its signatures are valid in themselves, but must be refused under the key of signer.
  SigningKey stranger;
};

TEST_F(UpdateSignature, AcceptsTheFileThatTheKeySignedAsThatVersion) {
  const std::string signature = signer.sign(files / "orvu", "0.6.0");
  // failure_of answers with the words "no failure" when nothing was thrown.
  EXPECT_EQ(failure_of([&] {
              verify_update_signature(read_update_key(signer.public_key()), signature,
                                      blake2b("the new program"), "0.6.0");
            }),
            "no failure");
}

TEST_F(UpdateSignature, RefusesAChangedFileAnotherKeyAndAnOldFileUnderANewVersion) {
  const UpdateKey key = read_update_key(signer.public_key());
  const std::string signature = signer.sign(files / "orvu", "0.6.0");
  expect_refused(key, signature, "the new programme", "0.6.0", "does not match the file");
  // One changed letter of the same length is enough to be refused.
  expect_refused(key, signature, "The new program", "0.6.0", "does not match the file");
  // The stranger signed the very same bytes, so it is the key id that gives the reason, before the
  // signature itself is tried.
  expect_refused(key, stranger.sign(files / "orvu", "0.6.0"), "the new program", "0.6.0",
                 "another key");
  // Here the file and both signatures hold, and only the version is wrong. The next line asks for
  // 0.6, the beginning of 0.6.0, which must not pass as a match.
  expect_refused(key, signature, "the new program", "0.7.0", "not version 0.7.0");
  expect_refused(key, signature, "the new program", "0.6", "not version 0.6");
}

TEST_F(UpdateSignature, RefusesATrustedCommentThatWasChanged) {
  const UpdateKey key = read_update_key(signer.public_key());
  const std::string signature = signer.sign(files / "orvu", "0.5.9");
  // The edited comment names the version that is asked for, so only its own signature gives the
  // change away; the signature of the file still holds.
  expect_refused(key, replace_all(signature, "version:0.5.9", "version:0.6.0"), "the new program",
                 "0.6.0", "trusted comment");
  // The replacement also hits the "untrusted comment: " of the first line, which does no harm
  // because that line isn't read. The version asked for is the signed one, so the missing label is
  // the only fault.
  expect_refused(key, replace_all(signature, "trusted comment: ", "comment: "), "the new program",
                 "0.5.9", "no trusted comment");
}

TEST_F(UpdateSignature, RefusesWhatIsNoKeyOrSignature) {
  // The three fail at different steps: the outer Base64, the missing second line, and a second
  // line that decodes to fewer bytes than a key line has.
  for (const std::string& text : {std::string("not base64!"), base64_encode("one line only"),
                                  base64_encode("untrusted comment: k\nRWQAAAA=\n")}) {
    EXPECT_THAT(failure_of([&] { read_update_key(text); }), StartsWith("signature check failed"))
        << text;
  }
  const UpdateKey key = read_update_key(signer.public_key());
  // An empty text has no second line, and the next one has a second line too short for a
  // signature. Both get the same words.
  expect_refused(key, "", "the new program", "0.6.0", "not in the minisign format");
  expect_refused(key, "untrusted comment: x\nRUQAAAA=\n", "the new program", "0.6.0",
                 "not in the minisign format");
}

/// An update server on the loopback host, and the program that it would replace.
class Updater : public testing::Test {
 protected:
  // The program gets a folder of its own, so that a test can list it and see whether an install
  // left anything behind.
  Updater() {
    program = folder.write("bin/orvu", "the old program");
    make_executable(program);
  }

  // The site speaks plain http, so the last value has to allow it.
  UpdateSource source() {
    return {signer.public_key(), site.text("http") + "/updates/latest.json", true};
  }

  /// Offers `bytes` as `version`, signed as `signed_version`.
  void publish(const std::string& version, const std::string& bytes,
               const std::string& signed_version = "") {
    // The file is served from the path that is signed, so body and signature agree until a test
    // serves something else under the same address.
    const Path file = folder.write("served/orvu-" + version, bytes);
    site.call("serve", "/files/orvu-" + version, Json{{"file", file}});
    // Only linux-x86_64 is listed, so the tests that take an offer need a build for that platform.
    const Json manifest{
        {"version", version},
        {"notes", "- Faster builds"},
        {"date", "2027-01-05T10:00:00Z"},
        {"platforms",
         {{"linux-x86_64",
           {{"url", site.text("http") + "/files/orvu-" + version},
            {"signature",
             signer.sign(file, signed_version.empty() ? version : signed_version)}}}}}};
    site.call("serve", "/updates/latest.json", Json{{"body", manifest.dump()}});
  }

  // The tests play version 0.5.1. A missing offer throws, since there would be nothing to return
  // and no download to go on with.
  UpdateOffer offer() {
    auto found = check_for_update(source(), "0.5.1", 5s);
    if (!found) throw std::runtime_error("no update was offered");
    return *found;
  }

  // The three steps share one failure_of, so the first error ends the chain and a failed check
  // can't be followed by an install. Returns the text of that error.
  std::string download_and_install() {
    return failure_of([&] {
      const UpdateOffer found = offer();
      download_update(source(), found, folder / "download", {});
      install_update(folder / "download", program);
    });
  }

  StandIn site{"web-site"};
  SigningKey signer;
  TempFolder folder;
  Path program;
};

TEST_F(Updater, OffersOnlyAHigherVersion) {
  // By its numbers 0.10.0 is above 0.5.1, though as text it would sort below it.
  publish("0.10.0", "new");
  const UpdateOffer found = offer();
  EXPECT_EQ(found.manifest.version, "0.10.0");
  EXPECT_EQ(found.manifest.notes, "- Faster builds");
  EXPECT_EQ(found.current_version, "0.5.1");
  // The same version, a lower one, and a release candidate of the current version, which ranks
  // below its release.
  for (const char* version : {"0.5.1", "0.5.0", "0.5.1-rc.1"}) {
    publish(version, "old");
    EXPECT_FALSE(check_for_update(source(), "0.5.1", 5s)) << version;
  }
  site.call("serve", "/updates/latest.json", Json{{"status", 204}});
  EXPECT_FALSE(check_for_update(source(), "0.5.1", 5s));
}

TEST_F(Updater, TellsAServerThatIsDownFromOneThatAnswersBadly) {
  site.call("serve", "/updates/latest.json", Json{{"status", 500}});
  EXPECT_EQ(failure_of([&] { check_for_update(source(), "0.5.1", 5s); }),
            "the update server answered with status 500");
  // This answer comes with a good status, so it must be reported as a bad manifest and not as a
  // server that wasn't reached.
  site.call("serve", "/updates/latest.json", Json{{"body", "<html>Not here</html>"}});
  EXPECT_EQ(failure_of([&] { check_for_update(source(), "0.5.1", 5s); }),
            "the update manifest is not JSON");

  UpdateSource unreachable = source();
  // The test counts on nothing listening on port 9, so that the connection itself fails.
  unreachable.endpoint = "http://127.0.0.1:9/updates/latest.json";
  EXPECT_THAT(failure_of([&] { check_for_update(unreachable, "0.5.1", 5s); }),
              StartsWith("error sending request for url (http://127.0.0.1:9/updates/latest.json)"));
}

TEST_F(Updater, StreamsVerifiesAndReplacesTheProgram) {
  const std::string bytes(300'000, 'x');
  publish("0.6.0", bytes);
  std::optional<uint64_t> announced;
  uint64_t received = 0;
  const UpdateOffer found = offer();
  // The lambdas add up the pieces, and the sum must equal the announced length however the body
  // was cut on its way.
  download_update(
      source(), found, folder / "download",
      {[&](auto length) { announced = length; }, [&](uint64_t chunk) { received += chunk; }});
  EXPECT_EQ(announced, bytes.size());
  EXPECT_EQ(received, bytes.size());

  install_update(folder / "download", program);
  EXPECT_EQ(read_file(program), bytes);
  struct stat status {};
  ASSERT_EQ(stat(program.c_str(), &status), 0);
  // The mask keeps the permission bits and drops the file type, which stat puts in the same
  // number.
  EXPECT_EQ(status.st_mode & 0777, 0755u);
  // The new file is written under this name beside the program, and the rename must leave none of
  // it.
  EXPECT_FALSE(folder.has("bin/.orvu.update"));
}

TEST_F(Updater, LeavesTheProgramAloneWhenTheCheckFails) {
  // The signature fits these bytes, but its comment names 0.5.9 while the manifest offers 0.6.0,
  // so only the version check can refuse it.
  publish("0.6.0", "a file signed as an older version", "0.5.9");
  EXPECT_THAT(download_and_install(), HasSubstr("signature check failed: the signed file is not"));
  EXPECT_EQ(read_file(program), "the old program");
  EXPECT_FALSE(folder.has("download"));

  publish("0.6.0", "the new program");
  const UpdateOffer found = offer();
  // The offer already holds the signature of the first content, so the body served from now on no
  // longer fits it.
  site.call("serve", "/files/orvu-0.6.0", Json{{"body", "the new programme"}});
  EXPECT_THAT(failure_of([&] { download_update(source(), found, folder / "download", {}); }),
              HasSubstr("does not match the file"));
  EXPECT_EQ(read_file(program), "the old program");
  EXPECT_FALSE(folder.has("download"));
}

TEST_F(Updater, ADownloadThatBreaksOffIsNoSignatureFailure) {
  publish("0.6.0", std::string(100'000, 'y'));
  const UpdateOffer found = offer();
  // The body is the one that was signed, so the fault in sending it is the only thing that can go
  // wrong.
  site.call("serve", "/files/orvu-0.6.0",
            Json{{"body", std::string(100'000, 'y')}, {"fault", "cut-body"}});
  EXPECT_THAT(failure_of([&] { download_update(source(), found, folder / "download", {}); }),
              StartsWith("the download broke off"));
  // A server that goes silent half-way lets go within the stall limit, not the download's.
  site.call("serve", "/files/orvu-0.6.0",
            Json{{"body", std::string(100'000, 'y')}, {"fault", "stall-body"}});
  // The empty braces before the limit are a stop token that nobody triggers, so the silence can't
  // be taken for the caller's stop. The 200 ms replace the default of 45 seconds and keep the test
  // short.
  EXPECT_EQ(
      failure_of([&] { download_update(source(), found, folder / "download", {}, {}, 200ms); }),
      "the download broke off: the server sent nothing for a while");
  // The status is refused as soon as the head has come, and its message must arrive without the
  // words for a broken download.
  site.call("serve", "/files/orvu-0.6.0", Json{{"status", 404}});
  EXPECT_EQ(failure_of([&] { download_update(source(), found, folder / "download", {}); }),
            "the update server answered with status 404");
  EXPECT_FALSE(folder.has("download"));
}

TEST_F(Updater, StopsAFileLargerThanTheLimit) {
  // The size lies above 1024 * 1024 = 1,048,576 bytes, the limit used for the two refusals below.
  const std::string bytes(1'500'000, 'z');
  publish("0.6.0", bytes);
  const UpdateOffer found = offer();
  const auto download = [&](uint64_t size_limit) {
    return failure_of(
        [&] { download_update(source(), found, folder / "download", {}, {}, 45s, size_limit); });
  };
  const std::string stopped = "the update file is larger than 1 MB, so Orvu stopped the download";
  // One server says so at once, another announces no length and sends on.
  EXPECT_EQ(download(1024 * 1024), stopped);
  EXPECT_FALSE(folder.has("download"));
  // 1000 bytes sent 1500 times make the same 1,500,000 bytes, but in chunks and without a length,
  // so the running count has to stop them.
  site.call("serve", "/files/orvu-0.6.0",
            Json{{"body", std::string(1000, 'z')}, {"repeat", 1500}, {"chunked", true}});
  EXPECT_EQ(download(1024 * 1024), stopped);
  EXPECT_FALSE(folder.has("download"));
  // Up to the limit, the file comes.
  EXPECT_EQ(download(bytes.size()), "no failure");
  // A limit equal to the size lets the file through, since only more than the limit is refused.
  // The chunked body equals the published one, so its signature holds as well.
  EXPECT_EQ(read_file(folder / "download"), bytes);
}

TEST_F(Updater, AFailedInstallLeavesTheOldProgram) {
  // The download is missing, so the install fails on opening it, before any replacement has begun.
  EXPECT_THAT(failure_of([&] { install_update(folder / "missing", program); }),
              HasSubstr("No such file"));
  EXPECT_EQ(read_file(program), "the old program");
  // The listing shows that no partly written file was left beside the program.
  EXPECT_THAT(folder.files("bin"), testing::ElementsAre("orvu"));
}

}  // namespace
}  // namespace orvu

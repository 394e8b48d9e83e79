#include "pandoc/installer.h"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <future>

#include "pandoc/download.h"
#include "pandoc/lookup.h"
#include "platform/process.h"
#include "testing/checks.h"
#include "testing/stand_in.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

class PandocInstall : public testing::Test {
 protected:
  PandocInstall() {
    // The old copy sits in the folder of the pinned version, so an install that merged the two
    // instead of replacing would leave `old` behind.
    tools.write("3.12.1/old");
    source.write("COPYING.md", "The licence");
    source.write_script("pandoc-3.12.1/bin/pandoc", "echo pandoc 3.12.1");
    // A decoy: sorted by name it comes before the real program in the archive, but it is a link in
    // the wrong folder and must not be taken.
    source.link("pandoc-3.12.1/a/bin/pandoc", "/bin/false");
    source.write("pandoc-3.12.1/README");
    release.licence = publish("COPYING.md");
    publish_archive("tar --sort=name -czf out pandoc-3.12.1");
  }

  // Size and checksum are taken from the file as it is now. `reply` can add a fault, a status or
  // headers to the answer.
  PandocDownload publish(const std::string& name, Json reply = Json::object()) {
    reply["file"] = source / name;
    site.call("serve", "/" + name, reply);
    const std::string bytes = source.read(name);
    return {site.text("https") + "/" + name, sha256_hex(bytes), bytes.size()};
  }

  /// Offers the file "out" that `command` makes.
  void publish_archive(const std::string& command) {
    ASSERT_TRUE(run_process({"sh", {"-c", command}, source.path()}).succeeded()) << command;
    release.archive = publish("out");
  }

  bool install() {
    return installer.install(release, tools.path(), [&](uint64_t done, uint64_t) { told = done; });
  }

  void expect_refusal(std::string_view words) {
    EXPECT_THAT(failure_of([&] { install(); }), HasSubstr(words));
    expect_only_the_old_copy();
  }

  // The count covers folders as well as files, so a work folder left behind is noticed.
  void expect_only_the_old_copy() {
    EXPECT_EQ(list_folder(tools.path()).size(), 1u);
    EXPECT_THAT(tools.files(), ElementsAre("3.12.1/old"));
  }

  StandIn site{"web-site"};
  TempFolder source;
  TempFolder tools;
  PandocRelease release;
  PandocInstaller installer;
  // Atomic because one test installs from a second thread.
  std::atomic<uint64_t> told = 0;
};

TEST_F(PandocInstall, ReplacesTheOldCopyAsAWholeAndCanBeRemoved) {
  // Poses as the leftover of an earlier install. The exact list of files below shows that it was
  // cleared away.
  tools.write(".download-1-2/archive");
  ASSERT_TRUE(install());
  EXPECT_THAT(tools.files(), ElementsAre("3.12.1/COPYING.md", "3.12.1/pandoc"));
  EXPECT_EQ(pandoc_version(managed_pandoc(tools.path())->path), "3.12.1");
  // The last amount is told even when it comes within the interval.
  EXPECT_EQ(told, release.archive.size);

  installer.remove(tools.path());
  EXPECT_FALSE(entry_exists(tools.path()));
  EXPECT_NO_THROW(installer.remove(tools.path()));
}

TEST_F(PandocInstall, TakesOnlyThePinnedBytesOverHttps) {
  // Each case spoils one field, then gets the good release back for the next.
  const PandocRelease pinned = release;
  const auto expect_refusal_once = [&](std::string_view words) {
    expect_refusal(words);
    release = pinned;
  };

  release.archive.sha256 = sha256_hex("other bytes");
  expect_refusal_once("doesn't match its published checksum");
  release.licence.sha256 = sha256_hex("other bytes");
  expect_refusal_once("doesn't match its published checksum");
  // The pinned size is now one byte less than what the site sends.
  --release.archive.size;
  expect_refusal_once("download Pandoc: the file is larger than expected. Check");
  release.archive.url += "-gone";
  expect_refusal_once("GitHub answered with status 404");
  release.archive.url = "https://127.0.0.1:1/out";
  expect_refusal_once("the connection to GitHub failed");

  // The redirect leads to the very bytes that are pinned, so the step down from https to http is
  // all there is to refuse.
  const Json headers{{"Location", site.text("http") + "/out"}};
  site.call("serve", "/plain", Json{{"status", 302}, {"headers", headers}});
  release.archive.url = site.text("https") + "/plain";
  expect_refusal_once("Orvu couldn't download Pandoc");

  std::string changed = source.read("out");
  // One flipped bit leaves the size as it was, so only the checksum can tell.
  changed[changed.size() / 2] ^= 1;
  source.write("out", changed);
  EXPECT_EQ(failure_of([&] { install(); }),
            "Orvu couldn't download Pandoc: the file doesn't match its published checksum. Check "
            "your connection and try again.");
  expect_only_the_old_copy();
}

TEST_F(PandocInstall, RefusesAnArchiveWithoutTheRightProgram) {
  // The fourth archive holds only the decoy. In the third, `-P` makes tar keep the ".." in a
  // member's name. The last case edits the source script for good, so a case added after it would
  // pack the changed program.
  const std::pair<const char*, const char*> cases[] = {
      {"cp COPYING.md out", "the download is damaged"},
      {"gzip < COPYING.md > out", "the download is damaged"},
      {"tar -cPf out pandoc-3.12.1/../COPYING.md pandoc-3.12.1", "the download is damaged"},
      {"tar -czf out pandoc-3.12.1/a pandoc-3.12.1/README", "has no pandoc program in it"},
      {"sed -i s/3.12.1/3.12/ pandoc-3.12.1/bin/pandoc; tar -czf out pandoc-3.12.1",
       "it doesn't start on this computer"},
  };
  for (const auto& [command, words] : cases) {
    // Publishing pins the bad archive's own checksum, so the refusal comes from its contents and
    // not from the download.
    publish_archive(command);
    expect_refusal(words);
  }
}

TEST_F(PandocInstall, RunsAloneUntilItIsCancelled) {
  // Only the site's answer changes. The bytes are the same, so `release` still fits them.
  publish("out", {{"fault", "stall-body"}});
  auto running = std::async(std::launch::async, [&] { return install(); });
  // The three files are the old copy, the licence and the unfinished archive. Waiting for them
  // ensures that the install is in the middle of its download.
  EXPECT_TRUE(eventually([&] { return tools.files().size() == 3; }));

  EXPECT_EQ(failure_of([&] { install(); }), "Pandoc is already downloading.");
  EXPECT_EQ(failure_of([&] { installer.remove(tools.path()); }),
            "Pandoc is downloading. Cancel the download first.");
  installer.cancel();
  // Waits for the install to return, so its work folder must be gone by the next check.
  EXPECT_FALSE(running.get());
  expect_only_the_old_copy();

  publish("out");
  EXPECT_TRUE(install());
}

TEST_F(PandocInstall, GivesUpOnASilentServer) {
  // Calls the download directly, since an install offers no way to shorten the stall limit.
  const PandocDownload silent = publish("out", {{"fault", "stall-body"}});
  EXPECT_THAT(failure_of([&] { download_verified(silent, tools / "out", {.stall_limit = 50ms}); }),
              HasSubstr("the connection stopped responding"));
}

using PandocInstallDeathTest = PandocInstall;

TEST_F(PandocInstallDeathTest, AFailedWriteNamesTheToolsFolderAndNotItsHiddenWorkFolder) {
  const std::string expected = fmt::format(
      "Orvu couldn't install Pandoc into {}: File too large (os error 27)", tools.path());
  // The licence is fetched first, and its 100,000 bytes exceed the limit of 65,536 set below.
  source.write("COPYING.md", std::string(100'000, 'L'));
  release.licence = publish("COPYING.md");
  const auto install_without_room = [&] {
    // With the signal ignored, a write past the limit fails with error 27 instead of killing the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{65'536, 65'536};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string failure = failure_of([&] { install(); });
    if (failure != expected) fprintf(stderr, "%s\n", failure.c_str());
    _exit(failure == expected ? 0 : 1);
  };
  // The statement runs in a child process, so the file size limit doesn't touch the other tests.
  EXPECT_EXIT(install_without_room(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvu

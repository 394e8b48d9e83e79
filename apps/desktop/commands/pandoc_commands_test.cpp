/*
 * Runs the Pandoc commands against a web site that the test itself serves, whose archive holds a
 * small script as `bin/pandoc`. Installing, cancelling and removing therefore go through the real
 * installer, within a temporary data folder.
 */
#include "commands/pandoc_commands.h"

#include <future>

#include "commands/testing/command_test.h"
#include "platform/process.h"
#include "testing/checks.h"
#include "testing/stand_in.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

class PandocCommands : public CommandTest {
 protected:
  TempFolder home;
  // Has to come after `home`, because members are constructed in order and this one takes the
  // folder's path.
  const ScopedVariable data{"XDG_DATA_HOME", home.path()};
  PandocInstaller installer;
};

TEST_F(PandocCommands, AnInstallReportsItsProgressAndAnswersNullWhenCancelled) {
  StandIn site("web-site");
  home.write_script("release/bin/pandoc", "echo pandoc 3.12.1");
  const std::string archive = run_process({"tar", {"-cz", "release"}, home.path()}).output;
  const Path file = home.write("archive", archive);
  const std::string address = site.text("https");
  const PandocRelease release{{address + "/archive", sha256_hex(archive), archive.size()},
                              {address + "/licence", sha256_hex(""), 0}};
  add_pandoc_commands(commands, installer, release, events);
  site.call("serve", "/licence", Json::object());

  // The fault keeps the install from finishing, so that the cancel meets it midway.
  site.call("serve", "/archive", Json{{"fault", "stall-head"}});
  auto running = std::async(std::launch::async, [&] { return call("pandoc_install"); });
  // Waiting for the first progress event makes sure that the install is under way before it is
  // cancelled.
  EXPECT_TRUE(eventually([&] { return !events.named("pandoc://progress").empty(); }));
  call("pandoc_cancel");
  EXPECT_EQ(running.get(), Json());

  site.call("serve", "/archive", Json{{"file", file}});
  const Json status = call("pandoc_install");
  EXPECT_EQ(status["installed"]["origin"], "orvu");
  EXPECT_EQ(call("pandoc_status"), status);
  const auto progress = events.named("pandoc://progress");
  EXPECT_EQ(progress.front(), (Json{{"done", 0}, {"total", archive.size()}}));
  EXPECT_EQ(progress.back()["done"], archive.size());

  // With Orvu's copy gone, the status falls back to the Pandoc of the system, so the test needs
  // one on the computer that runs it.
  EXPECT_EQ(call("pandoc_remove")["installed"]["origin"], "system");
}

TEST_F(PandocCommands, SaysSoWhereThereIsNoDownload) {
  add_pandoc_commands(commands, installer, std::nullopt, events);
  EXPECT_THAT(json_text(failure("pandoc_install")),
              testing::StartsWith("Orvu has no Pandoc download for this computer."));
}

}  // namespace
}  // namespace orvu

/*
 * Runs init_repository in test folders and then asks Git, or the folder itself, what came of it:
 * the files committed, the author, the branch, and what a refusal leaves behind.
 */
#include "git/init.h"

#include <gmock/gmock.h>

#include "testing/checks.h"
#include "testing/repository.h"

namespace orvu::git {
namespace {

// The stray spaces and the line feed are deliberate: the log below must show both values trimmed.
const GitIdentity ada = {" Ada Lovelace ", "ada@example.org\n"};

TEST(Init, CommitsTheSourcesOnly) {
  const GitFolder project({{"main.tex", ""},
                           {"main.aux", ""},
                           {"main.pdf", ""},
                           {"figures/main.pdf", ""},
                           {".orvu/build/main.pdf", ""}});
  init_repository(project.repo(), {"main.pdf", ada, "Start"});
  // The ignore line "/main.pdf" is anchored by its slash, so the PDF in "figures" is still
  // committed.
  EXPECT_EQ(project.git({"ls-files"}), ".gitignore\nfigures/main.pdf\nmain.tex");
  EXPECT_EQ(project.git({"log", "--format=%D|%an|%ae|%s"}),
            "HEAD -> main|Ada Lovelace|ada@example.org|Start");
  EXPECT_EQ(project.git({"status", "--short"}), "");
}

TEST(Init, RespectsTheUsersIgnoreFileAndSettingsButLeavesOutOrvusData) {
  const GitFolder project({{".gitignore", "*.tmp"}, {"main.pdf", ""}, {".orvu/history/1", ""}});
  const TempFolder home;
  // Stands in for the user's own settings, which supply both the author and the branch name
  // "trunk".
  const ScopedVariable settings(
      "GIT_CONFIG_GLOBAL",
      home.write("config", "[user]\nname=Ada\nemail=a@b\n[init]\ndefaultBranch=trunk\n"));
  init_repository(project.repo(), {"main.pdf", {}, "Start"});
  EXPECT_EQ(project.read(".gitignore"), "*.tmp");
  // main.pdf is committed although it was named as the PDF to ignore, because an existing ignore
  // file isn't added to.
  EXPECT_EQ(project.git({"ls-tree", "-r", "--name-only", "trunk"}), ".gitignore\nmain.pdf");
  EXPECT_TRUE(project.has(".orvu/history/1"));
}

TEST(Init, NeverWritesThroughADanglingLink) {
  const GitFolder project;
  const TempFolder outside;
  // Opening this link for writing would create "victim" outside the project.
  project.link(".gitignore", outside / "victim");
  init_repository(project.repo(), {{}, ada, "Start"});
  EXPECT_FALSE(outside.has("victim"));
}

TEST(Init, RefusalsCreateNothing) {
  const GitFolder project;
  const auto start = [&](const GitIdentity& author) {
    return failure_of([&] { init_repository(project.repo(), {{}, author, "Start"}); });
  };
  // A name without an address is incomplete, so the settings are consulted, and they name no
  // author here.
  EXPECT_EQ(start({"Ada", {}}), "Git needs your name and email before it can commit.");
  EXPECT_EQ(start({" ", "a@b"}), "Enter your name and an email address.");
  EXPECT_EQ(start({"Ada", "nowhere"}), "Enter your name and an email address.");
  EXPECT_THAT(project.files(), testing::IsEmpty());

  // "thesis" has no repository of its own, but lies in the work tree of the outer one.
  const TestRepository outer({{"thesis/main.tex", ""}});
  EXPECT_EQ(failure_of([&] {
              init_repository(outer.repo("thesis"), {{}, ada, "Start"});
            }),
            "This project is already tracked with Git.");
  EXPECT_THAT(outer.files("thesis"), testing::SizeIs(1));
}

}  // namespace
}  // namespace orvu::git

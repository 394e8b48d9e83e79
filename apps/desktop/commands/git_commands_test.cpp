/*
 * Runs the git commands end to end against real repositories in temporary folders, with a bare
 * repository as the server. The first test takes one folder from untracked to published. The other
 * two check when a fetch obeys the repository's own settings, using a script that leaves a file
 * named "ran" beside itself whenever git starts it as the upload-pack program.
 */
#include "commands/git_commands.h"

#include "commands/testing/command_test.h"
#include "platform/folders.h"
#include "testing/repository.h"

namespace orvu {
namespace {

class GitCommands : public CommandTest {
 protected:
  GitCommands() { add_git_commands(commands, runner, events); }

  // Takes its argument by value so that it can add the project path and return the result, which
  // lets a test write down only the arguments that matter to it.
  Json with_project(Json arguments = Json::object()) const {
    arguments["project"] = project.path().string();
    return arguments;
  }

  // The folder must be declared before the runner, whose trust file lies inside it, because
  // members are initialised in this order.
  const TempFolder data;
  git::GitRunner runner{data / "trusted.json"};
  const git::GitFolder project{{"main.tex", "one"}};
};

TEST_F(GitCommands, CarryAProjectFromUntrackedToPublished) {
  // A folder without a repository is not an error: its status is null.
  EXPECT_EQ(call("git_status", with_project()), nullptr);
  EXPECT_EQ(dump_json(failure("git_init", with_project({{"message", "Start"}}))),
            R"({"kind":"identity","message":"Git needs your name and email before it can commit.",)"
            R"("files":[]})");
  call("git_init", with_project({{"message", "Start"}, {"name", "A"}, {"email", "a@b"}}));
  call("git_set_identity", with_project({{"name", "Ada"}, {"email", "ada@example.org"}}));

  // Creating a branch also switches to it, so the commit below lands on draft, and main lacks it
  // until the merge.
  call("git_create_branch", with_project({{"name", "draft"}}));
  project.write("main.tex", "two");
  // The id is kept because the status at the end expects it as main's head. The merge therefore
  // moves main forward to this commit and makes no new one.
  const Json id = call("git_commit", with_project({{"message", "Edit"}, {"paths", {"main.tex"}}}));
  call("git_switch", with_project({{"name", "main"}}));
  EXPECT_EQ(call("git_merge", with_project({{"name", "draft"}}))["kind"], "merged");
  EXPECT_EQ(call("git_branches", with_project()).size(), 2u);

  const git::BareRemote server;
  call("git_add_remote", with_project({{"url", server.path().string()}}));
  // Nothing is running yet, and the push that follows must not be affected by this cancel.
  call("git_cancel");
  call("git_push", with_project({{"publish", true}}));
  const Json written = {{"operation", "push"}, {"phase", "Writing objects"}, {"percent", 100}};
  // Git reports several phases and percentages, so only the presence of this one is checked.
  EXPECT_THAT(events.named("git://progress"), testing::Contains(written));
  EXPECT_EQ(call("git_fetch", with_project()), true);
  EXPECT_EQ(call("git_pull", with_project())["kind"], "upToDate");

  project.write("notes.tex");
  const Json status = {
      {"root", project.path().string()},
      {"prefix", ""},
      {"branch",
       {{"head", "main"}, {"oid", id}, {"upstream", "origin/main"}, {"ahead", 0}, {"behind", 0}}},
      {"changes", {{{"path", "notes.tex"}, {"oldPath", nullptr}, {"kind", "untracked"}}}},
      {"operation", nullptr},
      {"mergingBranch", nullptr},
      {"mergeMessage", nullptr},
      {"resolved", Json::array()},
      {"remotes", {"origin"}},
      {"identity", {{"name", "Ada"}, {"email", "ada@example.org"}}}};
  EXPECT_EQ(call("git_status", with_project()), status);
}

TEST_F(GitCommands, OrvusOwnFetchFollowsTheRepositorysSettingsOnlyOnceTheUserPulledOrPushed) {
  const git::BareRemote server;
  const git::TestRepository work({{"main.tex", "one"}});
  work.publish(server);
  const TempFolder tools;
  const Path mark =
      tools.write_script("upload-pack", R"(touch "${0%/*}/ran"; exec git-upload-pack "$@")");
  work.git({"config", "remote.origin.uploadpack", mark.string()});
  const Json arguments = {{"project", work.path().string()}};

  // The fetch succeeds before any trust is given, but the program named in the settings is left
  // alone.
  EXPECT_EQ(call("git_fetch", arguments), true);
  EXPECT_FALSE(tools.has("ran"));
  EXPECT_EQ(call("git_pull", arguments)["kind"], "upToDate");
  EXPECT_TRUE(tools.has("ran"));
  // The pull has left its marker, which must go, or the next check would pass without the fetch
  // running anything.
  remove_file(tools / "ran");
  EXPECT_EQ(call("git_fetch", arguments), true);
  EXPECT_TRUE(tools.has("ran"));
  EXPECT_TRUE(data.has("trusted.json"));
}

// Trust is gained by a pull and then one thing changes, either the repository behind the folder or
// the program it names. After either change a fetch must fall back to limited trust.
TEST_F(GitCommands,
       OrvusOwnFetchTrustsNeitherAnotherRepositoryInTheSameFolderNorNewServerSettings) {
  const git::BareRemote server;
  git::TestRepository({{"main.tex", "one"}}).publish(server);
  const TempFolder tools;
  const char* script = R"(touch "${0%/*}/ran"; exec git-upload-pack "$@")";
  const Path mark = tools.write_script("upload-pack", script);
  const Path other = tools.write_script("other-upload-pack", script);
  struct Case {
    const char* name;
    std::function<void(const git::TestRepository&)> change;
  };
  const Case cases[] = {
      {"a new repository in the folder, with the same settings",
       [&](const git::TestRepository& work) {
         // The folder's path, the remote's address and the program are all the same as before.
         // Only the repository is new, so trust can't rest on those three alone.
         remove_dir_all_retrying(work.path() / ".git");
         work.git({"init", "--initial-branch=main"});
         work.git({"remote", "add", "origin", server.path().string()});
         work.git({"config", "remote.origin.uploadpack", mark.string()});
       }},
      {"the same repository, naming another program",
       [&](const git::TestRepository& work) {
         work.git({"config", "remote.origin.uploadpack", other.string()});
       }},
  };
  for (const Case& test : cases) {
    const git::TestRepository work(server);
    work.git({"config", "remote.origin.uploadpack", mark.string()});
    const Json arguments = {{"project", work.path().string()}};
    EXPECT_EQ(call("git_pull", arguments)["kind"], "upToDate") << test.name;
    // Removing the file proves that the pull did run the program, and clears the marker for the
    // fetch below.
    EXPECT_TRUE(remove_file(tools / "ran")) << test.name;

    test.change(work);
    EXPECT_EQ(call("git_fetch", arguments), true) << test.name;
    // Both scripts lie in the tools folder and touch the same file, so this one check covers the
    // old program and the new one.
    EXPECT_FALSE(tools.has("ran")) << test.name;
  }
}

}  // namespace
}  // namespace orvu

/*
 * Checks the naming and choice of remotes in real repositories, and the reading of server names
 * from plain strings.
 */
#include "git/remotes.h"

#include <gmock/gmock.h>

#include "testing/checks.h"
#include "testing/repository.h"

namespace orvu::git {
namespace {

TEST(Remotes, TheFirstIsOriginAndTheSecondUpstream) {
  const TestRepository work;
  // Nothing, an option, and two words, parted by a plain or a no-break space: each is refused
  // before Git is asked to add it.
  for (const char* address : {"", "--mirror=push", "a b", "a\u00A0b"}) {
    EXPECT_THAT(failure_of([&] { add_remote(work.repo(), address); }),
                testing::StartsWith("Paste the repository address"));
  }
  add_remote(work.repo(), " https://example.org/a.git\n");
  add_remote(work.repo(), "git@example.org:b.git");
  EXPECT_EQ(work.git({"remote", "get-url", "origin"}), "https://example.org/a.git");
  EXPECT_EQ(work.git({"remote", "get-url", "upstream"}), "git@example.org:b.git");
  // Both names are in use by now, so the refusal comes from Git.
  EXPECT_EQ(failure_kind([&] { add_remote(work.repo(), "/third"); }), "failed");
  EXPECT_EQ(failure_kind([&] { add_remote(GitFolder().repo(), "/a"); }), "notRepository");
}

TEST(Remotes, ABranchUsesItsOwnThenOriginThenTheFirst) {
  const TestRepository work;
  // Asks anew at each call, so every expectation sees the remotes as they are then.
  const auto chosen = [&] { return remote_for_branch(work.repo(), "main"); };
  EXPECT_FALSE(chosen());
  work.git({"remote", "add", "lab", "/lab"});
  EXPECT_EQ(chosen(), "lab");
  // Added after "lab", yet preferred to it.
  work.git({"remote", "add", "origin", "/origin"});
  EXPECT_EQ(chosen(), "origin");
  work.git({"config", "branch.main.remote", "lab"});
  EXPECT_EQ(chosen(), "lab");
}

TEST(Remotes, TheHostNeverShowsAUserOrPassword) {
  // The first address has "@" in the password and in the path, a port and capitals, and none of
  // these may reach the result.
  const std::pair<const char*, Host> cases[] = {
      {"https://ada:p@ss@Git.Example.org:8443/a@b/c.git", "git.example.org"},
      {"ssh://git@example.org/a.git", "example.org"},
      {"git@example.org:ada/a.git", "example.org"},
      {"file:///srv/a.git", std::nullopt},
      {"/srv/a:b.git", std::nullopt},
      {"../a.git", std::nullopt},
  };
  for (const auto& [address, host] : cases) EXPECT_EQ(host_of_address(address), host) << address;
}

}  // namespace
}  // namespace orvu::git

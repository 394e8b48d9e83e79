/*
 * Feeds samples of Git's output to the classifier and checks the kind, the files and the wording
 * that come back. No repository is involved. The samples favour texts that fit several kinds, as
 * these break first when the tests in the classifier change places.
 */
#include "git/classify.h"

#include <gmock/gmock.h>

namespace orvu::git {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

TEST(Classify, OverlappingTextsGetTheMoreTellingKind) {
  // The lock appears twice, since only "File exists" makes it busy. Likewise "[remote rejected]"
  // doesn't contain "[rejected]" and stays a plain failure. Two samples end in "Could not read
  // from remote repository", an offline sign that must lose to the more precise line before it.
  const std::pair<const char*, const char*> cases[] = {
      {"fatal: Unable to create '/t/.git/index.lock': File exists.", "busy"},
      {"fatal: Unable to create '/t/.git/index.lock': Permission denied", "failed"},
      {"Author identity unknown\n\n*** Please tell me who you are.", "identity"},
      {" ! [rejected]        main -> main (fetch first)", "rejected"},
      {" ! [remote rejected] main -> main (pre-receive hook declined)", "failed"},
      {"ERROR: Repository not found.\nfatal: Could not read from remote repository.",
       "remoteNotFound"},
      {"git@x: Permission denied (publickey).\nfatal: Could not read from remote repository.",
       "signIn"},
      {"ssh: Could not resolve hostname x: Name or service not known", "offline"},
      {"fatal: not a git repository (or any of the parent directories): .git", "notRepository"},
  };
  for (const auto& [text, kind] : cases) {
    EXPECT_EQ(name_of(classify_git_error(text).kind()), kind) << text;
  }
}

TEST(Classify, AnUnknownFailureKeepsGitsWordsAsOneSentence) {
  // In turn: nothing at all, only hints and progress, stacked labels, a first letter outside ASCII
  // with its full stop already there, and a fifth line that is dropped.
  const std::pair<const char*, const char*> cases[] = {
      {"", "Git stopped without saying why."},
      {"hint: try this\nCounting: 1%\rCounting: 2%\r\n", "Git stopped without saying why."},
      {"fatal: fatal: error: remote: bad object", "Bad object."},
      {"error: über alles.\r\n", "über alles."},
      {"one\n\n two \nthree\nfour\nfive", "One two three four."},
  };
  for (const auto& [text, message] : cases) EXPECT_STREQ(classify_git_error(text).what(), message);
}

TEST(Classify, CollectsEndangeredFilesFromEveryBlock) {
  // "d.tex" stands in both blocks and must come out once. "not a file" is indented too, but
  // follows a line that has closed the block.
  const GitError error = classify_git_error(
      "error: Your local changes to the following files would be overwritten by merge:\n"
      "\td.tex\n\tB.tex\n\ta b.tex\nPlease commit your changes.\n\tnot a file\n"
      "error: The following untracked working tree files would be removed by merge:\n"
      "\td.tex\n\tc.tex\n\te.tex\nAborting\n");
  // Sorting goes by bytes, which puts the capital "B" before "a".
  EXPECT_THAT(error.files(), ElementsAre("B.tex", "a b.tex", "c.tex", "d.tex", "e.tex"));
  // Three of the five files are named and the other two counted.
  EXPECT_THAT(error.what(),
              StartsWith("Your uncommitted changes to B.tex, a b.tex, c.tex and 2 more would be"));
  // Without indented paths there is nothing to name, so the message falls back to a general
  // wording.
  EXPECT_THAT(classify_git_error("x would be overwritten by merge\nAborting").what(),
              StartsWith("Some of your uncommitted changes would be lost."));
}

TEST(Classify, NamesTheServer) {
  // Known hosts appear under their product names, another host as it was given, and a missing one
  // as "the server".
  const std::tuple<const char*, Host, const char*> cases[] = {
      {"Authentication failed", "github.com", "GitHub rejected the sign-in. Set up the GitHub CLI"},
      {"Authentication failed", "gitlab.com", "GitLab rejected the sign-in. Make sure"},
      {"Authentication failed", std::nullopt, "The server rejected the sign-in."},
      {"Failed to connect", std::nullopt, "Orvu couldn't reach the server."},
      {"Failed to connect", "git.example.org", "Orvu couldn't reach git.example.org."},
      {"Repository not found", "bitbucket.org", "Bitbucket couldn't find this repository."},
  };
  for (const auto& [text, host, start] : cases) {
    EXPECT_THAT(classify_git_error(text, host).what(), StartsWith(start));
  }
}

TEST(Classify, ASignInIsMadeInATerminal) {
  // The whole message is compared here, because the advice differs: the GitHub CLI is suggested
  // for github.com alone, and other hosts get general help.
  EXPECT_STREQ(classify_git_error("Authentication failed", "github.com").what(),
               "GitHub rejected the sign-in. Set up the GitHub CLI (run gh auth login in a "
               "terminal) or an SSH key, then try again.");
  EXPECT_STREQ(classify_git_error("Authentication failed", "git.example.org").what(),
               "git.example.org rejected the sign-in. Make sure Git can sign in from a terminal, "
               "for example with an SSH key or a credential helper, then try again.");
}

}  // namespace
}  // namespace orvu::git

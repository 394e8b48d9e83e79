#pragma once

#include <stop_token>

#include "git/merge.h"
#include "git/progress.h"

// Exchanging commits with a server. There is no time limit: an operation ends with Git, or fails as
// cancelled soon after its stop is asked for.

namespace orvu::git {

/// How the user follows a network operation and ends it.
struct Transfer {
  std::stop_token stop;
  /// Called on the operation's thread.
  ProgressSink on_progress;
};

/// How far the repository's own settings for reaching its server are followed: fully once the user
/// has pulled or pushed there from Orvu, and until then in nothing that runs a program.
enum class Trust { Full, Limited };

/// Merges the upstream of the current branch into it, whatever Git's settings say about rebasing.
MergeResult pull(const GitRepo& repo, const Transfer& transfer);

/// Fetches from the remote of the current branch; false when there is no remote. With limited
/// trust, every failure to reach the server is "unchecked".
bool fetch(const GitRepo& repo, const Transfer& transfer, Trust trust);

/// Pushes the current branch. One without an upstream gets one if `publish`, and fails otherwise.
void push(const GitRepo& repo, bool publish, const Transfer& transfer);

}  // namespace orvu::git

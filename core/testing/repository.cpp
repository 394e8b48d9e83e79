/*
 * Makes small Git repositories for tests by running the installed Git in temporary folders. A test
 * starts a work tree empty, with files or as a clone, then adds commits, publishes them or leaves
 * a merge open.
 */
#include "testing/repository.h"

#include "platform/environment.h"

namespace orvu::git {

GitRepo GitFolder::repo(const Path& subfolder) const {
  return {find_program("git").value(), subfolder.empty() ? path() : path() / subfolder};
}

BareRemote::BareRemote() {
  git({"init", "--bare", "--initial-branch=main"});
}

TestRepository::TestRepository(Files files) {
  git({"init", "--initial-branch=main"});
  set_author();
  if (files.size() > 0) commit(files, "Start");
}

TestRepository::TestRepository(const BareRemote& remote) {
  // The user's settings are hidden from Git here, so the default branch is named on the command
  // line.
  git({"-c", "init.defaultBranch=main", "clone", remote.path(), "."});
  set_author();
}

std::string TestRepository::commit(Files files, const std::string& message) const {
  for (const auto& [name, contents] : files) write(name, contents);
  git({"add", "--all"});
  // `--allow-empty` lets the commit succeed even when `files` change nothing.
  git({"commit", "--allow-empty", "-m", message});
  return git({"rev-parse", "HEAD"});
}

void TestRepository::publish(const BareRemote& remote) const {
  git({"remote", "add", "origin", remote.path()});
  git({"push", "--set-upstream", "origin", "HEAD"});
}

// Both commits grow from the same parent. Since `commit` makes one even without changes, the
// branches always part, and the merge can't become a fast-forward.
void TestRepository::start_merge(Files ours, Files theirs) const {
  git({"switch", "--create", "theirs"});
  commit(theirs, "Their edit");
  git({"switch", "-"});
  commit(ours, "Our edit");
  // A conflict makes Git report failure, which the `git` helper doesn't accept, so this calls
  // `run_git` and ignores the outcome. `--no-commit` keeps a merge without conflicts open as well.
  run_git(repo(), {"merge", "--no-commit", "theirs"});
}

std::string TestRepository::signed_copy(const std::string& rev) const {
  // A blank line parts a commit's headers from its message. The signature goes in as the last
  // header, and its further lines begin with a space, as Git requires of a continued header. The
  // final line feed is put back because `git` cuts it off the output.
  const std::string commit = git({"cat-file", "commit", rev});
  const size_t headers_end = commit.find("\n\n");
  const std::string copy =
      commit.substr(0, headers_end) +
      "\ngpgsig -----BEGIN PGP SIGNATURE-----\n \n -----END PGP SIGNATURE-----" +
      commit.substr(headers_end) + "\n";
  // Inside .git the file stays out of a later `add --all`.
  const Path file = write(".git/signed-commit", copy);
  return git({"hash-object", "-t", "commit", "-w", file.string()});
}

void TestRepository::set_author() const {
  git({"config", "user.name", "Ada Lovelace"});
  git({"config", "user.email", "ada@example.org"});
}

// Catches only `GitError`; any other exception passes on to the test.
std::string failure_kind(const std::function<void()>& operation) {
  try {
    operation();
    return "no failure";
  } catch (const GitError& error) {
    return std::string(name_of(error.kind()));
  }
}

}  // namespace orvu::git

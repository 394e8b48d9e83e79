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
  git({"-c", "init.defaultBranch=main", "clone", remote.path(), "."});
  set_author();
}

std::string TestRepository::commit(Files files, const std::string& message) const {
  for (const auto& [name, contents] : files) write(name, contents);
  git({"add", "--all"});
  git({"commit", "--allow-empty", "-m", message});
  return git({"rev-parse", "HEAD"});
}

void TestRepository::publish(const BareRemote& remote) const {
  git({"remote", "add", "origin", remote.path()});
  git({"push", "--set-upstream", "origin", "HEAD"});
}

void TestRepository::start_merge(Files ours, Files theirs) const {
  git({"switch", "--create", "theirs"});
  commit(theirs, "Their edit");
  git({"switch", "-"});
  commit(ours, "Our edit");
  run_git(repo(), {"merge", "--no-commit", "theirs"});
}

void TestRepository::set_author() const {
  git({"config", "user.name", "Ada Lovelace"});
  git({"config", "user.email", "ada@example.org"});
}

std::string failure_kind(const std::function<void()>& operation) {
  try {
    operation();
    return "no failure";
  } catch (const GitError& error) {
    return std::string(name_of(error.kind()));
  }
}

}  // namespace orvu::git

#include "git/init.h"

#include "base/embedded.h"
#include "base/file_failures.h"
#include "git/repository.h"
#include "platform/replace_file.h"

namespace orvu {

std::span<const EmbeddedFile> git_data();

namespace git {
namespace {

std::string default_gitignore(const std::optional<std::string>& pdf) {
  std::string text(embedded_file(git_data(), "gitignore"));
  if (pdf) text += fmt::format("/{}\n", *pdf);
  return text;
}

void check_author(const GitRepo& repo, const GitIdentity& typed) {
  if (typed.is_complete()) return check_identity(*typed.name, *typed.email);
  if (!read_identity(repo).is_complete()) throw GitError::identity();
}

void create_repository(const GitRepo& repo) {
  Args args = {"init", "--quiet"};
  if (!read_git_config(repo, "init.defaultBranch")) args.emplace_back("--initial-branch=main");
  run_git_classified(repo, args);
}

void stage_sources(const GitRepo& repo) {
  run_git_classified(repo, {"add", "--all", "--", "."});
  // The user's own ignore file may let Orvu's data through, and `add` refuses to exclude a folder
  // that is ignored. "--force" is for files that a running build has changed meanwhile.
  run_git_classified(
      repo, {"rm", "-r", "--cached", "--force", "--quiet", "--ignore-unmatch", "--", ".orvu"});
}

}  // namespace

void init_repository(const GitRepo& repo, const FirstCommit& first) {
  if (is_inside_work_tree(repo)) {
    throw GitError::failed("This project is already tracked with Git.");
  }
  check_author(repo, first.author);
  create_repository(repo);

  const Path ignore_file = repo.folder / ".gitignore";
  if (!file_info(ignore_file)) {
    without_file_name(
        [&] { replace_file(ignore_file, default_gitignore(first.ignore_pdf), ".saving"); });
  }
  if (first.author.is_complete()) set_git_identity(repo, *first.author.name, *first.author.email);
  stage_sources(repo);
  run_git_classified(repo, {"commit", "--quiet", "--allow-empty", "-m", first.message});
}

}  // namespace git
}  // namespace orvu

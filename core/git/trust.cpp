#include "git/trust.h"

#include <algorithm>

#include "base/json.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/replace_file.h"

namespace orvu::git {
namespace {

/// The folder that all work trees of the repository share, which stays when a work tree moves
/// within it.
std::string repository_key(const GitRepo& repo) {
  Path common(git_output_text(repo, {"rev-parse", "--git-common-dir"}));
  if (common.is_relative()) common = repo.folder / common;
  return canonical_path(common).string();
}

std::vector<std::string> read_keys(const Path& file) {
  try {
    const auto text = try_read_file(file);
    if (!text) return {};
    return parse_json(*text).get<std::vector<std::string>>();
  } catch (const std::exception&) {
    // A damaged list trusts nobody; the next pull or push writes it anew.
    return {};
  }
}

}  // namespace

TrustedRepositories::TrustedRepositories(std::optional<Path> file) : file_(std::move(file)) {}

Path TrustedRepositories::file() const {
  return file_ ? *file_ : app_data_folder() / "git-trusted-repositories.json";
}

bool TrustedRepositories::contains(const GitRepo& repo) {
  const std::string key = repository_key(repo);
  const std::scoped_lock lock(mutex_);
  const std::vector<std::string> keys = read_keys(file());
  return std::ranges::find(keys, key) != keys.end();
}

void TrustedRepositories::add(const GitRepo& repo) {
  const std::string key = repository_key(repo);
  const std::scoped_lock lock(mutex_);
  const Path list = file();
  std::vector<std::string> keys = read_keys(list);
  if (std::ranges::find(keys, key) != keys.end()) return;
  keys.push_back(key);
  try {
    create_folders(list.parent_path());
    replace_file(list, Json(keys).dump(2) + "\n", ".saving");
  } catch (const Error&) {
    // The pull or push goes ahead all the same; Orvu's own fetches just stay careful there.
  }
}

}  // namespace orvu::git

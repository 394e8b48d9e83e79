#include "git/trust.h"

#include <algorithm>

#include "base/hash.h"
#include "base/json.h"
#include "git/guard.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/replace_file.h"

namespace orvu::git {
namespace {

/// The settings with which a repository says how to reach its server and what to run for it.
constexpr std::string_view connection_settings =
    "^((remote|url|credential|http|protocol|transfer|uploadpack|fetch|ssh)\\.|"
    "core\\.(sshcommand|gitproxy|askpass|alternaterefscommand|alternaterefsprefixes)$)";

/// One repository that the user worked with. Its folder alone would vouch for whatever later
/// takes its place, a fresh clone or an unpacked project with settings of its own, so the entry
/// also holds when that folder was made and what the repository says about its server.
struct RepositoryKey {
  std::string folder;
  std::string made;
  std::string settings;

  bool operator==(const RepositoryKey&) const = default;
};

/// The folder that all work trees of the repository share, which stays when a work tree moves
/// within it, and when it was made: a repository put at the same path is a new folder. Where the
/// file system keeps no such time, the folder's number on its disk stands in.
RepositoryKey repository_key(const GitRepo& repo) {
  Path common(git_output_text(repo, {"rev-parse", "--git-common-dir"}));
  if (common.is_relative()) common = repo.folder / common;
  common = canonical_path(common);
  const FileInfo info = read_file_info(common);
  std::string made =
      std::to_string(info.identity.first) + ":" + std::to_string(info.identity.second);
  if (const auto time = creation_time(common)) {
    made += ":" + std::to_string(time->time_since_epoch().count());
  }
  Digest settings(Digest::Kind::Sha256);
  for (const auto& [key, value] : own_settings(repo, connection_settings)) {
    settings.add(key).add(std::string_view("\0", 1)).add(value).add(std::string_view("\0", 1));
  }
  return {common.string(), std::move(made), settings.hex()};
}

Json encode_key(const RepositoryKey& key) {
  return {{"folder", key.folder}, {"made", key.made}, {"settings", key.settings}};
}

std::vector<RepositoryKey> read_keys(const Path& file) {
  try {
    const auto text = try_read_file(file);
    if (!text) return {};
    std::vector<RepositoryKey> keys;
    for (const Json& entry : parse_json(*text)) {
      keys.push_back({entry.at("folder").get<std::string>(), entry.at("made").get<std::string>(),
                      entry.at("settings").get<std::string>()});
    }
    return keys;
  } catch (const std::exception&) {
    // A damaged list, or one that named folders alone, trusts nobody; the next pull or push
    // writes it anew.
    return {};
  }
}

}  // namespace

TrustedRepositories::TrustedRepositories(std::optional<Path> file) : file_(std::move(file)) {}

Path TrustedRepositories::file() const {
  return file_ ? *file_ : app_data_folder() / "git-trusted-repositories.json";
}

bool TrustedRepositories::contains(const GitRepo& repo) {
  const RepositoryKey key = repository_key(repo);
  const std::scoped_lock lock(mutex_);
  const std::vector<RepositoryKey> keys = read_keys(file());
  return std::ranges::find(keys, key) != keys.end();
}

void TrustedRepositories::add(const GitRepo& repo) {
  const RepositoryKey key = repository_key(repo);
  const std::scoped_lock lock(mutex_);
  const Path list = file();
  std::vector<RepositoryKey> keys = read_keys(list);
  if (std::ranges::find(keys, key) != keys.end()) return;
  // What stood at the folder before is gone, or no longer says the same about its server.
  std::erase_if(keys, [&](const RepositoryKey& known) { return known.folder == key.folder; });
  keys.push_back(key);
  Json entries = Json::array();
  for (const RepositoryKey& known : keys) entries.push_back(encode_key(known));
  try {
    create_folders(list.parent_path());
    replace_file(list, entries.dump(2) + "\n", ".saving");
  } catch (const Error&) {
    // The pull or push goes ahead all the same; Orvu's own fetches just stay careful there.
  }
}

}  // namespace orvu::git

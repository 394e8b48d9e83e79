#include "git/guard.h"

#include "base/text.h"
#include "git/fields.h"
#include "platform/files.h"

namespace orvu::git {
namespace {

bool is_repository_scope(std::string_view scope) {
  return scope == "local" || scope == "worktree";
}

/// "filter.<name>.clean" gives the name, which may itself hold dots, blanks or "=".
std::string_view filter_name(std::string_view key) {
  key.remove_prefix(std::string_view("filter.").size());
  return key.substr(0, key.rfind('.'));
}

/// The submodules checked out in the work tree of `repo`.
std::vector<GitRepo> checked_out_submodules(const GitRepo& repo) {
  const GitOutput top = run_git(repo, {"rev-parse", "--show-toplevel"});
  if (!top.success) return {};
  const Path root(std::string(trim(top.output)));
  const GitOutput listing = run_git({repo.git, root, repo.settings}, {"ls-files", "--stage", "-z"});
  std::vector<GitRepo> submodules;
  for (const std::string_view record : split(listing.output, nul)) {
    const auto halves = split_once(record, "\t");
    if (!halves || !halves->first.starts_with("160000 ")) continue;
    const Path folder = root / std::string(halves->second);
    if (file_info(folder / ".git")) submodules.push_back({repo.git, folder, repo.settings});
  }
  return submodules;
}

/// The filter drivers of the repository's own configuration and of its submodules', at any depth:
/// Git reads the status of a submodule with that submodule's own drivers.
std::vector<std::string> own_filter_keys(const GitRepo& repo) {
  std::vector<std::string> keys = own_setting_keys(repo, "^filter\\.");
  for (const GitRepo& submodule : checked_out_submodules(repo)) {
    std::ranges::move(own_filter_keys(submodule), std::back_inserter(keys));
  }
  return keys;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> own_settings(const GitRepo& repo,
                                                              std::string_view pattern) {
  const GitOutput run = run_git(
      repo, {"config", "--show-scope", "--includes", "-z", "--get-regexp", std::string(pattern)});
  // Nothing set is an exit code of 1, and no output. A key set without "=" has no value line.
  std::vector<std::pair<std::string, std::string>> settings;
  const std::vector<std::string_view> fields = split(run.output, nul);
  for (size_t at = 0; at + 1 < fields.size(); at += 2) {
    if (!is_repository_scope(fields[at])) continue;
    const auto entry = split_once(fields[at + 1], "\n");
    settings.emplace_back(entry ? entry->first : fields[at + 1], entry ? entry->second : "");
  }
  return settings;
}

std::vector<std::string> own_setting_keys(const GitRepo& repo, std::string_view pattern) {
  std::vector<std::string> keys;
  for (auto& setting : own_settings(repo, pattern)) keys.push_back(std::move(setting.first));
  return keys;
}

GitRepo without_own_programs(const GitRepo& repo) {
  GitRepo guarded = repo;
  guarded.settings.insert(guarded.settings.end(),
                          {{"core.fsmonitor", "false"}, {"core.hooksPath", "/dev/null"}});
  std::vector<std::string> blanked;
  // Settings given here reach the Git of each submodule too; the listing of the submodules already
  // runs without a monitor or hooks.
  for (const std::string& key : own_filter_keys(guarded)) {
    const std::string name(filter_name(key));
    if (std::ranges::find(blanked, name) != blanked.end()) continue;
    blanked.push_back(name);
    const std::string driver = "filter." + name;
    guarded.settings.insert(
        guarded.settings.end(),
        {{driver + ".clean", ""}, {driver + ".process", ""}, {driver + ".required", "false"}});
  }
  return guarded;
}

}  // namespace orvu::git

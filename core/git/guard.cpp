#include "git/guard.h"

#include "base/text.h"
#include "git/fields.h"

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

}  // namespace

std::vector<std::string> own_setting_keys(const GitRepo& repo, std::string_view pattern) {
  const GitOutput run = run_git(repo, {"config", "--show-scope", "--includes", "--name-only", "-z",
                                       "--get-regexp", std::string(pattern)});
  // Nothing set is an exit code of 1, and no output.
  std::vector<std::string> keys;
  const std::vector<std::string_view> fields = split(run.output, nul);
  for (size_t at = 0; at + 1 < fields.size(); at += 2) {
    if (is_repository_scope(fields[at])) keys.emplace_back(fields[at + 1]);
  }
  return keys;
}

GitRepo without_own_programs(const GitRepo& repo) {
  GitRepo guarded = repo;
  guarded.settings.insert(guarded.settings.end(),
                          {{"core.fsmonitor", "false"}, {"core.hooksPath", "/dev/null"}});
  std::vector<std::string> blanked;
  for (const std::string& key : own_setting_keys(repo, "^filter\\.")) {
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

/*
 * Builds the command line and environment for Git, runs it and turns failures into `GitError`. The
 * other helpers rest on `run_git`, which throws when Git can't start or was stopped but leaves an
 * ordinary failure in the result; `run_git_classified` throws for that as well.
 */
#include "git/run.h"

#include "base/text.h"
#include "git/classify.h"
#include "platform/environment.h"

namespace orvu::git {
namespace {

GitError git_start_error(const FileError& error) {
  return error.is_missing() ? GitError::missing() : GitError::failed(error.reason());
}

/// Passed in the environment, which takes any key, also one whose name holds "=", and adds to the
/// settings that the user's own environment may give.
void add_settings(const GitRepo& repo, EnvironmentChanges& environment) {
  if (repo.settings.empty()) return;
  // Numbering goes on after the user's own entries: with a count of 2, the first setting here
  // becomes GIT_CONFIG_KEY_2 and the count ends at 3.
  size_t count = 0;
  if (const auto given = environment_variable("GIT_CONFIG_COUNT")) {
    count = parse_number<size_t>(*given).value_or(0);
  }
  for (const auto& [key, value] : repo.settings) {
    environment[fmt::format("GIT_CONFIG_KEY_{}", count)] = key;
    environment[fmt::format("GIT_CONFIG_VALUE_{}", count)] = value;
    ++count;
  }
  environment["GIT_CONFIG_COUNT"] = std::to_string(count);
}

}  // namespace

std::string GitOutput::everything() const {
  return errors + "\n" + lossy_utf8(output);
}

Launch git_launch(const GitRepo& repo, const Args& args) {
  // These options belong to Git itself and must come before the subcommand in `args`.
  Args all = {"-c", "core.quotepath=false",      "-c", "color.ui=false",
              "-c", "advice.detachedHead=false", "-c", "core.pager=cat"};
  all.insert(all.end(), args.begin(), args.end());
  // The C locale keeps Git's messages in the English that `classify_git_error` is given to read.
  // GIT_DIR and its like could otherwise point Git away from `repo.folder`.
  Launch launch{.program = repo.git,
                .args = std::move(all),
                .folder = repo.folder,
                .environment = {{"GIT_TERMINAL_PROMPT", "0"},
                                {"GIT_OPTIONAL_LOCKS", "0"},
                                {"GIT_EDITOR", "true"},
                                {"GIT_MERGE_AUTOEDIT", "no"},
                                {"GIT_PAGER", "cat"},
                                {"LC_ALL", "C"},
                                {"LANGUAGE", "C"},
                                {"GIT_DIR", std::nullopt},
                                {"GIT_WORK_TREE", std::nullopt},
                                {"GIT_INDEX_FILE", std::nullopt}}};
  add_settings(repo, launch.environment);
  return launch;
}

GitOutput run_git(const Launch& launch, const Supervision& supervision) {
  try {
    RunResult result = run_process(launch, supervision);
    // What Git has finished is done, however late a stop was asked for.
    if (result.stopped && !result.succeeded()) throw GitError::cancelled();
    // The output stays as raw bytes, since it need not be text; only the errors are decoded.
    return {std::move(result.output), lossy_utf8(result.errors), result.succeeded()};
  } catch (const FileError& error) {
    throw git_start_error(error);
  }
}

GitOutput run_git(const GitRepo& repo, const Args& args) {
  return run_git(git_launch(repo, args));
}

std::string run_git_classified(const GitRepo& repo, const Args& args) {
  GitOutput run = run_git(repo, args);
  if (!run.success) throw classify_git_error(run.errors);
  return std::move(run.output);
}

std::string git_output_text(const GitRepo& repo, const Args& args) {
  std::string text = lossy_utf8(run_git_classified(repo, args));
  while (text.ends_with('\n')) text.pop_back();
  return text;
}

Args literal_pathspec_args(Args args, const std::vector<std::string>& paths) {
  // `args` must start with the subcommand: {"add"} and "a*.tex" become `--literal-pathspecs add --
  // a*.tex`, where "*" is a plain character and no path is taken for an option.
  args.emplace(args.begin(), "--literal-pathspecs");
  args.emplace_back("--");
  args.insert(args.end(), paths.begin(), paths.end());
  return args;
}

std::optional<std::string> read_git_config(const GitRepo& repo, const std::string& key) {
  const GitOutput run = run_git(repo, {"config", "--get", key});
  // An unset key makes Git fail, so it reads the same as a blank value. A Git that can't start
  // still throws.
  if (!run.success || is_blank(run.output)) return std::nullopt;
  return lossy_utf8(trim(run.output));
}

}  // namespace orvu::git

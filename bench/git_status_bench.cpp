// What reading a repository's status costs on top of the Git runs that it makes.

#include "base/text.h"
#include "git/runner.h"
#include "git/status.h"
#include "runner/figure.h"
#include "testing/repository.h"

namespace orvu::bench {
namespace {

constexpr int file_count = 5000;
constexpr int change_count = 100;
constexpr size_t runs = 21;

// Spreads the files over 50 folders: number 123 goes to part-23/section-123.tex. The same number
// gives the same path, so a second call with a smaller count rewrites the first files.
void write_sections(const git::TestRepository& work, int count, std::string_view text) {
  for (int number = 0; number < count; ++number) {
    work.write(fmt::format("part-{}/section-{}.tex", number % 50, number), text);
  }
}

/// The runs of one reading, as a script in Git's place saw them.
std::vector<Launch> record_runs(const git::GitRepo& repo) {
  const TempFolder tools;
  // Logs its arguments as one line in git.log beside itself, then becomes the real Git. That one
  // is found through PATH, which the script's folder isn't added to, so it doesn't call itself.
  const Path recorder = tools.write_script("git", R"(echo "$*" >> "$0.log"; exec git "$@")");
  git::read_git_status({recorder, repo.folder});

  const std::string log = tools.read("git.log");
  std::vector<Launch> launches;
  for (const std::string_view line : split_lines(log)) {
    const auto words = split_words(line);
    launches.push_back(git::git_launch(repo, {}));
    // The line is split at blanks, so a run is repeated exactly as long as none of its arguments
    // holds one.
    launches.back().args = git::Args(words.begin(), words.end());
  }
  return launches;
}

void measure_status() {
  const git::TestRepository work;
  write_sections(work, file_count, "Committed.\n");
  work.commit({});
  // Changes 100 committed files and adds none, two in each folder.
  write_sections(work, change_count, "Edited since.\n");

  const std::vector<Launch> launches = record_runs(work.repo());
  const auto run_git_alone = [&] {
    for (const Launch& launch : launches) run_process(launch);
  };
  git::GitRunner runner;
  const auto answer = [&] {
    dump_json(encode_json(runner.local(work.path(), git::read_git_status)));
  };
  const double git_alone = median_time(run_git_alone, runs);
  // Timing noise can exceed the small difference and make it negative; that is reported as 0.
  report({"git_status of 5,000 files with 100 changes, beyond its Git runs",
          std::max(0.0, median_time(answer, runs) - git_alone), "ms", 20,
          fmt::format("the {} runs alone take {:.0f} ms", launches.size(), git_alone)});
}

}  // namespace
}  // namespace orvu::bench

int main() {
  orvu::bench::measure_status();
}

// Listing and watching large projects, and recording into a large history.

#include <semaphore>

#include "history/history.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/replace_file.h"
#include "project/tree.h"
#include "runner/figure.h"
#include "testing/temp_folder.h"
#include "watch/watcher.h"

namespace orvu::bench {
namespace {

// Sets listing a tree, reporting a folder move and taking a history snapshot against limits. Each
// function fills its own temporary folder before the clock starts and reports a median. The tree
// and the snapshot are held to work timed on the same computer, `find` and plain file
// replacements, so their limits move with its speed; the move has a fixed limit.
void measure_tree() {
  const TempFolder project;
  for (int file = 0; file < 19'900; ++file) {
    project.write(fmt::format("part-{}/section-{}.tex", file % 100, file));
  }
  const double find = median_time([&] { run_process({"find", {project.path()}}); });
  const double tree =
      median_time([&] { dump_json(encode_json(list_project_tree(project.path()))); });
  report({"the file tree of 20,000 entries", tree, "ms", 4 * find, "4 times find"});
}

void measure_move() {
  const TempFolder project;
  // With equal sizes and times, every file is a candidate for every rename.
  for (int file = 0; file < 10'000; ++file) {
    set_modified_time(project.write(fmt::format("here/{}.tex", file)), {});
  }
  // Starts at zero, so `move` blocks until the watcher's callback has encoded the change and
  // released it.
  std::counting_semaphore<> reported(0);
  const Watcher watcher(project.path(), [&](const ProjectChanged& changed) {
    dump_json(encode_json(changed));
    reported.release();
  });
  Path from = project / "here";
  Path to = project / "there";
  const auto move = [&] {
    rename_retrying(from, to);
    // The next run moves the folder back, so `from` names the folder that exists at the start of
    // each run.
    std::swap(from, to);
    reported.acquire();
  };
  report({"reporting a moved folder of 10,000 files", median_time(move, 3), "ms", 2000});
}

void measure_snapshot() {
  const TempFolder folder;
  const HistoryStore store{folder.path(), "/paper"};
  HistoryIndex index;
  // `next` is raised before it is used: the ids run from 1 to 5000, and `next` ends as the last id
  // given out. An object holds just its id as text, hence the size `id.size()`.
  while (index.next < 5000) {
    const std::string id = std::to_string(++index.next);
    const std::string object = history_object_name(id);
    folder.write("objects/" + object, id);
    index.entries.push_back(
        {id, "chapters/one.tex", unix_milliseconds(), id.size(), SnapshotReason::Save, object});
  }
  const std::string index_text = dump_json(encode_json(index));
  folder.write("index.json", index_text);

  History history;
  std::string text(50'000, 'x');
  const double flushes = median_time([&] {
    replace_file(folder / "probe", text, ".writing");
    replace_file(folder / "probe", index_text, ".writing");
  });
  // The text grows by one character in each run, so no snapshot repeats the text before it. If the
  // two replacements take 20 ms, the limit is 70 ms.
  const double snapshot =
      median_time([&] { history.snapshot(store, "main.tex", text += 'x', SnapshotReason::Save); });
  report({"a snapshot among 5,000 versions", snapshot, "ms", flushes + 50, "the flushes + 50 ms"});
}

}  // namespace
}  // namespace orvu::bench

int main() {
  orvu::bench::measure_tree();
  orvu::bench::measure_move();
  orvu::bench::measure_snapshot();
}

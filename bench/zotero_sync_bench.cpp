// A synchronisation pass against a library in memory: what a pass with nothing to do asks and
// writes, and how a first sync grows with the cards.

#include "research/card_files.h"
#include "research/zotero/link/link.h"
#include "research/zotero/sync/pass.h"
#include "runner/figure.h"
#include "testing/fake_zotero_library.h"
#include "testing/temp_folder.h"

namespace orvu::bench {
namespace {

using namespace orvu::zotero;

// Syncs a temporary project with a library in memory, to count what an idle pass does and to time
// first passes. A Project stores its link before it creates the cards, and each `sync` reads that
// link and the collections anew, while the notices gather in `written`. The order of the members
// matters: `space` is made from `spaces` and `folder`, so both must stay above it.
struct Project {
  TempFolder folder;
  ResearchSpaces spaces;
  ResearchSpace space = spaces.resolve_research_space(folder.path());
  FakeLibrary zotero;
  std::vector<Path> written;

  explicit Project(int card_count) {
    write_link(space, {.library = {LibraryKind::User, 1}, .collection = zotero.root}, {});
    for (int number = 0; number < card_count; ++number) {
      create_card_file(space,
                       {.id = fmt::format("k2{:06}", number),
                        .kind = CardKind::Link,
                        .title = fmt::format("Paper number {}", number),
                        .url = fmt::format("https://example.org/papers/{}", number),
                        .created = "2024-01-01T00:00:00Z",
                        .topics = {"optics"},
                        .note = "Some **bold** words."},
                       {});
    }
  }

  SyncReport sync() {
    // The link can be dereferenced because the constructor has written it.
    return sync_pass(open_sync_context(
        {.space = space,
         .remote = zotero,
         .link = *read_link(space),
         .collections = zotero.list_collections(),
         .notice = [&](const Path& target, std::string_view) { written.push_back(target); }}));
  }
};

double first_sync_time(int card_count) {
  std::vector<double> times;
  for (int run = 0; run < 3; ++run) {
    // A new project for each run, since only its first pass has every card still to send. Building
    // it stays outside the timed part.
    Project project(card_count);
    const auto start = std::chrono::steady_clock::now();
    project.sync();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::ranges::sort(times);
  // The middle of the three sorted times: 90, 100 and 140 give 100.
  return times[1];
}

void measure_idle_sync() {
  Project project(200);
  // Two passes let the project settle. The records are then cleared, so that only the third pass
  // is counted.
  project.sync();
  project.sync();
  project.zotero.calls.clear();
  project.written.clear();
  project.sync();
  report({"requests of a sync with nothing to do", double(project.zotero.calls.size()), "requests",
          3});
  // Both parts have to match for a file to be left out: zotero.json in another folder counts, and
  // so does another file in .orvu.
  const auto others = std::ranges::count_if(project.written, [](const Path& path) {
    return path.parent_path().filename() != ".orvu" || path.filename() != "zotero.json";
  });
  report({"files but the state file written by a sync with nothing to do", double(others), "files",
          0});
}

void measure_first_sync() {
  const double small = first_sync_time(200);
  report({"first sync of 200 cards with notes", small, "ms", 2000});
  // Ten times the cards: if 200 take 300 ms, the limit of 12 allows 3,600 ms for 2,000.
  report({"first sync of 2,000 cards against 200", first_sync_time(2000) / small, "times", 12,
          "10 is linear"});
}

}  // namespace
}  // namespace orvu::bench

int main() {
  orvu::bench::measure_idle_sync();
  orvu::bench::measure_first_sync();
}

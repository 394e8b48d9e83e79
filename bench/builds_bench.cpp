// A build after a one-word edit, against latexmk; what the core adds; what 200 builds leave behind.

#include <thread>

#include "base/text.h"
#include "compile/compiler_slot.h"
#include "compile/latex_backend.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "runner/figure.h"
#include "testing/temp_folder.h"

namespace orvu::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

/// As long as a writer takes between two words.
constexpr auto pause = 700ms;

/// A copy of the yardstick paper, whose text differs by one word each time it is asked for.
struct EditedPaper {
  EditedPaper() {
    folder.write("main.tex", original);
    folder.write("refs.bib", read_file("bench/paper/refs.bib"));
  }

  // Starts from the original each time, so the numbers don't pile up: the second call gives
  // "draft2", not "draft12". The count makes each text differ from the one before.
  std::string edited() { return replace_all(original, "draft", fmt::format("draft{}", ++edits)); }

  // The edited text travels in the request; main.tex in the folder isn't rewritten here. A failed
  // build throws, since a quick failure would otherwise pass for a quick build.
  CompileOutcome build(Compiler& compiler) {
    const CompileRequest request{
        folder.path(), "main.tex", Engine::Pdflatex, {{"main.tex", edited()}}};
    CompileOutcome outcome = compiler.compile_project(request, false, [] {});
    if (outcome.status != BuildStatus::Success) throw Error(outcome.console);
    return outcome;
  }

  const std::string original = read_file("bench/paper/main.tex");
  TempFolder folder;
  int edits = 0;
};

double milliseconds_of(auto work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the upper middle of an even count: the sixth smallest of ten. `values` must not be empty.
double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

void measure_against_latexmk(Compiler& compiler, EditedPaper& paper) {
  // A folder of its own for latexmk, so that neither side finds the other's output.
  EditedPaper plain;
  std::vector<double> ours, theirs;
  for (int round = 0; round < 10; ++round) {
    // Saved before the clock starts, so that only latexmk's run is timed.
    plain.folder.write("main.tex", plain.edited());
    theirs.push_back(milliseconds_of([&] {
      run_process({"latexmk", {"-pdf", "main.tex"}, plain.folder.path()});
    }));
    ours.push_back(milliseconds_of([&] { paper.build(compiler); }));
    std::this_thread::sleep_for(pause);
  }
  report({"a build after a one-word edit", median(ours) / median(theirs), "× latexmk", 0.2,
          fmt::format("{:.0f} ms against {:.0f} ms", median(ours), median(theirs))});
}

/// With a pdflatex that does nothing to the outputs of a real run, only the core's share is left.
void measure_core_share(EditedPaper& paper) {
  const TempFolder bin;
  bin.write_script("pdflatex", "exit 0");
  Compiler compiler(std::make_unique<LatexBackend>(bin.path()));
  // The time to start and end the script alone. It is taken off below, so that starting a process
  // isn't charged to the core.
  const double idle = median_time([&] { run_process({bin / "pdflatex"}); });
  report({"what the core adds to a build", median_time([&] { paper.build(compiler); }) - idle, "ms",
          20});
}

struct Usage {
  double kilobytes = 0;
  // Counted as soon as a `Usage` is made. A descriptor that the listing itself holds is in both
  // readings and drops out of their difference.
  double descriptors = static_cast<double>(list_folder("/proc/self/fd").size());
  double children = 0;
};

Usage current_usage() {
  Usage usage;
  const std::string memory = read_file("/proc/self/statm");
  // The second word of statm is the resident size in pages, taken as 4 KB each. Only the ratio of
  // two readings is reported, so the page size cancels out.
  usage.kilobytes = 4 * parse_number<double>(split_words(memory)[1]).value();
  // The closing line break ends the number: a search for parent 41 doesn't match 412.
  const std::string as_parent = fmt::format("\nPPid:\t{}\n", current_process_id());
  for (const FolderEntry& entry : list_folder("/proc")) {
    // An entry whose status can't be read, such as a process that ended since the listing, adds 0.
    usage.children +=
        contains(try_read_file("/proc/" + entry.name + "/status").value_or(""), as_parent);
  }
  return usage;
}

void measure_growth(Compiler& compiler, EditedPaper& paper) {
  for (int build = 0; build < 20; ++build) paper.build(compiler);
  // What the first builds set up once is already in this reading, so only growth over the other
  // 180 shows.
  const Usage early = current_usage();
  for (int build = 20; build < 200; ++build) paper.build(compiler);
  const Usage late = current_usage();
  report({"memory after 200 builds", late.kilobytes / early.kilobytes, "× that after 20", 1.05});
  report({"descriptors gained by then", late.descriptors - early.descriptors, "", 0});
  report({"child processes gained by then", late.children - early.children, "", 0});
}

// The order matters. Builds up to the first warm one stay out of the figures, and the real builds
// leave in `paper` the outputs that `measure_core_share` needs, as its pdflatex makes none.
void measure_all() {
  EditedPaper paper;
  TexLocator locator;
  CompilerSlot slot;
  const auto compiler = slot.compiler(locator);
  while (!paper.build(*compiler).warm) std::this_thread::sleep_for(pause);
  measure_against_latexmk(*compiler, paper);
  measure_growth(*compiler, paper);
  slot.stop_compiler();
  measure_core_share(paper);
}

}  // namespace
}  // namespace orvu::bench

int main() {
  orvu::bench::measure_all();
}

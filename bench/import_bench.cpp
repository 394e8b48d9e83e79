// The import of a 30-page Word document with 20 figures, against the Pandoc runs that it makes.

#include "base/text.h"
#include "convert/import/document.h"
#include "pandoc/testing/real_pandoc.h"
#include "runner/figure.h"
#include "testing/temp_folder.h"

namespace orvu::bench {
namespace {

constexpr int figures = 20;
constexpr int paragraphs_per_figure = 9;
constexpr size_t bytes_per_figure = 200'000;

Path write_paper(const TempFolder& folder) {
  constexpr std::string_view sentence =
      "The *measured* rate $r_i = k x_i^2$ agrees with the model within its stated error. ";
  std::string text = "% A long paper\n% An Author\n\n";
  for (int figure = 1; figure <= figures; ++figure) {
    folder.write(fmt::format("{}.png", figure), random_bytes(bytes_per_figure));
    text += fmt::format("# {0} Findings\n\n![Result {0}]({0}.png){{width=5cm}}\n\n", figure);
    for (int paragraph = 0; paragraph < paragraphs_per_figure; ++paragraph) {
      text += join(std::vector(6, sentence), "") + "\n\n";
    }
  }
  run_pandoc(real_pandoc(), {folder.write("paper.md", text), "--output=paper.docx"}, folder.path());
  return folder / "paper.docx";
}

/// An import's time as a multiple of Pandoc's part in it. Both are taken from the same run, since
/// Pandoc's own time varies by more than all the rest takes.
double time_against_pandoc(const TempFolder& folder, const Path& paper) {
  PandocRun timed = real_pandoc();
  timed.program = folder.write_script(
      "timed-pandoc",
      fmt::format("exec bash -c 'TIMEFORMAT=%R; {{ time \"$@\"; }} 2>> \"$0\"' '{}' '{}' \"$@\"",
                  folder / "seconds", timed.program));

  std::vector<double> ratios;
  for (int round = 0; round < 5; ++round) {
    const TempFolder staging;
    folder.write("seconds");
    const auto start = std::chrono::steady_clock::now();
    import_document(timed, paper, staging.path());
    const std::chrono::duration<double> whole = std::chrono::steady_clock::now() - start;

    double in_pandoc = 0;
    const std::string lines = folder.read("seconds");
    for (const auto line : split_lines(lines)) in_pandoc += parse_number<double>(line).value_or(0);
    ratios.push_back(whole.count() / in_pandoc);
  }
  std::ranges::sort(ratios);
  return ratios[ratios.size() / 2];
}

}  // namespace
}  // namespace orvu::bench

int main() {
  using namespace orvu::bench;
  const orvu::TempFolder folder;
  report({"import of 30 pages with 20 figures", time_against_pandoc(folder, write_paper(folder)),
          "× its Pandoc runs", 1.2});
}

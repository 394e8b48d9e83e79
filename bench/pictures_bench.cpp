// An edited picture against a plain LaTeX and dvisvgm run of it, and a picture from the cache.

#include "runner/figure.h"
#include "snippet/picture_document.h"
#include "snippet/renderer.h"
#include "testing/temp_folder.h"

// Both sides draw the same picture: `body` reads the shared counter `edits`, so raising it gives
// SnippetState a text that it hasn't rendered before, and the plain run takes over that same text.
// SnippetState lives through all the runs, which is why the cached figure has to come last, once
// `edits` stands still.
int main() {
  using namespace orvu;
  using namespace orvu::bench;

  const TempFolder project;
  const std::string preamble = "\\documentclass{article}\\usepackage{amsmath,tikz}";
  int edits = 0;
  const auto body = [&] {
    return fmt::format("\\tikz{{\\node[draw] (a) {{Step {}}}; \\draw[->] (a) -- (3,0);}}", edits);
  };
  TexLocator locator;
  SnippetState snippets;
  const auto render = [&] {
    const SnippetRequest request{project.path(), "main.tex", Engine::Pdflatex, "a",
                                 preamble,       body()};
    if (!snippets.render(locator, request, {}).svg) throw Error("The picture didn't render.");
  };

  const auto edit = [&] {
    ++edits;
    render();
  };
  const auto plain_run = [&] {
    project.write("plain.tex", picture_document(picture_preamble(preamble, {}), body()));
    run_process({"latex", {"plain.tex"}, project.path()});
    run_process({"dvisvgm", {"--no-fonts", "--bbox=papersize", "plain.dvi"}, project.path()});
  };
  // Taken in turns, so that both face the same load of the computer.
  edit();
  // One untimed run of each side, so that the cost of a first start stays out of the samples.
  plain_run();
  std::vector<double> edited_times;
  std::vector<double> plain_times;
  for (int run = 0; run < 9; ++run) {
    edited_times.push_back(elapsed_ms(edit));
    plain_times.push_back(elapsed_ms(plain_run));
  }
  const double edited = median(edited_times);
  const double plain = median(plain_times);
  // A ratio: 300 ms against 500 ms gives 0.6, within the 0.75.
  report({"an edited picture", edited / plain, "× LaTeX and dvisvgm", 0.75,
          fmt::format("{:.0f} ms against {:.0f} ms", edited, plain)});
  // `render` leaves `edits` alone, so even the warm-up asks for the picture of the last timed
  // edit.
  report({"a cached picture", median_time(render), "ms", 10});
}

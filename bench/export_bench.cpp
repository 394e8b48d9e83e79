// The export of a 30-page paper with 20 figures, against the Pandoc runs that it makes.

#include "base/encoding.h"
#include "base/hash.h"
#include "base/text.h"
#include "convert/export/export_document.h"
#include "convert/export/prepared_export.h"
#include "pandoc/testing/real_pandoc.h"
#include "runner/figure.h"
#include "testing/temp_folder.h"

namespace orvu::bench {
namespace {

constexpr int figures = 20;
constexpr int paragraphs_per_figure = 9;
constexpr size_t bytes_per_figure = 200'000;

/// A picture whose header Pandoc can read, padded to the size of a real figure.
std::string figure_bytes() {
  return *base64_decode(
             "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNoAAAAggCBd81ytgAAAABJRU5E"
             "rkJggg==") +
         random_bytes(bytes_per_figure);
}

// Writes main.tex, its bibliography and its pictures. The text comes to 20 sections of 9
// paragraphs with 6 sentences each, 1,080 sentences in all, each with a formula and a citation to
// resolve.
void write_paper(const TempFolder& project) {
  constexpr std::string_view sentence =
      "The \\emph{measured} rate $r_i = k x_i^2$ agrees with the model \\cite{knuth} within its "
      "stated error. ";
  std::string text =
      "\\documentclass{article}\\usepackage{graphicx,amsmath}\n\\graphicspath{{figures/}}\n"
      "\\title{A Long Paper}\\author{An Author}\n\\begin{document}\n\\maketitle\n";
  for (int figure = 1; figure <= figures; ++figure) {
    project.write(fmt::format("figures/{}.png", figure), figure_bytes());
    // Doubled braces come out single, and {0} is the figure's number throughout. Figure 3 is
    // included as plain "3", which \graphicspath and the .png ending lead to figures/3.png.
    text += fmt::format(
        "\\section{{Findings {0}}}\n\\begin{{figure}}\\includegraphics{{{0}}}"
        "\\caption{{Result {0}}}\\end{{figure}}\n"
        "\\begin{{equation}}\\label{{eq:{0}}} r_{0} = k x^{0} \\end{{equation}}\n"
        "As \\eqref{{eq:{0}}} shows.\n\n",
        figure);
    for (int paragraph = 0; paragraph < paragraphs_per_figure; ++paragraph) {
      text += join(std::vector(6, sentence), "") + "\n\n";
    }
  }
  text += "\\bibliography{refs}\n\\end{document}\n";
  project.write("main.tex", text);
  project.write("refs.bib", "@book{knuth, author={Donald Knuth}, title={TeX}, year={1984}}\n");
}

/// An export's time as a multiple of Pandoc's part in it, for one format. Both are taken from the
/// same run, since Pandoc's own time varies by more than all the rest takes.
double time_against_pandoc(const TempFolder& project, ExportFormat format, std::string_view name) {
  const TempFolder folder;
  PandocRun timed = real_pandoc();
  // Stands in for Pandoc and times it. Within the inner bash, $0 is the file "seconds" and "$@" is
  // the real program with its arguments; TIMEFORMAT=%R makes `time` add one line of elapsed
  // seconds for each run. The exit status is still that of Pandoc, so a failure shows as usual.
  timed.program = folder.write_script(
      "timed-pandoc",
      fmt::format("exec bash -c 'TIMEFORMAT=%R; {{ time \"$@\"; }} 2>> \"$0\"' '{}' '{}' \"$@\"",
                  folder / "seconds", timed.program));

  std::vector<double> ratios;
  for (int round = 0; round < 5; ++round) {
    // New in each round, so that no export finds the files of the one before.
    const TempFolder work;
    // Empties the log, so that the sum below covers this round only.
    folder.write("seconds");
    const auto start = std::chrono::steady_clock::now();
    // The preparation is given the timed program too, so its Pandoc runs count in both the whole
    // and the part.
    export_document(timed, prepare_export(timed, project.path(), "main.tex", work / "prepare"),
                    {.format = format, .citations = CitationStyle::Ieee}, work / name,
                    work / "export");
    const std::chrono::duration<double> whole = std::chrono::steady_clock::now() - start;

    double in_pandoc = 0;
    const std::string lines = folder.read("seconds");
    // Pandoc's own messages land in the same file as the times; a line that isn't a number counts
    // as 0.
    for (const auto line : split_lines(lines)) in_pandoc += parse_number<double>(line).value_or(0);
    // Runs of 0.5 and 0.3 seconds within an export of 0.88 give 0.88 / 0.8 = 1.1: a tenth on top
    // of Pandoc.
    ratios.push_back(whole.count() / in_pandoc);
  }
  std::ranges::sort(ratios);
  // The third of five, so one or two rounds that were disturbed don't set the figure.
  return ratios[ratios.size() / 2];
}

}  // namespace
}  // namespace orvu::bench

int main() {
  using namespace orvu::bench;
  const orvu::TempFolder project;
  write_paper(project);
  const std::pair<orvu::ExportFormat, const char*> formats[] = {
      {orvu::ExportFormat::Word, "Word"},
      {orvu::ExportFormat::Markdown, "Markdown"},
      {orvu::ExportFormat::Html, "HTML"},
      {orvu::ExportFormat::Epub, "EPUB"},
  };
  for (const auto& [format, label] : formats) {
    // The ending is just the label, as in "paper.Word"; the format is passed on its own.
    const std::string file = std::string("paper.") + label;
    report({fmt::format("export of 30 pages with 20 figures to {}", label),
            time_against_pandoc(project, format, file), "× its Pandoc runs", 1.2});
  }
}

/*
 * Plans and writes packages from small LaTeX projects and checks the result three ways: by the
 * listed files, by the warnings and, where it matters, by typesetting the unzipped archive and
 * comparing its words. Most tests call `plan_submission` on a temporary folder and inspect
 * `files`, `contents` and `warnings`; those about the archive pass the plan on to
 * `write_submission`. The helpers run `unzip`, `pdflatex` and `pdftotext`, so these programs must
 * be installed. One test lowers a limit of its process and therefore does so in a child.
 */
#include "submission/package.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <random>

#include "base/text.h"
#include "compile/build_paths.h"
#include "testing/checks.h"
#include "testing/paper.h"

namespace orvu {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Turns on each option, so a test that uses it covers flattening, the .bbl file and comment
// stripping together.
constexpr SubmissionOptions for_arxiv{.flatten = true, .include_bbl = true, .strip_comments = true};

// Keeps the order of the plan, so a comparison with `ElementsAre` also checks that the files are
// sorted.
std::vector<std::string> names(const SubmissionPlan& plan) {
  std::vector<std::string> paths;
  for (const PlanFile& file : plan.files) paths.push_back(file.path);
  return paths;
}

/// The words of the package, unzipped elsewhere and typeset by pdflatex alone.
std::string typeset_alone(const SubmissionPlan& plan, const Path& root) {
  // A folder that holds only the archive, so a file that the package lacks can't be picked up from
  // the project.
  const TempFolder elsewhere;
  write_submission(plan, elsewhere / "paper.zip");
  EXPECT_TRUE(run_process({"unzip", {"paper.zip"}, elsewhere.path()}).succeeded());
  // TeX runs beside the main file: for "text/main.tex" that is the "text" folder of the unzipped
  // package.
  const Path folder = (elsewhere / root).parent_path();
  // The second pass reads the .aux file that the first one wrote, which settles citations and
  // references. The exit status isn't checked; a failed run shows up as different words.
  for (int pass = 0; pass < 2; ++pass) run_process({"pdflatex", {root.filename()}, folder});
  // The name of the PDF is fixed, so `root` has to end in "main.tex". Collapsing whitespace keeps
  // layout differences out of the comparison.
  return collapse_whitespace(run_process({"pdftotext", {"main.pdf", "-"}, folder}).output);
}

// Both sources of file names are needed here: the record of a warm build and the scan of the
// sources. `plan_submission` has to merge them, since neither finds everything alone.
TEST(Submission, HoldsAllThatAWarmBuildNeedsAndNothingPrivate) {
  Paper paper;
  paper.root = "text/main.tex";
  const std::string start =
      "\\documentclass{journal}\\usepackage{graphicx}\\graphicspath{{./figs/}}\n"
      "\\begin{document} % "
      "private\n\\include{ch/one}\n\\input{twice}\n\\input{twice}\n\\input{cut}\n";
  const std::string end = "\\bibliographystyle{plain}\\bibliography{refs}\\end{document}\n";
  paper.write("text/main.tex", start + end);
  paper.write("text/journal.cls", "\\LoadClass{article}\\RequirePackage{house}");
  // The package defines a macro that would input the missing "late". Names in a .sty file draw no
  // warning, which the check of the warnings below relies on.
  paper.write("text/house.sty", "\\def\\motto{Onward}\\def\\late{\\input{late}}");
  paper.write("text/ch/one.tex", "\\motto{} \\cite{a} \\includegraphics{größe}\n\\input{ch/deep}");
  paper.write("text/ch/deep.tex", "Deep \\verb|5%| % private");
  paper.write("text/twice.tex", "Echo.\n");
  // Text after `\endinput` isn't typeset. Pasting this file into the main one would end that too
  // early, and the plan is expected to keep it as a file of its own.
  paper.write("text/cut.tex", "Shown.\\endinput\nHidden.\n");
  paper.write("text/refs.bib", "@misc{a, title={Notes}, author={Ada}}");
  paper.write("text/data.txt", "Added later.");
  // A decoy at the top of the project: "text/twice.tex", beside the main file, has to win.
  paper.write("twice.tex", "The wrong one.");
  // No source names this draft and no build reads it, so it must not appear in the package.
  paper.write("text/draft.tex", "private");
  const RunResult image = run_process({"kpsewhich", {"example-image.pdf"}});
  paper.write("text/figs/größe.pdf", read_file(trim(image.output)));
  ASSERT_TRUE(paper.warm_up());
  // Written after the warm-up. The name "data.txt" is hidden in a macro, so the scan can't see it
  // and only the record of the next build gives it away.
  paper.write("text/main.tex", start + "\\def\\f{data.txt}\\expandafter\\input\\f\\relax\n" + end);
  const std::string built = paper.typeset();

  const SubmissionPlan plan = plan_submission(paper.folder(), paper.root, for_arxiv);
  // Flattening has taken "ch/one.tex" and "ch/deep.tex" into the main file, so they are absent
  // here, while "twice.tex" and "cut.tex" stay separate.
  EXPECT_THAT(names(plan), ElementsAre("text/cut.tex", "text/data.txt", "text/figs/größe.pdf",
                                       "text/house.sty", "text/journal.cls", "text/main.bbl",
                                       "text/main.tex", "text/refs.bib", "text/twice.tex"));
  EXPECT_THAT(plan.warnings, ElementsAre(StartsWith("text/twice.tex is included more than once")));
  EXPECT_THAT(plan.contents.at("text/main.tex"), Not(HasSubstr("private")));
  EXPECT_EQ(typeset_alone(plan, paper.root), built);
}

// Without a record the scan alone supplies the names. The main file also inputs "shown", but
// inside a verbatim environment, so that name must draw no warning although no such file exists.
TEST(Submission, AnUnbuiltProjectIsPackagedFromItsSourcesWithWarnings) {
  const TempFolder project{{"main.tex",
                            "\\input{gone}\\includegraphics{C:/a.png}\\includegraphics{lost}\n"
                            "\\includegraphics[width=3cm]{big}\\bibliography{refs}\n"
                            "\\input{rows}\\end{tabular}\n"
                            "\\begin{verbatim}\n\\input{rows}\n\\input{shown}\n\\end{verbatim}\n"},
                           {"rows.tex", "caf\xE9"}};
  // One byte more than 10 × 1024 × 1024 = 10,485,760, which is just enough for the size warning;
  // its text still says 10 MB.
  std::filesystem::resize_file(project.write("big.png"), 10 * 1024 * 1024 + 1);
  const SubmissionPlan plan = plan_submission(project.path(), "main.tex", for_arxiv);
  EXPECT_THAT(
      plan.warnings,
      ElementsAre(StartsWith("No record of the last build"),
                  "main.tex includes gone, which isn't in the project.",
                  StartsWith("main.tex loads C:/a.png with an absolute path."),
                  "main.tex loads the image lost, which isn't in the project.",
                  StartsWith("There's no .bbl file yet."), StartsWith("big.png is 10 MB.")));
  // With every option on, the main file still comes out byte for byte: it has no comment to strip,
  // and neither "gone" nor "rows" is pasted in.
  EXPECT_EQ(plan.contents.at("main.tex"), project.read("main.tex"));
  // The lone byte E9 isn't valid UTF-8. It must pass through unchanged, because sources are
  // handled as bytes.
  EXPECT_EQ(plan.contents.at("rows.tex"), "caf\xE9");
  EXPECT_EQ(failure_of([&] { plan_submission(project.path(), "../main.tex", {}); }),
            "../main.tex doesn't exist. Open the project again and retry.");
}

// Links are judged by where they lead, not by where they stand. The project reaches outside
// through a source, a bibliography, an image, a linked folder, a recorded input and the .bbl file,
// so each way into the package is tried.
TEST(Submission, LeavesOutWhatLeadsOutsideTheProject) {
  const TempFolder outside{{"id_rsa", "SECRET key"},
                           {"secret.png", "SECRET picture"},
                           {"chapter.tex", "SECRET chapter"}};
  const TempFolder project{
      {"main.tex",
       "\\input{chapter}\n\\input{inner}\n\\includegraphics{fig}\\includegraphics{pic}\n"
       "\\includegraphics{shared/secret}\\includegraphics{" +
           (outside / "secret.png").native() + "}\\bibliography{refs}\n"},
      {"sub/real.tex", "Inner."},
      {"sub/pic.png", "picture"}};
  project.link("chapter.tex", outside / "chapter.tex");
  project.link("refs.bib", outside / "id_rsa");
  project.link("fig.png", outside / "secret.png");
  project.link("shared", outside.path());
  project.link("data.txt", outside / "id_rsa");
  // These two links, one relative and one absolute, end inside the project and have to be
  // followed.
  project.link("inner.tex", "sub/real.tex");
  project.link("pic.png", project / "sub/pic.png");
  const BuildPaths paths(project.path(), "main.tex");
  // A record written by hand. No source names "data.txt", so this line is the only way for it to
  // become a candidate.
  project.write(paths.job_file(".fls").lexically_relative(project.path()),
                fmt::format("PWD {0}\nINPUT {0}/data.txt\nINPUT {0}/main.tex\n", project.path()));
  project.link(paths.job_file(".bbl").lexically_relative(project.path()), outside / "id_rsa");

  // Both sets of options include the .bbl file, since the link in its place would otherwise not be
  // looked at.
  for (const SubmissionOptions& options : {SubmissionOptions{.include_bbl = true}, for_arxiv}) {
    const SubmissionPlan plan = plan_submission(project.path(), "main.tex", options);
    for (const auto& [path, bytes] : plan.contents) EXPECT_THAT(bytes, Not(HasSubstr("SECRET")));
    const auto left_out = [](const char* path) {
      return fmt::format("{} leads outside the project, so Orvu left it out of the package.", path);
    };
    // Other warnings may stand beside these, and their order is left open.
    EXPECT_THAT(
        plan.warnings,
        testing::IsSupersetOf(
            {left_out("chapter.tex"), left_out("data.txt"), left_out("fig.png"),
             left_out("refs.bib"), left_out("shared/secret.png"), left_out(".orvu/build/main.bbl"),
             fmt::format("main.tex loads {} with an absolute path. Journals and arXiv "
                         "can't see that file. Move it into the project.",
                         outside / "secret.png")}));
    // Links that stay inside are followed.
    if (options.flatten) {
      // The image is listed under the name of the link, not as "sub/pic.png", because that is the
      // name the source loads.
      EXPECT_THAT(names(plan), ElementsAre("main.tex", "pic.png"));
      // The chapter that was left out keeps its `\input`, while the inner file is pasted in its
      // place.
      EXPECT_THAT(plan.contents.at("main.tex"), HasSubstr("\\input{chapter}\nInner.\n"));
    } else {
      EXPECT_THAT(names(plan), ElementsAre("inner.tex", "main.tex", "pic.png"));
      EXPECT_EQ(plan.contents.at("inner.tex"), "Inner.");
    }
    EXPECT_EQ(plan.contents.at("pic.png"), "picture");
  }

  // For the main file itself a warning wouldn't do, as nothing would be left to package, so the
  // plan fails.
  project.link("key.tex", outside / "chapter.tex");
  EXPECT_EQ(failure_of([&] { plan_submission(project.path(), "key.tex", {}); }),
            "key.tex leads outside the project, so Orvu won't package it.");
}

// Mixes comments with percent signs that are text. Checking that "private" is gone isn't enough:
// the stripped and the unstripped package must also typeset to the same words. The
// `\begin{verbatim}` inside a comment must not open an environment, or the comment after it would
// survive.
TEST(Submission, StrippedCommentsTakeNothingThatIsTypeset) {
  const TempFolder project{
      {"main.tex",
       "\\documentclass{article}\\usepackage{url,listings,hyperref}\n\\begin{document}\n"
       "% \\begin{verbatim}\n% private one\n"
       "Rates of 50\\% at \\url{a%20b} and \\verb|5%|. % private two\n"
       "\\href{https://example.org/a%20b}{Link} \\lstinline!x % y!\n"
       "\\begin{lstlisting}\nkeep % this\n\\end{lstlisting}\n"
       "\\begin{verbatim*}\nstar % kept\n\\end{verbatim*}\n"
       "\\begin{verbatim}shown % too\\end{verbatim}\n"
       "After. % private three\n\\end{document}\n"}};
  const SubmissionPlan stripped =
      plan_submission(project.path(), "main.tex", {.strip_comments = true});
  EXPECT_THAT(stripped.contents.at("main.tex"), Not(HasSubstr("private")));
  const std::string text = typeset_alone(stripped, "main.tex");
  EXPECT_THAT(text, HasSubstr("5%. Link x % y"));
  EXPECT_EQ(text, typeset_alone(plan_submission(project.path(), "main.tex", {}), "main.tex"));
}

// A `comment` environment is hidden in the PDF but stays in the source, so the author has to be
// told. Neither the one named in a "%" comment nor the one inside `\verb` counts.
TEST(Submission, EveryKeptCommentEnvironmentIsNamedWhereItIsWritten) {
  const TempFolder project{
      {"main.tex",
       "\\documentclass{article}\\usepackage{comment}\n\\begin{document}\n"
       "% \\begin{comment} is no environment here\n% private one\n"
       "Shown.\n\\begin{comment}\nHidden one.\n\\end{comment}\n\\input{chapter}\n"
       "\\verb|\\begin{comment}| \\end{document}\n"},
      {"chapter.tex", "Chapter.\n\\begin{comment}\nHidden two.\n\\end{comment}\n"}};
  for (const bool flatten : {false, true}) {
    SCOPED_TRACE(flatten);
    const SubmissionPlan plan =
        plan_submission(project.path(), "main.tex", {.flatten = flatten, .strip_comments = true});
    const std::string_view advice =
        "holds a comment environment. Its text stays in the package, where anyone can read it; "
        "delete it if it is private.";
    // After the other warnings, in the order of the files and their lines.
    ASSERT_GE(plan.warnings.size(), 2u);
    EXPECT_THAT(std::vector(plan.warnings.end() - 2, plan.warnings.end()),
                ElementsAre(fmt::format("chapter.tex, line 2 {}", advice),
                            fmt::format("main.tex, line 6 {}", advice)));
    EXPECT_THAT(plan.contents.at("main.tex"), Not(HasSubstr("private")));
    EXPECT_THAT(typeset_alone(plan, "main.tex"),
                AllOf(HasSubstr("Shown."), HasSubstr("Chapter."), Not(HasSubstr("Hidden"))));
  }
  // Without comment stripping nobody expects hidden text to be gone, so no such warning is due.
  EXPECT_THAT(plan_submission(project.path(), "main.tex", {}).warnings,
              testing::Each(Not(HasSubstr("comment environment"))));
}

// An empty file, a name beyond ASCII and a file that compresses well go through the same round
// trip.
TEST(Submission, TheArchiveIsAlwaysTheSameAndAFailureKeepsTheOldOne) {
  const TempFolder project{{"main.tex", "\\input{empty}\\input{caf\xC3\xA9}"},
                           {"empty.tex", ""},
                           {"caf\xC3\xA9.tex", std::string(5000, 'w')}};
  const SubmissionPlan plan = plan_submission(project.path(), "main.tex", {});
  write_submission(plan, project / "a.zip");
  write_submission(plan, project / "b.zip");
  EXPECT_EQ(project.read("a.zip"), project.read("b.zip"));
  // `unzip -t` checks each entry against its checksum without extracting it.
  EXPECT_TRUE(run_process({"unzip", {"-t", project / "a.zip"}}).succeeded());
  EXPECT_EQ(names(plan), (std::vector<std::string>{"caf\xC3\xA9.tex", "empty.tex", "main.tex"}));
  for (const PlanFile& file : plan.files) {
    const RunResult entry = run_process({"unzip", {"-p", project / "a.zip", file.path}});
    EXPECT_EQ(entry.output, project.read(file.path));
    // `size` counts the bytes before compression.
    EXPECT_EQ(entry.output.size(), file.size);
  }

  // A folder in the place of the sibling file makes the write fail before the old archive is
  // touched.
  project.folder("a.zip.part");
  EXPECT_THAT(failure_of([&] { write_submission({}, project / "a.zip"); }),
              StartsWith(fmt::format("Orvu couldn't read or write {}: ", project / "a.zip.part")));
  EXPECT_EQ(project.read("a.zip"), project.read("b.zip"));
  // The failed call didn't make this folder, so it must not clear it away.
  EXPECT_TRUE(is_folder(project / "a.zip.part"));
}

TEST(SubmissionDeathTest, AnArchiveThatCantBeWrittenLeavesNoPartOfItBehind) {
  // Letters that hardly compress, so that the archive outgrows the limit below.
  std::minstd_rand random;
  std::string noise(40'000, ' ');
  // Gives the 90 characters from "!" (33) to "z" (122). At about 6.5 bits each, 40,000 of them
  // need some 32,000 bytes even when compressed, far above the limit of 4,096. The generator has
  // its default seed, so each run gets the same letters.
  for (char& letter : noise) letter = static_cast<char>('!' + random() % 90);
  const TempFolder project{{"main.tex", "\\input{noise}"}, {"noise.tex", noise}, {"c.zip/x", ""}};
  const SubmissionPlan plan = plan_submission(project.path(), "main.tex", {});
  const auto failure_at = [&](const Path& shown) {
    return StartsWith(fmt::format("Orvu couldn't read or write {}: ", shown));
  };

  // The archive can't take the place of a folder.
  EXPECT_THAT(failure_of([&] { write_submission(plan, project / "c.zip"); }),
              failure_at(project / "c.zip"));
  // Neither "c.zip.part" nor a change to the folder is left behind.
  EXPECT_THAT(project.files(), ElementsAre("c.zip/x", "main.tex", "noise.tex"));

  const auto write_on_a_full_disk = [&] {
    // By default this signal ends the process when a file outgrows the limit. Ignored, it lets the
    // write fail with an error that the code can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    // The limit holds for the whole process, and lowering the hard limit can't be undone without
    // privileges, so this runs only in the child.
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto failure = failure_of([&] { write_submission(plan, project / "a.zip"); });
    const auto files = project.files();
    // Goes into the output of the child, so that a failed test shows which message and files it
    // found.
    fmt::print(stderr, "{} {}\n", failure, fmt::join(files, ", "));
    const auto told = fmt::format("Orvu couldn't read or write {}: File too large (os error 27)",
                                  project / "a.zip.part");
    // The three files are those the project began with, so neither "a.zip" nor its sibling exists.
    // `_exit` runs no destructors, which leaves the temporary folder to the parent.
    _exit(failure == told && files.size() == 3 ? 0 : 1);
  };
  EXPECT_EXIT(write_on_a_full_disk(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvu

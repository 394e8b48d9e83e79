/*
 * Builds small papers with real TeX processes and checks the typeset text, the log, the status and
 * whether a format or warm process was used. Most tests build once to leave intermediates behind,
 * then change a file, on disk or as an unsaved overlay, and expect the next build to show that
 * change and nothing stale. Formats are made in the background, so tests that depend on them wait
 * with `eventually` instead of expecting them after a fixed number of builds.
 */
#include "compile/latex_backend.h"

#include <gmock/gmock.h>

#include <future>

#include "base/text.h"
#include "platform/folders.h"
#include "testing/checks.h"
#include "testing/paper.h"

namespace orvu {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// Only the first title varies, so the typeset text tells which version of the .bib was read:
// `books("Notes")` yields `title={Notes}`. The doubled braces are fmt's escapes. The result is
// exactly two lines long, which a test below relies on for an error's line number.
std::string books(std::string_view first_title) {
  return fmt::format(
      "@book{{a, author={{Ada Lovelace}}, title={{{}}}, publisher={{P}}, year=1843}}\n"
      "@book{{b, author={{Mary Somerville}}, title={{Heavens}}, publisher={{P}}, year=1831}}\n",
      first_title);
}

// One layout of a paper: `root` is the main file relative to `folder`, and `biblatex` selects
// biblatex over a classic BibTeX style.
struct Thesis {
  const char* name;
  const char* folder;
  const char* root;
  Engine engine;
  bool biblatex;
};

/// Whether one of the paper's processes was started with `argument`.
bool runs_with(const Paper& paper, std::string_view argument) {
  return std::ranges::any_of(paper.processes(), [&](int id) {
    // The arguments in cmdline are separated by NUL bytes, so `argument` should lie within a
    // single one. A process that ends before it is read counts as not matching.
    return contains(try_read_file(fmt::format("/proc/{}/cmdline", id)).value_or(""), argument);
  });
}

/// Whether a precompiled preamble is being made for the paper.
bool dumps_format(const Paper& paper) {
  // `dump_format` passes this flag. The "-interaction" of other runs doesn't contain it.
  return runs_with(paper, "-ini");
}

class ThesisTest : public testing::TestWithParam<Thesis> {};

TEST_P(ThesisTest, BuildsInOneCallAndFollowsUnsavedAndSavedEdits) {
  const Thesis& thesis = GetParam();
  Paper paper(thesis.folder);
  paper.root = thesis.root;
  paper.engine = thesis.engine;
  // For "text/my.thesis.tex" this gives "text/refs.bib"; for "main.tex" the parent is empty and
  // the name stays as it is.
  const auto beside_main = [&](const char* name) { return Path(thesis.root).parent_path() / name; };
  const std::string preamble = thesis.biblatex ? "\\usepackage{biblatex}\\addbibresource{refs.bib}"
                                               : "\\bibliographystyle{plain}";
  const std::string list = thesis.biblatex ? "\\printbibliography" : "\\bibliography{refs}";
  paper.write(thesis.root, article("See \\ref{one}.\\include{chapters/a}\\printnomenclature" + list,
                                   preamble + "\\usepackage{nomencl}\\makenomenclature"));
  const std::string chapter = "\\section{One}\\label{one}\\cite{a}\\nomenclature{c}{Celerity}";
  paper.write(beside_main("chapters/a.tex"), chapter);
  paper.write(beside_main("refs.bib"), books("Notes"));

  // The very first call must already resolve the reference, the citation and the nomenclature,
  // each of which takes more than one pass of TeX.
  EXPECT_THAT(paper.typeset(),
              AllOf(HasSubstr("See 1."), HasSubstr("Notes"), HasSubstr("Celerity")));
  // The .bib on disk still says "Notes", so "Drafts" can only come from the unsaved copy.
  EXPECT_THAT(paper.typeset({{beside_main("chapters/a.tex"), chapter + " Unsaved."},
                             {beside_main("refs.bib"), books("Drafts")}}),
              AllOf(HasSubstr("Unsaved."), HasSubstr("Drafts")));
  paper.write(beside_main("refs.bib"), books("Letters"));
  // Without overlays the saved files count again, so the unsaved sentence has to disappear along
  // with the old title.
  EXPECT_THAT(paper.typeset(), AllOf(HasSubstr("Letters"), Not(HasSubstr("Unsaved."))));
  // Unsaved text must never reach the user's own file.
  EXPECT_EQ(read_file(paper.folder() / beside_main("chapters/a.tex")), chapter);
}

// GoogleTest allows only letters, digits and underscores in these names, so each case has a plain
// name beside its folder. The folders and roots bring in blanks, a comma, a percent sign, braces,
// a colon, a semicolon, accents and a dot within the file name.
INSTANTIATE_TEST_SUITE_P(
    , ThesisTest,
    testing::Values(Thesis{"BibTeX", "My Thesis", "main.tex", Engine::Pdflatex, false},
                    Thesis{"Biber", "My Thesis", "text/my.thesis.tex", Engine::Pdflatex, true},
                    Thesis{"OddFolder", "thèse, 100% {v2}: x", "t/a.tex", Engine::Pdflatex, false},
                    Thesis{"BiberInOddFolder", "thèse; v2", "t/a.tex", Engine::Pdflatex, true},
                    Thesis{"XeLaTeX", "paper", "main.tex", Engine::Xelatex, false},
                    Thesis{"LuaLaTeX", "paper", "main.tex", Engine::Lualatex, false}),
    [](const auto& test) { return test.param.name; });

TEST(LatexBackend, WarmRunsShowEditsAndNameTheLinesOfTheMainFile) {
  // The second folder adds an accent and a comma to the blank, since warm runs must cope with such
  // paths too.
  for (const char* folder : {"My Thesis", "thèse, v2"}) {
    Paper paper(folder);
    paper.write("styles/my.sty", "\\def\\motto{Old}");
    const auto text = [](std::string_view body) {
      return article(body, "\\usepackage{styles/my}");
    };
    paper.write("main.tex", text("\\motto"));
    ASSERT_TRUE(paper.warm_up());

    const CompileOutcome typo = paper.build({{"main.tex", text("Fine.\n\\oops")}});
    EXPECT_TRUE(typo.warm && typo.preamble_cached);
    // A warm process reads the document from standard input, so the log names that instead of
    // main.tex. `\oops` is on the second line of the body, so the 5 shows that the preamble's
    // lines are counted as well.
    EXPECT_THAT(typo.log, HasSubstr("/dev/stdin:5: Undefined control sequence"));
    // `finish` adds the alias for the warm input last, so the back of the list leads to the main
    // file.
    EXPECT_EQ(typo.aliases.back().file, "main.tex");

    // The failed build before this one used up a warm process, and a new one must be ready without
    // another `warm_up`.
    EXPECT_TRUE(paper.build({{"main.tex", text("\\motto{} edited")}}).warm);
    EXPECT_THAT(paper.preview_text(), HasSubstr("Old edited"));
    // The style is loaded in the preamble, so a format made earlier still holds "Old" and mustn't
    // be used unchanged for this build.
    EXPECT_THAT(paper.typeset({{"styles/my.sty", "\\def\\motto{New}"}}), HasSubstr("New"));
    // A different preamble gives a different key, so neither the old format nor a process started
    // with it can serve here.
    const std::string edited_preamble =
        article("\\motto", "\\usepackage{styles/my}\\renewcommand{\\motto}{Mine}");
    EXPECT_THAT(paper.typeset({{"main.tex", edited_preamble}}), HasSubstr("Mine"));
  }
}

TEST(LatexBackend, DocumentsThatAFormatWouldBreakAreBuiltWithoutOne) {
  struct Case {
    const char* root;
    std::string text;
    const char* shown;
  };
  // `plan_format` turns all three down: the first for `\jobname` in its preamble, the second for
  // the "è" in its file name, the third for the text before `\begin{document}` on the same line.
  for (const Case& document : {
           // A format would keep the name of its own dump.
           Case{"main.tex", article("Job \\myjob.", "\\edef\\myjob{\\jobname}"), "Job main."},
           Case{"thèse.tex", article("Text."), "Text."},
           // A format starts reading the document at the start of the line of `\begin{document}`.
           Case{"main.tex",
                "\\documentclass{article}\\usepackage{amsmath}\\begin{document}\n"
                "One line.\n\\end{document}\n",
                "One line."},
       }) {
    Paper paper;
    paper.root = document.root;
    paper.write(document.root, document.text);
    // One build wouldn't prove much, as a format scheduled by it could only be used by a later
    // one.
    for (int build = 0; build < 3; ++build) {
      EXPECT_THAT(paper.typeset(), HasSubstr(document.shown)) << document.text;
      EXPECT_FALSE(paper.build().preamble_cached) << document.text;
      // A format made in the background would be ready for the next build.
      ASSERT_TRUE(eventually([&] { return !dumps_format(paper); }));
    }
  }
}

TEST(LatexBackend, CleaningEndsAPreambleBeingPrecompiled) {
  Paper paper;
  // These packages load slowly, which leaves time to catch the dump while it is running.
  paper.write("main.tex", article("Text.", "\\usepackage{tikz,pgfplots}"));
  paper.typeset();
  ASSERT_TRUE(eventually([&] { return dumps_format(paper); }));
  paper.slot.clean_build(paper.folder());
  // Cleaning must wait for the dump to end: a process still running could write into the folder
  // again after it was emptied.
  EXPECT_THAT(paper.processes(), testing::IsEmpty());
  EXPECT_THAT(paper.home().files(), testing::ElementsAre("paper/main.tex"));
}

TEST(LatexBackend, ANewCitationCostsOneRerunAndAnUnknownOneNone) {
  Paper paper;
  const auto citing = [](const std::string& keys) {
    return article("\\cite{" + keys + "}\\bibliographystyle{plain}\\bibliography{refs}");
  };
  paper.write("refs.bib", books("Notes"));
  paper.write("main.tex", citing("a"));
  paper.typeset();
  // latexmk settles the citations of a first build by itself, so no extra rerun is announced.
  EXPECT_EQ(paper.reference_phases, 0);

  // The plain style sorts by author, so Lovelace becomes 1 and Somerville 2.
  EXPECT_THAT(paper.typeset({{"main.tex", citing("a,b")}}), HasSubstr("[1, 2]"));
  EXPECT_EQ(paper.reference_phases, 1);
  // Built twice, because an unknown key stays unresolved and could otherwise cost a rerun in every
  // build.
  paper.typeset({{"main.tex", citing("a,b,unknown")}});
  paper.typeset({{"main.tex", citing("a,b,unknown")}});
  EXPECT_EQ(paper.reference_phases, 1);
}

TEST(LatexBackend, AFormatThatTexRefusesIsDropped) {
  Paper paper;
  paper.write("main.tex", article("Text."));
  // A build looks for the format only at its start, so this repeats until one begins after the
  // dump has finished.
  ASSERT_TRUE(eventually([&] { return paper.build().preamble_cached; }));
  // A process that is already warm has loaded the format and wouldn't notice the damage below.
  paper.slot.stop_compiler();
  for (const FolderEntry& entry : list_folder(paper.folder() / ".orvu/build/formats")) {
    paper.write(Path(".orvu/build/formats") / entry.name, "damaged");
  }
  EXPECT_THAT(paper.typeset({{"main.tex", article("Edited.")}}), HasSubstr("Edited."));
  // This has the same preamble and so the same key, which stays rejected instead of being tried
  // again.
  EXPECT_FALSE(paper.build().preamble_cached);
}

TEST(LatexBackend, LeftoversOfAnotherPreambleDoNotFailEveryLaterBuild) {
  Paper paper;
  paper.write("refs.bib", books("Notes"));
  const std::string list = "\\cite{a}\\bibliography{refs}\\bibliographystyle";
  paper.write("main.tex", article(list + "{plain}", "\\usepackage[ngerman]{babel}"));
  paper.typeset();
  // The .aux and .bbl left by the first build were written for babel and the plain style, and may
  // hold commands that this preamble doesn't define or reads differently.
  paper.write("main.tex", article(list + "{plainnat}", "\\usepackage[authoryear]{natbib}"));
  EXPECT_THAT(paper.typeset(), HasSubstr("Lovelace [1843]"));
}

TEST(LatexBackend, ABibliographyChangeShowsAfterTheBuildThatMetItWasOvertaken) {
  Paper paper;
  const auto citing = [](std::string_view keys, std::string_view more = "") {
    return article(fmt::format("\\cite{{{}}}\\bibliographystyle{{plain}}\\bibliography{{refs}}{}",
                               keys, more));
  };
  paper.write("refs.bib", books("Notes"));
  paper.write("main.tex", citing("a"));
  paper.typeset();

  // The overtaken build has already seen the new .bib, and dropped the old bibliography.
  paper.write("refs.bib", books("Letters") + "@misc{k, title={Waves}}\n");
  auto endless = std::async(std::launch::async, [&] {
    // `\def\a{\a}\a` expands to itself forever, so this build can't end until a newer one
    // overtakes it.
    return paper.build({{"main.tex", citing("a,k", "\\def\\a{\\a}\\a")}});
  });
  // By the time latexmk runs, `finish` has already dealt with the outdated bibliography, which is
  // the moment this test needs.
  ASSERT_TRUE(eventually([&] { return runs_with(paper, "latexmk"); }));
  // LaTeX prints a question mark for an unresolved citation, so its absence shows that both keys
  // were found.
  EXPECT_THAT(paper.typeset({{"main.tex", citing("a,k")}}),
              AllOf(HasSubstr("Letters"), HasSubstr("Waves"), Not(HasSubstr("?"))));
  EXPECT_EQ(endless.get().status, BuildStatus::Cancelled);
}

TEST(LatexBackend, ABuildThatTexStoppedDoesNotHoldUpTheBibliography) {
  struct Case {
    const char* name;
    const char* preamble;
    const char* list;
    std::string bib;
    bool builds;
  };
  // The first two cases save the same bibliography again, and only the third brings in a broken
  // entry.
  for (const Case& document : {
           Case{"BibTeX", "", "\\bibliographystyle{plain}\\bibliography{refs}", books("Notes"),
                true},
           Case{"Biber", "\\usepackage{biblatex}\\addbibresource{refs.bib}", "\\printbibliography",
                books("Notes"), true},
           // Its own faults are still the bibliography's.
           Case{"BadBib", "", "\\bibliographystyle{plain}\\bibliography{refs}",
                books("Notes") + "@book{c, title={Open\n", false},
       }) {
    Paper paper;
    const auto text = [&](std::string_view picture) {
      // TeX stops after a page has gone out, and takes the unfinished PDF away with it.
      return article(fmt::format("See \\cite{{a}}.\\clearpage\\begin{{figure}}"
                                 "\\includegraphics{{{}}}\\caption{{Wave}}\\end{{figure}}{}",
                                 picture, document.list),
                     fmt::format("\\usepackage{{graphicx}}{}", document.preamble));
    };
    paper.write("refs.bib", books("Notes"));
    paper.write("main.tex", text("example-image"));
    // This complete build leaves intermediates behind for the stopped one to disturb.
    paper.typeset();

    // An empty file name makes `\includegraphics` fail, after the citation and a full page have
    // been processed.
    const CompileOutcome stopped = paper.build({{"main.tex", text("")}});
    EXPECT_THAT(stopped.log, HasSubstr("File `' not found")) << document.name;
    paper.write("refs.bib", document.bib);
    const CompileOutcome mended = paper.build();
    if (document.builds) {
      EXPECT_EQ(mended.status, BuildStatus::Success) << document.name << mended.console;
      EXPECT_THAT(paper.preview_text(), AllOf(HasSubstr("Notes"), HasSubstr("Wave")))
          << document.name;
    } else {
      EXPECT_EQ(mended.status, BuildStatus::Failure) << document.name;
      EXPECT_THAT(mended.console, HasSubstr("line 3 of file refs.bib")) << document.name;
    }
  }
}

TEST(LatexBackend, TheIndexFollowsWarmBuildsSavedOrNot) {
  Paper paper;
  const auto text = [](std::string_view entries) {
    return article(fmt::format("Words{}.\\printindex", entries),
                   "\\usepackage{makeidx}\\makeindex");
  };
  paper.write("main.tex", text("\\index{alphaword}"));
  EXPECT_THAT(paper.typeset(), HasSubstr("alphaword"));
  ASSERT_TRUE(paper.warm_up());
  // A pass of TeX only writes the raw index entries. The new word shows up after makeindex and a
  // further pass, even when the build started from a warm process.
  EXPECT_THAT(paper.typeset({{"main.tex", text("\\index{alphaword}\\index{betaword}")}}),
              HasSubstr("betaword"));
  paper.write("main.tex", text("\\index{gammaword}"));
  // The removed word must go as well: an index left over from the unsaved build would still list
  // it.
  EXPECT_THAT(paper.typeset(), AllOf(HasSubstr("gammaword"), Not(HasSubstr("alphaword"))));
}

class HaltedRunTest : public testing::TestWithParam<Engine> {};

// A halted run leaves its .aux files cut short. If the next build read those, it would report
// citations and references as undefined although the user only made a typo elsewhere.
TEST_P(HaltedRunTest, LeavesNothingHalfWrittenForTheNextBuildToTrust) {
  Paper paper;
  paper.engine = GetParam();
  paper.write(
      "main.tex",
      "\\documentclass{report}\n\\usepackage{hyperref}\n\\begin{document}\n\\tableofcontents\n"
      "\\include{chapters/intro}\\include{chapters/method}\n"
      "\\bibliographystyle{plain}\\bibliography{refs}\\end{document}\n");
  paper.write("refs.bib",
              "@book{darwin, author={Charles Darwin}, title={Origin}, publisher={M}, year=1859}\n");
  const auto intro = [](std::string_view typo) {
    return fmt::format(
        "\\chapter{{Intro}}\\label{{ch:intro}}\nAs \\cite{{darwin}} showed.\n{}"
        "\nSee Chapter~\\ref{{ch:method}}.\n",
        typo);
  };
  paper.write("chapters/intro.tex", intro(""));
  paper.write("chapters/method.tex", "\\chapter{Method}\\label{ch:method}\nText.\n");
  // The first chapter refers forward to the second, so "Chapter 2" depends on an .aux file from an
  // earlier pass.
  EXPECT_THAT(paper.typeset(), AllOf(HasSubstr("[1]"), HasSubstr("Chapter 2")));

  // Typed, then saved by the autosave: each build stops at the typo again.
  for (int build = 0; build < 3; ++build) {
    // The typo comes after the citation and before the reference, so TeX stops in the middle of an
    // included chapter.
    const CompileOutcome failed = paper.build({{"chapters/intro.tex", intro("\\sectoin{Aim}")}});
    EXPECT_EQ(failed.status, BuildStatus::Failure);
    EXPECT_THAT(failed.log, HasSubstr("Undefined control sequence"));
    // These warnings would mean that the previous failure had damaged the intermediates that this
    // build started from.
    EXPECT_THAT(failed.log,
                AllOf(Not(HasSubstr("Citation `darwin'")), Not(HasSubstr("Reference `ch:method'"))))
        << "build " << build;
  }
  EXPECT_THAT(paper.typeset({{"chapters/intro.tex", intro("Mended.")}}),
              AllOf(HasSubstr("[1]"), HasSubstr("Chapter 2"), HasSubstr("Mended.")));
}

// Here no build has succeeded yet, so there are no trusted intermediates to go back to, and the
// next build has to manage with whatever the halted one left.
TEST(LatexBackend, AFirstBuildThatHaltsHoldsUpNoLaterOne) {
  struct Case {
    const char* preamble;
    const char* bibliography;
  };
  for (const Case& tools : {
           Case{"", "\\bibliographystyle{plain}\\bibliography{refs}"},
           Case{"\\usepackage[backend=biber]{biblatex}\\addbibresource{refs.bib}",
                "\\printbibliography"},
       }) {
    Paper paper;
    paper.write("refs.bib", "@book{darwin, author={Charles Darwin}, title={Origin}, year=1859}\n");
    paper.write("chapters/intro.tex", "\\chapter{Intro}\nAs \\cite{darwin} showed.\n\\sectoin\n");
    paper.write("main.tex", fmt::format("\\documentclass{{report}}\n{}\n\\begin{{document}}\n"
                                        "\\include{{chapters/intro}}\n{}\n\\end{{document}}\n",
                                        tools.preamble, tools.bibliography));
    EXPECT_EQ(paper.build().status, BuildStatus::Failure) << tools.bibliography;
    // Only the typo goes; the bibliography stays untouched, so its processing can't depend on the
    // .bib having changed.
    paper.write("chapters/intro.tex", "\\chapter{Intro}\nAs \\cite{darwin} showed.\n");
    EXPECT_THAT(paper.typeset(), AllOf(HasSubstr("[1]"), HasSubstr("Darwin")))
        << tools.bibliography;
  }
}

INSTANTIATE_TEST_SUITE_P(, HaltedRunTest, testing::Values(Engine::Pdflatex, Engine::Xelatex),
                         [](const auto& info) { return std::string(name_of(info.param)); });

}  // namespace
}  // namespace orvu

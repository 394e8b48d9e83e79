/*
 * Drives whole builds through Paper and looks at the outcome, the preview, and the processes and
 * files that remain. Several tests hold a build in place with a document that never ends, while
 * another thread overtakes it, kills its program or cleans the project. They first wait for a sign
 * that the build is under way, since the disturbance could otherwise come before there is anything
 * to disturb.
 */
#include "compile/compiler.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <csignal>
#include <future>
#include <span>

#include "platform/folders.h"
#include "testing/checks.h"
#include "testing/paper.h"
#include "testing/scoped_variable.h"

namespace orvu {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// The macro expands to itself, so TeX goes round forever without using more memory or reporting an
// error.
constexpr const char* endless_loop = "\\def\\a{\\a}\\a";

TEST(Compiler, ATypoFailsKeepsThePreviewAndCanBeUndone) {
  Paper paper;
  paper.write("main.tex", article("Sound."));
  EXPECT_THAT(paper.typeset(), HasSubstr("Sound."));

  const CompileOutcome typo = paper.build({{"main.tex", article("\\sectoin{A} caf\\'e")}});
  EXPECT_EQ(typo.status, BuildStatus::Failure);
  EXPECT_FALSE(typo.pdf);
  EXPECT_THAT(typo.log, HasSubstr("main.tex:4: Undefined control sequence"));
  // Publishing comes after the checks for success, so the failed build leaves the earlier preview
  // in place.
  EXPECT_THAT(paper.preview_text(), HasSubstr("Sound."));

  EXPECT_THAT(paper.typeset({{"main.tex", article("Mended.")}}), HasSubstr("Mended."));
  // An empty body is no error to TeX but makes no pages, and must fail even though a PDF from an
  // earlier build may lie there.
  EXPECT_EQ(paper.build({{"main.tex", article("")}}).status, BuildStatus::Failure);
  // Overlays are written to the shadow folder, and the author's own file keeps its saved text.
  EXPECT_EQ(read_file(paper.folder() / "main.tex"), article("Sound."));
}

TEST(Compiler, ALogThatIsNotUtf8IsStillRead) {
  Paper paper;
  // The box is too narrow, which makes TeX log its text in the font's encoding. There é is a
  // single byte that isn't valid UTF-8, and so it reads as U+FFFD.
  paper.write("main.tex", article("\\hbox to 1pt{café}\\oops", "\\usepackage[T1]{fontenc}"));
  EXPECT_THAT(paper.build().log, AllOf(HasSubstr("caf\uFFFD"), HasSubstr("Undefined control")));
}

TEST(Compiler, ANewerBuildOvertakesOneThatNeverEnds) {
  Paper paper;
  paper.write("main.tex", article(endless_loop));
  auto stuck = std::async(std::launch::async, [&] { return paper.build(); });
  ASSERT_TRUE(eventually([&] { return !paper.processes().empty(); }));
  // The newer build needs the lock that the stuck one holds, so it can finish only if overtaking
  // really ends the loop.
  EXPECT_THAT(paper.typeset({{"main.tex", article("Free.")}}), HasSubstr("Free."));
  EXPECT_EQ(stuck.get().status, BuildStatus::Cancelled);
}

TEST(Compiler, TexKilledFromOutsideIsAFailureNotACancellation) {
  Paper paper;
  paper.write("main.tex", article(endless_loop));
  auto killed = std::async(std::launch::async, [&] { return paper.build(); });
  ASSERT_TRUE(eventually([&] { return !paper.processes().empty(); }));
  // The build's own stop tokens stay silent here, so wait_tex returns a run that failed instead of
  // throwing BuildCancelled.
  for (const int id : paper.processes()) kill(id, SIGKILL);
  const CompileOutcome outcome = killed.get();
  EXPECT_EQ(outcome.status, BuildStatus::Failure);
  EXPECT_FALSE(outcome.pdf);
  EXPECT_THAT(outcome.console, HasSubstr("TeX ended on signal 9 (Killed)."));
}

TEST(Compiler, OfABurstOnlyTheNewestIsBuilt) {
  Paper paper;
  paper.write("main.tex", article(endless_loop));
  auto stuck = std::async(std::launch::async, [&] { return paper.build(); });
  ASSERT_TRUE(eventually([&] { return !paper.processes().empty(); }));
  std::vector<std::future<CompileOutcome>> burst;
  for (int edit = 0; edit < 4; ++edit) {
    burst.push_back(std::async(std::launch::async, [&paper, edit] {
      return paper.build({{"main.tex", article(fmt::format("Edit {}.", edit))}});
    }));
  }
  std::vector<CompileOutcome> outcomes = {stuck.get()};
  for (auto& outcome : burst) outcomes.push_back(outcome.get());

  // The stuck build has number 1, and the four others get 2 to 5 in whatever order their threads
  // arrive. Sorting by number makes the newest the last.
  std::ranges::sort(outcomes, {}, &CompileOutcome::build);
  for (size_t at = 0; at < outcomes.size(); ++at) EXPECT_EQ(outcomes[at].build, at + 1);
  for (const CompileOutcome& overtaken : std::span(outcomes).first(4)) {
    EXPECT_EQ(overtaken.status, BuildStatus::Cancelled);
    // A cancelled build has no backend result, so its console is never filled.
    EXPECT_THAT(overtaken.console, IsEmpty());
  }
  EXPECT_EQ(outcomes.back().status, BuildStatus::Success);
  // Any of the four edits may have come last, so the test can't name the one that won.
  EXPECT_THAT(paper.preview_text(), HasSubstr("Edit "));
}

TEST(Compiler, CleaningEndsEveryTexProcessAndStartsAfresh) {
  Paper paper;
  paper.write("main.tex", article("Text."));
  ASSERT_TRUE(paper.warm_up());
  auto stuck = std::async(std::launch::async, [&] {
    return paper.build({{"main.tex", article(endless_loop)}});
  });
  const Path staged = paper.folder() / ".orvu/shadow/main.tex";
  // Programs of the build before may still be running, so a process would prove nothing. The
  // staged text shows that this build has begun.
  ASSERT_TRUE(eventually([&] { return try_read_file(staged) == article(endless_loop); }));

  EXPECT_GT(paper.slot.clean_build(paper.folder()), 0u);
  // Cleaning stops the compiler before it removes the folders, so the stuck build has been
  // cancelled by now.
  EXPECT_EQ(stuck.get().status, BuildStatus::Cancelled);
  EXPECT_THAT(paper.processes(), IsEmpty());
  EXPECT_THAT(paper.home().files(), testing::ElementsAre("paper/main.tex"));
  // The slot made a new compiler, whose count starts over.
  EXPECT_EQ(paper.build().build, 1u);
}

TEST(Compiler, LinksFromACloneAreNotWrittenThrough) {
  Paper paper;
  paper.write("main.tex", article("Text."));
  const Path precious = paper.home().write("outside/precious", "keep");
  paper.home().link("paper/.orvu", precious.parent_path());
  // A link in place of the whole data folder is refused, both for building and for cleaning.
  EXPECT_THAT(failure_of([&] { paper.build(); }), HasSubstr(".orvu is a link"));
  EXPECT_THAT(failure_of([&] { paper.slot.clean_build(paper.folder()); }), HasSubstr("is a link"));

  remove_file(paper.folder() / ".orvu");
  // Links inside the build folder are removed instead, so this build succeeds and the file they
  // lead to keeps its text.
  paper.home().link("paper/.orvu/build/main.log", precious);
  paper.home().link("paper/.orvu/build/orvu.latexmkrc", precious);
  paper.typeset();
  EXPECT_EQ(read_file(precious), "keep");
}

TEST(Compiler, RunsTheUsersLatexmkSettingsButNotTheProjects) {
  // latexmk reads a file of either name from the folder it runs in.
  for (const char* name : {"latexmkrc", ".latexmkrc"}) {
    Paper paper;
    const Path ran = paper.home().path() / "ran";
    // These settings are Perl code. Each file that is run appends its mark to "ran", which shows
    // afterwards who was heard.
    const auto marking = [&](std::string_view mark) {
      return fmt::format("open(my $mark, '>>', '{}'); print $mark \"{}\\n\"; close($mark);\n",
                         ran.string(), mark);
    };
    // With HOME moved and XDG_CONFIG_HOME unset, latexmk finds the user settings written below,
    // not those of whoever runs the tests.
    const ScopedVariable home("HOME", paper.home().path() / "user");
    const ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
    paper.home().write("user/.config/latexmk/latexmkrc", marking("user"));
    paper.write(name, marking("project"));
    paper.write("main.tex", article("Text."));
    EXPECT_THAT(paper.typeset(), HasSubstr("Text."));
    EXPECT_THAT(try_read_file(ran).value_or(""),
                AllOf(HasSubstr("user"), Not(HasSubstr("project"))))
        << name;
  }
}

TEST(Compiler, NamesThatAShellWouldRunAreRefused) {
  // A shell that read this name would run the command between the backticks.
  Paper paper("a`touch ran`");
  paper.write("main.tex", article("Text."));
  EXPECT_THAT(failure_of([&] { paper.build(); }), HasSubstr("the character `"));
  EXPECT_EQ(failure_of([&] {
              paper.build({{"../x.tex", ""}});
            }),
            "the path points outside the project");
}

TEST(Compiler, TectonicServesUntilThereIsADistribution) {
  Paper paper;
  paper.write("main.tex", article("Text."));
  const TempFolder tools;
  {
    // PATH holds just the empty tools folder, so at first neither a distribution nor Tectonic can
    // be found.
    const ScopedVariable path("PATH", tools.path());
    EXPECT_EQ(failure_of([&] { paper.build(); }), "TeX Live wasn't found on this computer.");
    tools.write_script("tectonic", R"(echo "$@"; echo pdf > "$5/main.pdf"
      printf '%s\n' '\newlabel{a}{}' > "$5/main.aux"
      echo "Reference 'a' undefined" > "$5/main.log")");

    const CompileOutcome first = paper.build();
    EXPECT_EQ(first.backend, Backend::Tectonic);
    EXPECT_EQ(first.pdf, "main.preview.pdf");
    // The project appears twice among the search paths because the main file lies at its top,
    // which makes the working folder and the project the same.
    EXPECT_EQ(first.console,
              fmt::format("-X compile {0}/.orvu/shadow/main.tex --outdir {0}/.orvu/build --synctex "
                          "--keep-logs --keep-intermediates -Z search-path={0}/.orvu/shadow "
                          "-Z search-path={0} -Z search-path={0} --reruns 2\n",
                          paper.folder()));
    EXPECT_THAT(paper.build().console, Not(HasSubstr("--reruns")));
    // The count covers both builds: the first announced a pass for references, the second none.
    EXPECT_EQ(paper.reference_phases, 1);
  }
  // PATH is restored by now, so the slot finds the distribution and retires the Tectonic compiler.
  // The new one counts from 1 again.
  const CompileOutcome later = paper.build();
  EXPECT_EQ(later.backend, Backend::Latexmk);
  EXPECT_EQ(later.build, 1u);
}

}  // namespace
}  // namespace orvu

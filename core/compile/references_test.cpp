/*
 * Plays out the passes of a build by writing their output files by hand, without running TeX, and
 * asks a ReferenceState after each whether a rerun is due. The fixture's state lives through a
 * whole test, so the order of checks and remember_references calls matters: it decides which
 * fingerprints count as spent.
 */
#include "compile/references.h"

#include <gmock/gmock.h>

#include "testing/temp_folder.h"

namespace orvu {
namespace {

// refs.bib starts out without "b", so this citation can't be resolved until a test supplies the
// entry.
constexpr std::string_view citing_b = "\\citation{b}\n\\bibdata{refs}\n";

/// The outputs of a pass over a main file that cites through refs.bib, which holds only "a".
class References : public testing::Test {
 protected:
  // Replaces the whole file of the job "main", so a test's later .aux drops the citations of its
  // earlier one.
  void leave(std::string_view suffix, std::string_view text) const {
    project.write(".orvu/build/main" + std::string(suffix), text);
  }

  // Must stay above `paths`, which is built from its folder.
  TempFolder project{{"refs.bib", "@book{a, title={A}}\n"}};
  BuildPaths paths{project.path(), "main.tex"};
  ReferenceState state{Backend::Latexmk};
};

TEST_F(References, AStateCostsOneRerunUntilTheDocumentWasSettledInBetween) {
  // Under T1, TeX writes titles in its own 8-bit encoding.
  leave(".aux", "\\newlabel{x}{{1}{1}{Caf\xE9}}\n\\citation{a}\n\\bibdata{refs}\n");
  // "a" is cited and in refs.bib, but there is no .bbl yet, so "cite:a" is pending.
  const auto unsettled = state.check_references(paths);
  ASSERT_TRUE(unsettled);
  state.remember_references(paths, unsettled);
  EXPECT_EQ(state.check_references(paths), std::nullopt);

  leave(".bbl", "\\bibitem{a} A.");
  // This check does more than assert: it finds nothing pending and so clears what was seen.
  // Without it the last check would return nothing.
  EXPECT_EQ(state.check_references(paths), std::nullopt);
  leave(".bbl", "");
  // An empty .bbl brings back the same pending set, hence the same fingerprint as at the start.
  EXPECT_EQ(state.check_references(paths), unsettled);
}

TEST_F(References, WhatARerunLeftUnsettledGetsARerunOfItsOwn) {
  project.write("refs.bib", "@book{a, title={A}}\n@book{c, title={C}}\n");
  leave(".aux", "\\citation{a}\n\\bibdata{refs}\n");
  const auto first = state.check_references(paths);
  ASSERT_TRUE(first);

  // BibTeX ran for "a", and the last pass of that rerun cited "c" too.
  leave(".bbl", "\\bibitem{a} A.");
  leave(".aux", "\\citation{a}\n\\citation{c}\n\\bibdata{refs}\n");
  state.remember_references(paths, first);
  const auto left = state.check_references(paths);
  ASSERT_TRUE(left);
  // The pending set went from "cite:a" to "cite:c", so spending the first fingerprint doesn't
  // block the second.
  EXPECT_NE(left, first);
  state.remember_references(paths, left);
  EXPECT_EQ(state.check_references(paths), std::nullopt);
}

TEST_F(References, OnlyWhatTheDataOrTheLabelsNowResolveAsksForARerun) {
  leave(".aux", citing_b);
  EXPECT_EQ(state.check_references(paths), std::nullopt) << "no source has b";
  // The copy in the shadow folder is consulted although the refs.bib in the project still lacks b.
  project.write(".orvu/shadow/refs.bib", "@book{b, title={B}}\n");
  EXPECT_TRUE(state.check_references(paths)) << "the unsaved copy has it";

  leave(".aux", "\\newlabel{fig}{{1}{1}}\n");
  // The .aux has the label "fig", so another pass settles this warning, while nothing defines
  // "other" below.
  leave(".log", "LaTeX Warning: Reference `fig' on page 1 undefined on input line 5.\n");
  EXPECT_TRUE(state.check_references(paths));
  leave(".log", "LaTeX Warning: Reference `other' on page 1 undefined on input line 5.\n");
  EXPECT_EQ(state.check_references(paths), std::nullopt);
}

TEST_F(References, ASavedEditOfTheDataIsSeenThoughItsKeysWereRead) {
  leave(".aux", citing_b);
  // This check reads refs.bib to look for b and so fills the cache that the edit must get past.
  EXPECT_EQ(state.check_references(paths), std::nullopt);
  // The new text is longer, so the size gives the edit away even if the file's time doesn't. The
  // 8-bit é must not keep b from being read.
  project.write("refs.bib", "@book{a, title={A}}\n@book{b, title={Caf\xE9}}\n");
  EXPECT_TRUE(state.check_references(paths));
}

TEST_F(References, AChangedNomenclatureCountsOnlyWhereLatexmkMakesIt) {
  leave(".nlo", "\\item c");
  EXPECT_TRUE(state.check_references(paths));
  // The same files with a fresh state, so the answer comes from the backend and not from what was
  // seen.
  EXPECT_EQ(ReferenceState(Backend::Tectonic).check_references(paths), std::nullopt);
  // The copy now equals the .nlo, which means the nomenclature is up to date.
  leave(".nlo.built", "\\item c");
  EXPECT_EQ(state.check_references(paths), std::nullopt);
}

}  // namespace
}  // namespace orvu

/*
 * Runs the toolchain queries and installers against shell scripts that stand in for latexmk,
 * biber, pkexec and the like. The fixture points PATH at a temporary bin folder, so the scripts
 * that a test writes decide what is found, and keep_line collects what an installer prints.
 * RealToolchain alone does without the fixture and looks at the machine's own programs.
 */
#include "tex/toolchain.h"

#include <gmock/gmock.h>

#include "platform/folders.h"
#include "testing/checks.h"
#include "testing/scoped_variable.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;

// Holds what the reader must tell apart: a .sty under docfiles, a file listed twice, once with
// details after its name, and a package whose name carries a platform suffix.
constexpr const char* database =
    "name amsmath\ncategory Package\nshortdesc AMS\ndocfiles size=1\n doc/manual.sty\n"
    "runfiles size=2\n tex/amsmath.sty\n tex/amsopn.sty details=x\n tex/amsopn.sty\n\n"
    "name pgf\ncategory Package\nrunfiles size=1\n tex/tikz.sty\n\n"
    "name pgf.x86_64\ncategory Package\nrunfiles size=1\n tex/hidden.sty\n";

/// A computer whose only programs are the scripts that a test writes.
class StandInComputer : public testing::Test {
 protected:
  // Writing a name again replaces its script, which is how a test changes a program's behaviour
  // half-way.
  void program(const std::string& name, std::string_view script = "") {
    root.write_script("bin/linux/" + name, script);
  }

  std::string install_failure() {
    return failure_of([&] { tools.install_tex(keep_line); });
  }

  TempFolder root;
  // Members are built in this order: root must exist before PATH can name its folder, and locator
  // before tools, which keeps a reference to it.
  ScopedVariable path{"PATH", root / "bin/linux"};
  TexLocator locator;
  TexTools tools{locator};
  std::vector<std::string> lines;
  // Lines pile up over several runs, so a test that checks a second run by itself clears them
  // first.
  InstallOutput keep_line = [this](const std::string& line) { lines.push_back(line); };
};

// Passes only on a machine with a distribution that has lualatex, pdflatex, mylatexformat.ltx and
// a biber that runs.
TEST(RealToolchain, HasEverythingThatTheBuildsUse) {
  TexLocator locator;
  const Toolchain toolchain = TexTools(locator).describe();
  ASSERT_TRUE(toolchain.tex_live);
  EXPECT_TRUE(toolchain.biber && toolchain.fast_builds && toolchain.tex_live->lualatex);
}

TEST_F(StandInComputer, WithoutAnythingOnlyThePageIsOffered) {
  EXPECT_EQ(dump_json(encode_json(tools.describe())),
            R"({"texLive":null,"tectonic":false,"biber":false,"fastBuilds":false,)"
            R"("fastBuildsSupported":false,"hint":{"distribution":"TeX Live","command":null,)"
            R"("url":"https://www.tug.org/texlive/","installer":null,"requires":null}})");
  EXPECT_THAT(install_failure(), testing::StartsWith("Orvu can't install TeX"));
  EXPECT_FALSE(tools.missing_packages({"tikz.sty"}));
  // These are the common packages, listed even without a distribution. The catalogue test further
  // down finds 60 of them beside its databases, as 62 less the two that those cover.
  EXPECT_EQ(tools.package_catalog().packages.size(), 62u);
}

TEST_F(StandInComputer, TheInstallerStreamsItsLinesAndItsFailureIsExplained) {
  program("apt-get");
  // The script echoes its arguments after the first, then prints progress with carriage returns.
  // Of " 50%\r 100% \r" only the trimmed text after the inner return is passed on, the blank line
  // after it is dropped, and exit code 126 is told as a closed password prompt.
  program("pkexec", R"(echo "$2 $3 $4"; printf ' 50%%\r 100%% \r\n \r\n'; exit 126)");
  EXPECT_EQ(install_failure(), "The password prompt was closed, so nothing was installed.");
  EXPECT_THAT(lines, ElementsAre("install -y latexmk", "100%"));

  // The line that speaks of an error is quoted, though another line follows it.
  program("pkexec", "echo ERROR: no space; echo cleaning up; exit 100");
  EXPECT_EQ(install_failure(), "The installation stopped: ERROR: no space");
  program("pkexec", "exit 1");
  EXPECT_THAT(install_failure(), testing::HasSubstr("without saying why"));
  program("pkexec", R"(i=0; while [ $i -lt 20 ]; do i=$((i + 1))
                        [ $i = 5 ] && echo error; echo line $i; done; exit 2)");
  EXPECT_EQ(install_failure(), "The installation stopped: line 20") << "only 12 lines are kept";
}

TEST_F(StandInComputer, BiberIsProbedOncePerFolderUntilAnInstallerRuns) {
  for (const char* name : {"latexmk", "pdflatex", "apt-get"}) program(name);
  // Each run adds a line to biber.log beside the script, so the log counts the probes. The failing
  // exit code makes this a biber that is there but doesn't run.
  program("biber", R"(echo probed >> "$0.log"; exit 1)");
  program("pkexec", "exit 1");
  const Toolchain first = tools.describe();
  // The two flags differ on purpose: the first says that the program was found, the second that it
  // ran.
  EXPECT_TRUE(first.tex_live->biber);
  EXPECT_FALSE(first.biber);
  tools.describe();
  EXPECT_EQ(root.read("bin/linux/biber.log"), "probed\n");
  // pkexec fails here, so this also shows that a failed installation makes the next describe()
  // probe again.
  install_failure();
  tools.describe();
  EXPECT_EQ(root.read("bin/linux/biber.log"), "probed\nprobed\n");
}

TEST_F(StandInComputer, FastBuildsNeedPdflatexAndMylatexformatOutsideMiktex) {
  program("latexmk");
  // Each row after the first changes one thing: no pdflatex, a miktex program in the folder,
  // output of nothing but white space, and a path printed with a failing exit code.
  const struct {
    const char* kpsewhich;
    bool pdflatex, miktex, fast;
  } cases[] = {
      {"echo /tex/mylatexformat.ltx", true, false, true},
      {"echo /tex/mylatexformat.ltx", false, false, false},
      {"echo /tex/mylatexformat.ltx", true, true, false},
      {"printf ' \\n\\t'", true, false, false},
      {"echo /tex/mylatexformat.ltx; exit 1", true, false, false},
  };
  for (const auto& [kpsewhich, pdflatex, miktex, fast] : cases) {
    program("kpsewhich", kpsewhich);
    // Scripts of the row before are still in the folder, so what a row lacks has to be removed.
    // The cast gives both branches the type void.
    pdflatex ? program("pdflatex") : (void)remove_file(root / "bin/linux/pdflatex");
    miktex ? program("miktex") : (void)remove_file(root / "bin/linux/miktex");
    EXPECT_EQ(tools.describe().fast_builds, fast) << kpsewhich << pdflatex << miktex;
  }
}

TEST_F(StandInComputer, TexLiveInstallsThePackagesThatItsDatabaseNames) {
  program("latexmk");
  program("tlmgr", "echo \"$@\"");
  root.write("tlpkg/texlive.tlpdb", database);
  // tikz.sty leads to pgf and amsopn.sty to amsmath. The second tikz.sty adds nothing, and the
  // names with leading dashes or a space must not reach the command line of tlmgr.
  tools.install_missing({"tikz.sty", "--all.sty", "a b.sty", "amsopn.sty", "tikz.sty"}, keep_line);
  EXPECT_THAT(lines, ElementsAre("install amsmath pgf"));
  // hidden.sty is listed only under pgf.x86_64, which doesn't count. Its stem then stands in as
  // the package name, the plan is marked unknown, and neither a command nor an installer is
  // offered.
  EXPECT_EQ(dump_json(encode_json(tools.missing_packages({"tikz.sty", "hidden.sty"}))),
            R"({"packages":["hidden","pgf"],"command":null,"installer":null,"unknown":true})");
}

TEST_F(StandInComputer, MiktexUpdatesItsDatabaseFirst) {
  program("latexmk");
  program("miktex", "echo \"$@\"");
  // Both files have the stem foo, which is installed once.
  tools.install_missing({"foo.sty", "foo.cls"}, keep_line);
  EXPECT_THAT(lines, ElementsAre("packages update-package-database", "packages install foo"));

  lines.clear();
  // Now only the install step would succeed. The database update before it fails, and the lines
  // show that the install step isn't tried after that.
  program("miktex", R"(echo "$@"; [ "$2" = install ])");
  EXPECT_EQ(failure_of([&] { tools.install_missing({"foo.sty"}, keep_line); }),
            "The installation stopped: packages update-package-database");
  EXPECT_THAT(lines, ElementsAre("packages update-package-database"));
}

TEST_F(StandInComputer, DebianNamesItsOwnPackageAndNeverTlmgr) {
  for (const char* name : {"latexmk", "tlmgr", "apt-get"}) program(name);
  // The documentation package comes first and mentions siunitx too, yet the plan must name
  // texlive-science.
  program("apt-cache", R"(printf '%s\n' 'Package: texlive-science-doc' ' siunitx -- Units' '' \
                          'Package: texlive-science' ' .' ' siunitx -- Units')");
  EXPECT_EQ(tools.missing_packages({"siunitx.sty"})->command,
            "sudo apt-get install texlive-science");
  // apt-cache knows no mine, so no command is given, not even one for tlmgr, although that program
  // is in the folder.
  EXPECT_EQ(dump_json(encode_json(tools.missing_packages({"mine.sty"}))),
            R"({"packages":["mine"],"command":null,"installer":null,"unknown":false})");
}

TEST_F(StandInComputer, ADatabaseWithCarriageReturnsIsReadAlike) {
  program("latexmk");
  program("tlmgr");
  // Lines end in \r\n, but the blank line between the packages is a bare \n. A carriage return
  // left in place would become part of the package name and of the file's ending.
  root.write("tlpkg/texlive.tlpdb",
             "name crlf\r\ncategory Package\r\nrunfiles size=1\r\n tex/crlf.sty\r\n\n"
             "name other\r\ncategory Package\r\n");
  EXPECT_EQ(dump_json(encode_json(tools.package_catalog().packages[0])),
            R"({"name":"crlf","description":"","files":["crlf"],"installed":true})");
  EXPECT_EQ(tools.missing_packages({"crlf.sty"})->command, "tlmgr install crlf");
}

TEST_F(StandInComputer, TheCatalogueMergesInstalledAvailableAndCommonPackages) {
  program("latexmk");
  root.write("tlpkg/texlive.tlpdb", database);
  // This second list holds what is available: amsmath is in both and stays installed, Zed is only
  // here and so isn't, and core is left out for want of the Package category.
  root.write("tlpkg/texlive.tlpdb.main.1",
             "name amsmath\ncategory Package\n\nname Zed\ncategory Package\n\nname core\n");
  const Json catalog = encode_json(tools.package_catalog());
  EXPECT_EQ(catalog["source"], "texLive");
  EXPECT_EQ(dump_json(catalog["packages"][0]),
            R"({"name":"Zed","description":"","files":[],"installed":false})");
  EXPECT_EQ(
      dump_json(catalog["packages"][1]),
      R"({"name":"amsmath","description":"AMS","files":["amsmath","amsopn"],"installed":true})");
  // The databases give Zed, amsmath and pgf at 0 to 2, and the common packages follow. The common
  // tikz is covered by the file tikz.sty in pgf, not by a package of that name.
  EXPECT_EQ(catalog["packages"][3]["name"], "amssymb");
  EXPECT_EQ(catalog["packages"].size(), 3u + 60u) << "amsmath and tikz are covered";
}

}  // namespace
}  // namespace orvu

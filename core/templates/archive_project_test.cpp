/*
 * Runs create_project_from_archive on real archives made by shell tools and Python, then looks at
 * the files that landed or at the sentence of the failure. A test has pack turn its input in files
 * into one archive named out, and unpacks that below parent. A refused archive goes through
 * refusal, which also checks that parent holds no files afterwards. Two tests go on to typeset the
 * unpacked project.
 */
#include "templates/archive_project.h"

#include <gmock/gmock.h>

#include "platform/folders.h"
#include "platform/process.h"
#include "testing/checks.h"
#include "testing/paper.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class ArchiveProjects : public testing::Test {
 protected:
  /// Runs `command` among the files, which writes the archive "out".
  Path pack(const std::string& command) {
    // The old archive goes first, so a command that fails can't leave the last one to be tested.
    // The name out has no extension, so the kind must come from the content. The UTF-8 locale is
    // for the name Résumé.tex.
    const RunResult result = run_process({.program = "sh",
                                          .args = {"-c", "rm -f out; " + command},
                                          .folder = files.path(),
                                          .environment = {{"LC_ALL", "C.UTF-8"}}});
    EXPECT_TRUE(result.succeeded()) << result.errors;
    return files / "out";
  }

  std::string refusal(const Path& archive) {
    const std::string failure =
        failure_of([&] { create_project_from_archive(archive, parent.path(), "New"); });
    EXPECT_THAT(parent.files(), IsEmpty()) << failure;
    return failure;
  }

  TempFolder files{
      {"paper/main.tex", "\\documentclass{article}\\begin{document}Hello\\end{document}"},
      {"paper/fig/a.txt", "A"},
      {"paper/Résumé.tex", "CV"}};
  TempFolder parent;
};

TEST_F(ArchiveProjects, LiftASingleTopFolderAndDropTheLitter) {
  files.write("__MACOSX/paper/._main.tex");
  files.write("paper/.DS_Store");
  // __MACOSX is skipped before anything is written, so paper is the only top entry and its
  // contents are lifted; with two entries nothing would be.
  const Path project = create_project_from_archive(
      pack("zip -qr out.zip paper __MACOSX && mv out.zip out"), parent.path(), " New ");
  EXPECT_EQ(project, parent / "New");
  EXPECT_THAT(parent.files("New"), ElementsAre("Résumé.tex", "fig/a.txt", "main.tex"));

  create_project_from_archive(pack("cd paper && tar -czf ../out ./main.tex ./fig"), parent.path(),
                              "Tar");
  EXPECT_THAT(parent.files("Tar"), ElementsAre("fig/a.txt", "main.tex"));

  create_project_from_archive(pack("zip -qj out.zip paper/main.tex && mv out.zip out"),
                              parent.path(), "Single");
  EXPECT_THAT(parent.files("Single"), ElementsAre("main.tex"));
}

TEST_F(ArchiveProjects, BuildASourceFromEachKindOfDownload) {
  const std::pair<const char*, std::string> downloads[] = {
      {"zip", "zip -qr out.zip paper && mv out.zip out"},
      {"tar.gz", "tar --format=gnu -czf out paper"},
      {"gzip", "gzip < paper/main.tex > out"},
  };
  for (const auto& [kind, command] : downloads) {
    Paper paper(kind);
    // An existing folder is refused, so paper's own folder has to go first.
    remove_dir_all_retrying(paper.folder());
    create_project_from_archive(pack(command), paper.home().path(), kind);
    EXPECT_EQ(paper.typeset(), "Hello 1") << kind;
  }
  // printf turns %% into one %, so the gzip data starts with %PDF, which unpack_single_file looks
  // for before it writes main.tex.
  EXPECT_EQ(refusal(pack("printf '%%PDF-1.5' | gzip > out")),
            "out holds a compiled PDF. Download the LaTeX source instead.");
}

TEST_F(ArchiveProjects, GiveEachRefusalItsOwnSentenceAndLeaveNothing) {
  EXPECT_EQ(refusal(files / "paper/main.tex"),
            "main.tex isn't a .zip, .tar, .tar.gz, or .tgz archive. Pick the source download from "
            "Overleaf or arXiv.");
  EXPECT_EQ(refusal(pack("tar -cf out -P --transform='s,^,../,' paper/main.tex")),
            "out contains the unsafe path ../paper/main.tex, so Orvu didn't extract it. Extract "
            "it yourself and check its contents.");
  // refuse_shared_paths passes over links, so paper is already unpacked when the link entry
  // throws, and the clean-up has files to remove.
  EXPECT_EQ(refusal(pack("ln -s /etc/passwd soft && tar -cf out paper soft")),
            "out contains the link soft, and Orvu doesn't extract links. Extract it yourself and "
            "open the folder.");
  EXPECT_EQ(refusal(pack("zip -q -P secret out.zip paper/main.tex && mv out.zip out")),
            "out is password protected. Extract it yourself and open the folder.");
  // wrote_nothing counts files, so an archive of folders alone is empty.
  EXPECT_EQ(refusal(pack("mkdir -p e/f && tar -cf out e")), "out is empty. Pick another archive.");
  // The zeros pack small and unpack to 600 MB. As the file zeros they use up the budget for files,
  // and as .DS_Store the separate one for skipped data, since a tar stream must decompress both.
  EXPECT_EQ(refusal(pack("head -c 600000000 /dev/zero > zeros && tar -czf out zeros && rm zeros")),
            "out unpacks to more than 500 MB. Extract it yourself and open the folder.");
  EXPECT_EQ(refusal(pack("head -c 600000000 /dev/zero > .DS_Store && tar -czf out .DS_Store && rm "
                         ".DS_Store")),
            "out unpacks to more than 500 MB. Extract it yourself and open the folder.");
  // Folders d0 to d20000 make 20001, one more than max_created_folders. refuse_shared_paths limits
  // only files, so count_folders throws at the last one.
  EXPECT_EQ(refusal(pack("python3 -c \"import tarfile\nwith tarfile.open('out', 'w') as t:\n"
                         " for i in range(20001):\n  d = tarfile.TarInfo(f'd{i}')\n"
                         "  d.type = tarfile.DIRTYPE\n  t.addfile(d)\"")),
            "out holds more than 20000 files. Extract it yourself and open the folder.");

  // A name the file system can't hold is named by its place in the project, not Orvu's own folder.
  const std::string long_name(300, 'n');
  EXPECT_EQ(refusal(pack(fmt::format("python3 -c \"import tarfile, io\nwith tarfile.open('out', "
                                     "'w') as t: t.addfile(tarfile.TarInfo('{}'), io.BytesIO())\"",
                                     long_name))),
            fmt::format("Orvu couldn't access {}: File name too long (os error 36)",
                        parent / "New" / long_name));

  parent.write("Taken/keep", "kept");
  // refusal won't do here, because parent holds a file. The name is refused before the inner try,
  // whose clean-up would otherwise delete the existing Taken.
  EXPECT_EQ(failure_of([&] {
              create_project_from_archive(pack("tar -cf out paper"), parent.path(), "Taken");
            }),
            fmt::format("{} already exists. Pick another name.", parent / "Taken"));
  EXPECT_EQ(parent.read("Taken/keep"), "kept");
}

TEST_F(ArchiveProjects, RefuseTwoEntriesThatWouldLandOnOnePathAndNameThem) {
  // Each archive holds these entries in this order; a name ending in "/" is a folder.
  const std::pair<const char*, const char*> archives[] = {
      {"paper/main.tex paper/main.tex", "paper/main.tex and paper/main.tex"},
      {"a a/b.tex", "a and a/b.tex"},
      {"a/b.tex a", "a/b.tex and a"},
      {"a/ a", "a/ and a"},
      {"paper/main.tex paper/./main.tex", "paper/main.tex and paper/./main.tex"},
      {"latexmkrc.txt latexmkrc", "latexmkrc.txt and latexmkrc"},
  };
  for (const char* kind : {"zip", "tar"}) {
    for (const auto& [entries, names] : archives) {
      SCOPED_TRACE(fmt::format("{}: {}", kind, entries));
      // The script sits between double quotes in the shell, so it uses single quotes only. The
      // shell splits the entries at their blanks into sys.argv[2:].
      const std::string script = fmt::format(
          "import sys, io, tarfile, zipfile, warnings\n"
          "warnings.simplefilter('ignore')\n"
          "names = sys.argv[2:]\n"
          "if sys.argv[1] == 'zip':\n"
          " with zipfile.ZipFile('out', 'w') as z:\n"
          "  for n in names:\n"
          "   i = zipfile.ZipInfo(n)\n"
          "   i.filename = n\n"
          "   z.writestr(i, '' if n.endswith('/') else n)\n"
          "else:\n"
          " with tarfile.open('out', 'w') as t:\n"
          "  for n in names:\n"
          "   i = tarfile.TarInfo(n)\n"
          "   if n.endswith('/'): i.type = tarfile.DIRTYPE; t.addfile(i)\n"
          "   else: i.size = len(n); t.addfile(i, io.BytesIO(n.encode()))\n");
      EXPECT_EQ(refusal(pack(fmt::format("python3 -c \"{}\" {} {}", script, kind, entries))),
                fmt::format("out holds {}, which would land on one path in the project, so Orvu "
                            "didn't extract it. Extract it yourself and keep the one you need.",
                            names));
    }
  }
  // A folder named twice is one folder.
  files.write("single/keep.tex", "K");
  create_project_from_archive(
      pack("zip -q out.zip single/ single/ single/keep.tex && mv out.zip out"), parent.path(),
      "Twice");
  EXPECT_THAT(parent.files("Twice"), ElementsAre("keep.tex"));
}

// Packs a project whose git config and latexmk files would create marker if run. Neither .git nor
// .orvu may be unpacked, and the latexmk file in sub must be renamed too.
TEST_F(ArchiveProjects, NeitherRunGitsConfigNorLatexmksPerl) {
  const Path marker = files / "marker";
  const auto git = [&](std::vector<std::string> args) {
    run_process({"git", std::move(args), files / "paper"});
  };
  git({"init", "-q"});
  git({"add", "."});
  git({"-c", "user.name=A", "-c", "user.email=a@b", "commit", "-qm", "first"});
  // Set last, since git could already run the command during add or commit and leave the marker.
  git({"config", "core.fsmonitor", fmt::format("touch {}", marker.string())});
  files.write("paper/.orvu/build/main.pdf", "%PDF");
  files.write("paper/latexmkrc", fmt::format("system('touch {}');\n", marker.string()));
  files.write("paper/sub/.latexmkrc", fmt::format("system('touch {}');\n", marker.string()));
  Paper paper("p");
  remove_dir_all_retrying(paper.folder());
  create_project_from_archive(pack("tar -czf out paper"), paper.home().path(), "p");
  EXPECT_THAT(paper.home().files("p"), ElementsAre("Résumé.tex", "fig/a.txt", "latexmkrc.txt",
                                                   "main.tex", "sub/.latexmkrc.txt"));
  // Typesetting would run the Perl and git status the configured command, so the marker is looked
  // for after both.
  EXPECT_EQ(paper.typeset(), "Hello 1");
  run_process({"git", {"status"}, paper.folder()});
  EXPECT_FALSE(entry_exists(marker));
}

}  // namespace
}  // namespace orvu

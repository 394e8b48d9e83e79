/*
 * Checks where the preamble ends, which file changes alter its fingerprint, and which folders
 * \include needs, with files in a temporary project where the disk matters.
 */
#include "compile/preamble.h"

#include <gmock/gmock.h>

#include "compile/build_folders.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;

TEST(Preamble, EndsAtTheFirstBeginOutsideAComment) {
  // The first line is a comment, but \% is a printed percent sign, so the second \begin counts.
  EXPECT_EQ(split_preamble("% \\begin{document}\r\n5\\% \\begin{document}x"),
            "% \\begin{document}\r\n5\\% ");
  EXPECT_EQ(split_preamble("\\begin{document}"), "");
  // Here the two backslashes are a line break, so the percent sign after them does start a
  // comment.
  EXPECT_EQ(split_preamble("\\\\% \\begin{document}"), std::nullopt);
}

TEST(Preamble, TheFingerprintFollowsWhatThePreambleReads) {
  // defs.tex inputs itself, which must not loop, and deep/more, which is missing until the loop
  // below writes it.
  const TempFolder project{{"defs.tex", "\\input{defs}\\input{deep/more}"}, {"chapter.tex", ""}};
  const auto key = [&] {
    return preamble_fingerprint("tex", "\\input{defs} \\documentclass[a4]{kit/journal}",
                                {project.path()});
  };
  for (const char* file : {"deep/more.tex", "kit/journal.cls", "beside.sty"}) {
    const std::string before = key();
    project.write(file, "changed");
    EXPECT_NE(key(), before) << file;
  }
  const std::string before = key();
  project.write("chapter.tex", "changed");
  EXPECT_EQ(key(), before);
}

TEST(Preamble, IncludedFilesGetTheirFolders) {
  // "ch" comes up twice but is listed once, and "top" needs no folder.
  EXPECT_THAT(include_targets("\\include{ch/a}\\include{ ch/b }\\include{top} % \\include{old/x}\n"
                              "\\includeonly{only/x}\\include{../up/x}\\%\\include{a/b/c}"),
              ElementsAre("ch", "a/b"));
}

}  // namespace
}  // namespace orvu

/*
 * Runs the template code end to end: a template is made in `store` from files in `source`, and its
 * `info.id` is then used to make a project, which is read back or typeset. Real TeX, real Pandoc
 * and files under /usr/share/texlive take part, so these must be present. Refusals are compared
 * with their full message or its telling part, and followed by a check that nothing was left
 * behind. The functions that read class text need no folders and are tested with plain strings.
 */
#include <gmock/gmock.h>

#include "pandoc/testing/real_pandoc.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "templates/class_kit.h"
#include "templates/pandoc_template.h"
#include "templates/project_from_template.h"
#include "templates/save_project.h"
#include "testing/checks.h"
#include "testing/paper.h"
#include "testing/temp_folder.h"

namespace orvu {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// GoogleTest builds a new fixture for each test, so both folders start empty and an exact list of
// a folder's files is a valid check.
class MakingTemplates : public testing::Test {
 protected:
  /// Makes `paper`'s folder from the template afresh, and builds it with real TeX.
  std::string build_from(const TemplateInfo& info, Paper& paper,
                         const std::vector<TemplateFile>& files = {}) {
    // The folder goes first, so that nothing it already held can pass for a file of the template.
    remove_dir_all_retrying(paper.folder());
    // No Pandoc is given, so this helper only suits class and project templates; one of kind
    // Pandoc would fail with `pandoc_missing`.
    create_project_from_template(store.path(), info.id, paper.home().path(), "paper", {}, files,
                                 std::nullopt);
    return paper.typeset();
  }

  // A failed operation must leave this list empty, and a successful one must leave no ".draft-"
  // folder in it.
  std::vector<std::string> store_entries() const { return store.files(); }

  TempFolder store;
  TempFolder source;
};

TEST_F(MakingTemplates, SavesAProjectWithoutWhatABuildOrAToolLeft) {
  const Path project = source.folder("Thesis");
  // The first line is a commented-out class: the expected class "article" below shows that
  // comments don't count.
  source.write("Thesis/main.tex",
               "% \\documentclass{wrong}\n\\documentclass[11pt]{article}\n\\usepackage{graphicx}"
               "\n\\begin{document}\n\\input{chapters/one}\\includegraphics{figures/plot.pdf}\n"
               "\\end{document}\n");
  source.write("Thesis/chapters/one.tex", "Chapter one.");
  // These go for different reasons: "main.pdf" because "main.tex" lies beside it, "Notes.LOG"
  // because endings are compared in lower case, ".git/config" because the walk skips the folder,
  // and "chapters/.git" because a file of that name is dropped at any depth.
  for (const char* made :
       {"main.pdf", "main.aux", "main.synctex.gz", "Notes.LOG", ".DS_Store", ".git/config",
        ".orvu/build/main.pdf", "__MACOSX/x", "_minted-main/x", "chapters/.git"}) {
    source.write(Path("Thesis") / made, "made");
  }
  // `cp` doesn't make folders, so this one must exist before the figure is copied. It is a real
  // PDF because the project is typeset later.
  source.folder("Thesis/figures");
  run_process({"cp",
               {"/usr/share/texlive/texmf-dist/tex/latex/mwe/example-image.pdf",
                (project / "figures/plot.pdf").string()}});
  source.write("Thesis/.latexmkrc", "# kept\n");
  // A PDF at the top counts as build output only if a .tex file there has the same stem, so this
  // one stays.
  source.write("Thesis/paper.pdf", "kept, no paper.tex");

  // The blank name falls back to the folder's name, and the description loses its outer spaces.
  const TemplateInfo info = save_project_template(store.path(), project, "  ", " About ");
  EXPECT_EQ(info.name, "Thesis");
  EXPECT_EQ(info.description, "About");
  EXPECT_EQ(info.class_name, "article");
  // "figures/plot.pdf" stays because the PDF rule covers only the top level, and ".latexmkrc"
  // because a leading dot alone excludes nothing.
  EXPECT_THAT(info.files, ElementsAre(".latexmkrc", "chapters/one.tex", "figures/plot.pdf",
                                      "main.tex", "paper.pdf"));
  // The draft folder was renamed to the final id, so no trace of the staging step may remain.
  EXPECT_THAT(store_entries(), Not(testing::Contains(HasSubstr(".draft-"))));

  Paper paper;
  remove_dir_all_retrying(paper.folder());
  create_project_from_template(store.path(), info.id, paper.home().path(), "paper", {}, {},
                               std::nullopt);
  // The project gets the same five files and not the template's own record, which lies beside the
  // files folder and not in it.
  EXPECT_THAT(
      paper.home().files("paper"),
      ElementsAre(".latexmkrc", "chapters/one.tex", "figures/plot.pdf", "main.tex", "paper.pdf"));
  EXPECT_THAT(paper.typeset(), HasSubstr("Chapter one."));

  // The second save has the same name and sources, yet must become a template of its own and not
  // replace the first.
  EXPECT_NE(save_project_template(store.path(), project, "Thesis", "").id, info.id);
}

TEST_F(MakingTemplates, RefusesProjectsWithNothingToSave) {
  source.folder("Empty");
  source.write("Built/main.aux");
  source.write("Built/.git/HEAD");
  // The two folders fail at different checks. "Empty" has nothing to walk, while "Built" still
  // yields "main.aux" from the walk and is empty only after build output is removed.
  for (const char* name : {"Empty", "Built"}) {
    EXPECT_EQ(failure_of([&] { save_project_template(store.path(), source / name, "", ""); }),
              fmt::format("{} has no files to save as a template.", name));
  }
  // A missing folder already fails when its path is made canonical, and the message names the path
  // as the caller gave it.
  EXPECT_THAT(failure_of([&] { save_project_template(store.path(), source / "none", "", ""); }),
              HasSubstr(fmt::format("Orvu couldn't access {}: ", source / "none")));
  EXPECT_THAT(store_entries(), IsEmpty());
}

TEST_F(MakingTemplates, ImportsAJournalKitWithItsStyleAndOptions) {
  const Path kit = source.folder("Kit");
  for (const char* file :
       {"tex/latex/elsarticle/elsarticle.cls", "bibtex/bst/elsarticle/elsarticle-num.bst",
        "bibtex/bst/elsarticle/elsarticle-harv.bst",
        "bibtex/bst/elsarticle/elsarticle-num-names.bst"}) {
    const Path from = Path("/usr/share/texlive/texmf-dist") / file;
    // Mode 0444 makes the kit's files read-only, so the import has to cope with sources that lack
    // write permission.
    run_process({"install", {"-m", "0444", from.string(), (kit / from.filename()).string()}});
  }
  // The kit has three .bst files, and the style named in this sample decides which one becomes
  // `bibliography_style`. The sample itself isn't copied.
  source.write("Kit/sample.tex",
               "\\documentclass[preprint]{elsarticle}\n\\bibliographystyle{elsarticle-num}\n");
  // Neither this class in a dot folder nor the unnamed logo may appear in the file list or affect
  // the chosen class.
  source.write("Kit/.hidden/other.cls", "");
  source.write("Kit/logo.pdf", "not named by the class");

  const TemplateInfo info = import_class_template(store.path(), {kit});
  EXPECT_EQ(info.kind, TemplateKind::Class);
  EXPECT_EQ(info.class_name, "elsarticle");
  // Its \ProvidesClass holds only macros, which give no description.
  EXPECT_EQ(info.description, "");
  EXPECT_EQ(info.bibliography_style, "elsarticle-num");
  // The real class declares more options than these, so the check asks only that the three are
  // among them.
  EXPECT_THAT(info.class_options, testing::IsSupersetOf({"review", "preprint", "doubleblind"}));
  EXPECT_THAT(info.files, ElementsAre("elsarticle-harv.bst", "elsarticle-num-names.bst",
                                      "elsarticle-num.bst", "elsarticle.cls"));
  EXPECT_THAT(info.id, testing::StartsWith("elsarticle-"));

  Paper paper;
  // A class template brings no main file, so the document and its bibliography come in through
  // `files`.
  const std::vector<TemplateFile> main{
      {"main.tex",
       "\\documentclass[review]{elsarticle}\n\\begin{document}\nSee~\\cite{vedir1984}.\n"
       "\\bibliographystyle{elsarticle-num}\n\\bibliography{refs}\n\\end{document}\n"},
      {"refs.bib",
       "@book{vedir1984, author = {Vedir, Ziduzi Z.}, title = {The {\\TeX}book}, publisher = "
       "{Addison-Wesley}, year = {1984}}\n"}};
  const std::string text = build_from(info, paper, main);
  EXPECT_THAT(text, HasSubstr("See [1]"));
}

TEST_F(MakingTemplates, FindsNoClassInAKitWithout) {
  source.write("Kit/readme.txt");
  source.write("a.sty");
  // The three messages follow the selection: nothing picked, one folder, which is named, and
  // several entries, which are called "The selection".
  EXPECT_EQ(failure_of([&] { import_class_template(store.path(), {}); }),
            "Pick the class files or the folder from the journal's author kit.");
  EXPECT_EQ(failure_of([&] { import_class_template(store.path(), {source / "Kit"}); }),
            "Kit has no .cls file. Pick the folder from the journal's author kit.");
  EXPECT_EQ(
      failure_of([&] {
        import_class_template(store.path(), {source / "Kit", source / "a.sty"});
      }),
      "The selection has no .cls file. Pick the .cls file or the folder from the journal's author "
      "kit.");
  // The refusals come before any draft is made, so the store has no entries at all.
  EXPECT_THAT(store_entries(), IsEmpty());
}

TEST(ClassFiles, DescribeThemselvesAndTheirOptions) {
  // Each row pairs class text with the expected description. A leading date, bare year or version
  // with "v" or "V" is dropped, but "1.0" has no such letter and stays. If no words are left, the
  // result is `nullopt` and not an empty string.
  const std::pair<std::string_view, std::optional<std::string>> descriptions[] = {
      {"\\ProvidesClass{jx}[2024/05/01 V1.3 Journal of Examples class]",
       "Journal of Examples class"},
      {"\\ProvidesClass{jx}[2024/05/01 v1.3 Journal of Examples class]",
       "Journal of Examples class"},
      {"\\ProvidesClass{jx}[2024/05/01 V1.3]", std::nullopt},
      {"\\ProvidesClass{jx}", std::nullopt},
      {"\\ProvidesClass{jx}[2024/05/01 V1.3 - Example]", "Example"},
      {"\\ProvidesClass{jx}[2024 Example class]", "Example class"},
      {"\\ProvidesClass{jx}[V2 Example]", "Example"},
      {"\\ProvidesClass{jx}[1.0, Example]", "1.0, Example"},
      // Macros that only TeX expands are no words.
      {"\\ProvidesClass{\\@shortjid}[\\RCSdate, \\RCSversion: \\@journal]", std::nullopt},
      {"\\ProvidesClass{jx}[2024/05/01 v2 \\jname{} class, \\@version]", "class"},
      {"\\ProvidesClass{jx}[\\filedate\\space Journal of Examples (\\fileversion)]",
       "Journal of Examples"},
      // TeX's ^^J is a line break, as in llncs.
      {"\\ProvidesClass{llncs}[2022/09/05 v2.22 ^^J LaTeX class for Lecture Notes^^Jin CS]",
       "LaTeX class for Lecture Notes in CS"},
      {"\\ProvidesClass{jx}[2024/05/01 v1 ^^0aExample^^M]", "Example"},
  };
  for (const auto& [text, description] : descriptions) {
    // The class text is printed on failure, because the loop gives no other hint of which row
    // failed.
    EXPECT_EQ(read_class_description(text), description) << text;
  }
  // Only two names survive: the repeated "twocolumn" counts once, and "review" is found behind the
  // bracketed parts of `\DeclareOptionX`. The starred form, names with "\" or "#", the commented
  // line and the longer command `\DeclareOptionBeamer` give nothing.
  EXPECT_THAT(read_class_options("\\DeclareOption{twocolumn}{}\\DeclareOption{twocolumn}{}\n"
                                 "\\DeclareOption*{\\x}\\DeclareOption{a\\b}{}\\DeclareOption{#}{}"
                                 "% \\DeclareOption{hidden}{}\n\\DeclareOptionX[jx]<jex>{review}{}"
                                 "\\DeclareOptionBeamer{no}"),
              ElementsAre("twocolumn", "review"));
}

TEST_F(MakingTemplates, RendersAPandocTemplateWithTheMetadata) {
  source.write("Short.LATEX",
               "\\documentclass{$documentclass$}\n\\title{$title$}\n\\author{$for(author)$$author$"
               "$sep$ \\and $endfor$}\n\\begin{document}\n\\maketitle\n$body$\n\\end{document}\n");
  // The extension is matched without regard to case, while the name keeps the file's own spelling.
  const TemplateInfo info = import_pandoc_template(store.path(), source / "Short.LATEX");
  EXPECT_EQ(info.name, "Short");
  // The class is the placeholder "$documentclass$", which is no class name until Pandoc fills it
  // in.
  EXPECT_EQ(info.class_name, std::nullopt);
  EXPECT_THAT(info.files, ElementsAre("template.latex"));
  // Added after the import, so `info.files` doesn't list it. It still reaches the project, because
  // creation walks the folder on disk.
  store.write(fmt::format("{}/files/logo.png", info.id), "png");

  // The title is trimmed, and the blank author and empty date must produce no `-M` argument.
  const TemplateMeta meta{" On Sheaves ", {"Ada", " ", "Bo"}, ""};
  EXPECT_EQ(pandoc_template_args("t", meta),
            (std::vector<std::string>{"--from", "markdown", "--to", "latex", "--standalone",
                                      "--template", "t", "-M", "title=On Sheaves", "-M",
                                      "author=Ada", "-M", "author=Bo"}));
  const Path project = create_project_from_template(store.path(), info.id, source.path(), "New",
                                                    meta, {}, real_pandoc().program);
  // "template.latex" is missing here on purpose: its place is taken by the rendered "main.tex".
  EXPECT_THAT(source.files("New"), ElementsAre("logo.png", "main.tex"));
  EXPECT_THAT(source.read("New/main.tex"), HasSubstr("\\title{On Sheaves}"));
  EXPECT_THAT(source.read("New/main.tex"), HasSubstr("\\author{Ada \\and Bo}"));

  EXPECT_EQ(failure_of([&] {
              create_project_from_template(store.path(), info.id, source.path(), "Other", meta, {},
                                           std::nullopt);
            }),
            "Pandoc templates need Pandoc, which isn't installed yet. Download Pandoc and try "
            "again.");
  // Four lines with text and a blank one go to stderr. The message skips the blank line and stops
  // after three, which gives "one two three".
  const Path failing = source.write_script("fail",
                                           "echo one >&2; echo >&2; echo two >&2; echo "
                                           "three >&2; echo four >&2; exit 1");
  // The script kills its own shell and prints nothing, so the message has to fall back to the
  // signal number.
  const Path killed = source.write_script("killed", "kill -9 $$");
  EXPECT_EQ(failure_of([&] {
              create_project_from_template(store.path(), info.id, source.path(), "Other", meta, {},
                                           failing);
            }),
            "Pandoc couldn't render the template Short (one two three). Fix the template file and "
            "import it again.");
  EXPECT_THAT(failure_of([&] {
                create_project_from_template(store.path(), info.id, source.path(), "Other", meta,
                                             {}, killed);
              }),
              HasSubstr("(it exited with signal: 9)"));
  // Pandoc is missing here too, but the path is checked first, so the path error is the one
  // reported.
  EXPECT_EQ(failure_of([&] {
              create_project_from_template(store.path(), info.id, source.path(), "Other", meta,
                                           {{"../x.tex", ""}}, std::nullopt);
            }),
            "../x.tex: the path points outside the project");
  // Some of these calls failed before the folder was made and others during rendering, after it
  // was made. Neither may leave it behind.
  EXPECT_FALSE(entry_exists(source / "Other"));
}

TEST_F(MakingTemplates, RefusesFilesThatArentPandocTemplates) {
  source.write("notes.txt", "$body$");
  // A name that is only a leading dot and "tex" has no extension, so it is refused like
  // "notes.txt".
  source.write(".tex", "$body$");
  // The placeholder must match in case and have its closing "$", and this text offers neither in
  // one piece.
  source.write("nobody.tex", "$BODY$ $body");
  // One byte over the limit of 5 * 1024 * 1024 is enough to be refused.
  source.write("big.latex", std::string(5 * 1024 * 1024 + 1, ' '));
  EXPECT_EQ(failure_of([&] { import_pandoc_template(store.path(), source / "notes.txt"); }),
            "notes.txt isn't a Pandoc LaTeX template. Pick a .latex or .tex file.");
  EXPECT_EQ(failure_of([&] { import_pandoc_template(store.path(), source / ".tex"); }),
            ".tex isn't a Pandoc LaTeX template. Pick a .latex or .tex file.");
  EXPECT_EQ(failure_of([&] { import_pandoc_template(store.path(), source / "nobody.tex"); }),
            "nobody.tex has no $body$ placeholder, so Pandoc can't use it. Pick a template made "
            "for Pandoc's LaTeX output.");
  EXPECT_EQ(failure_of([&] { import_pandoc_template(store.path(), source / "big.latex"); }),
            "big.latex is larger than 5 MB. Pick a smaller file.");
  EXPECT_THAT(store_entries(), IsEmpty());
}

}  // namespace
}  // namespace orvu

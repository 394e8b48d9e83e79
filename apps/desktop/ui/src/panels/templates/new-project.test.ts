import type { TemplateInfo } from "@/bridge/templates";
import { emptyMeta } from "@/latex/presets/meta";
import { describe, expect, it } from "vitest";
import {
  archiveProjectName,
  classProjectFiles,
  filesSummary,
  normaliseMeta,
  withTitle,
} from "./new-project";

const kit: TemplateInfo = {
  id: "elsarticle-abc",
  name: "elsarticle",
  description: "",
  kind: "class",
  className: "elsarticle",
  classOptions: ["review", "preprint"],
  bibliographyStyle: "elsarticle-num",
  files: ["elsarticle.cls", "elsarticle-num.bst"],
  createdAt: "2024-05-01T09:30:00Z",
};

describe("a project from a journal's class", () => {
  it("writes the chosen options, the authors and a cited sample", () => {
    const meta = normaliseMeta(
      {
        ...emptyMeta(),
        title: " On Sheaves ",
        abstract: "Short.",
        authors: [
          { name: "Ada", affiliation: "Uni", email: "a_b@x.org" },
          { name: " ", affiliation: "dropped", email: "" },
          { name: "Bo", affiliation: "", email: "" },
        ],
      },
      "",
    );
    const [main, bib] = classProjectFiles(kit, ["review"], meta, true);
    expect(main.contents).toBe(
      [
        "\\documentclass[review]{elsarticle}",
        "\\usepackage{amsmath}",
        "\\usepackage{graphicx}",
        "",
        "\\title{On Sheaves}",
        "\\author{Ada \\\\ Uni \\\\ \\texttt{a\\_b@x.org} \\and Bo}",
        "",
        "\\begin{document}",
        "\\maketitle",
        "\\begin{abstract}",
        "Short.",
        "\\end{abstract}",
        "",
        "\\section{Introduction}",
        "",
        "Start writing here.",
        "",
        "Cite a source from refs.bib like this~\\cite{vedir1984}.",
        "",
        "\\bibliographystyle{elsarticle-num}",
        "\\bibliography{refs}",
        "\\end{document}",
        "",
      ].join("\n"),
    );
    expect(bib.path).toBe("refs.bib");
    expect(bib.contents).toContain("@book{vedir1984");
  });

  it("leaves out the brackets, the title block and the bibliography when there are none", () => {
    const files = classProjectFiles({ ...kit, bibliographyStyle: null }, [], emptyMeta(), true);
    expect(files.map((file) => file.path)).toEqual(["main.tex"]);
    expect(files[0].contents).toBe(
      "\\documentclass{elsarticle}\n\\usepackage{amsmath}\n\\usepackage{graphicx}\n\n" +
        "\\begin{document}\n\n\\section{Introduction}\n\nStart writing here.\n\\end{document}\n",
    );
  });
});

describe("the title of a new project", () => {
  it("is the escaped project name when left blank, except for Pandoc", () => {
    const blank = normaliseMeta(emptyMeta(), " a, ,b ");
    expect(blank.keywords).toEqual(["a", "b"]);
    expect(withTitle(blank, " my_paper & 100% ", true).title).toBe("my\\_paper \\& 100\\%");
    expect(withTitle(blank, "my_paper", false).title).toBe("my_paper");
    expect(withTitle({ ...blank, title: "$x_1$" }, "my_paper", true).title).toBe("$x_1$");
  });
});

describe("a project from an archive", () => {
  it.each([
    ["Untitled", "/d/paper.TAR.GZ", "paper"],
    [" ", "/d/2401.00001.tgz", "2401.00001"],
    ["", "/d/src.Zip", "src"],
    ["", "/d/main.tex.gz", "main.tex"],
    [" Mine ", "/d/src.zip", "Mine"],
  ])("with the name %j from %s is called %s", (typed, archive, name) => {
    expect(archiveProjectName(typed, archive)).toBe(name);
  });

  it("summarises the first four files", () => {
    expect(filesSummary(["a"])).toBe("1 file: a");
    expect(filesSummary(["a", "b", "c", "d", "e"])).toBe("5 files: a, b, c, d, ...");
  });
});

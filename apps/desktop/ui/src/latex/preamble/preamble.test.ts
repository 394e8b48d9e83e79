import { compileTex } from "@test/tex";
import { describe, expect, it } from "vitest";
import type { PreambleNeeds } from "../edit-result";
import { writeMarkedBlock, writePresetLine } from "../generated-regions";
import { applyChanges } from "../scan/changes";
import { preambleAdditions } from "./additions";
import { addClassOption, changeClassOption, removeClassOption, setClass } from "./document-class";
import {
  addMacro,
  changeMacro,
  type MacroDraft,
  macroPreview,
  macroUsage,
  removeMacro,
} from "./macros";
import type { Preamble } from "./model";
import { setOther } from "./other-lines";
import { addPackage, movePackage, removePackage, setPackageOptions } from "./packages";
import { parsePreamble, readPreamble } from "./read";

const tex = String.raw;
const lines = (...parts: string[]) => parts.join("\n");

const COMMENTED = tex`% !TeX program = pdflatex
\documentclass[a4paper, 11pt]{article} % the class
% \usepackage{old}
\usepackage[margin=2cm] % wide enough
  {geometry}[2020/01/01] % layout
\usepackage{amsmath, % formulas
  amssymb}
\newcommand*{\norm}[2][2]{\lVert#2\rVert_{#1}} % a norm
\hypersetup{
  \usepackage{inside}
}

\makeatletter
\newcommand{\hidden}{}
\makeatother
\DeclareMathOperator\tr{tr}
\documentclass{second}
`;

const MANAGED =
  writePresetLine({ id: "article" }) +
  writeMarkedBlock("PREAMBLE", tex`\documentclass{scrartcl}\usepackage{babel}\newcommand{\x}{}`);

const draft = (fields: Partial<MacroDraft>): MacroDraft => ({
  kind: "newcommand",
  name: "R",
  args: 0,
  definition: "x",
  ...fields,
});

describe("reading a preamble", () => {
  it("tells entries from other text", () => {
    const model = parsePreamble(COMMENTED);
    expect(model.documentClass?.options?.items.map((item) => item.value)).toEqual([
      "a4paper",
      "11pt",
    ]);
    expect(model.packages.map(({ name, options }) => [name, options])).toEqual([
      ["geometry", "margin=2cm"],
      ["amsmath", ""],
      ["amssymb", ""],
    ]);
    expect(model.commands[0].tail).toBe("[2020/01/01]");
    expect(model.macros.map(macroUsage)).toEqual([tex`\norm[x]{y}`, tex`\tr`]);
    expect(model.macros.map(macroPreview)).toEqual([
      tex`\lVert y\rVert_{x}`,
      tex`\operatorname{tr}`,
    ]);
    expect(model.other.map((run) => run.lines)).toEqual([1, 1, 6, 1]);
  });

  it("ends at the first uncommented beginning of the document", () => {
    expect(readPreamble("a\n% \\begin{document}\n  \\begin{document}")?.end).toBe(21);
    expect(readPreamble("\\begin{document}")).toBeNull();
    expect(readPreamble("\\documentclass{article}")).toBeNull();
  });

  it("reports the managed region and keeps an unclosed entry out of it", () => {
    const model = parsePreamble(`\\newcommand{\\a}{\n${MANAGED}}\n`);
    expect(model.managed?.presetId).toBe("article");
    expect(model.packages).toMatchObject([{ name: "babel", managed: true }]);
    expect(model.macros).toEqual([]);
  });
});

describe("editing a preamble", () => {
  type Edit = (model: Preamble) => string;

  it.each<[string, Edit, string, string]>([
    ["a package option", (m) => setPackageOptions(m, 0, "margin=1in"), "margin=2cm", "margin=1in"],
    ["a new class option", (m) => addClassOption(m, "twoside"), "11pt]", "11pt, twoside]"],
    ["an emptied class option", (m) => changeClassOption(m, 0, " "), "a4paper, ", ""],
    ["the class", (m) => setClass(m, " book "), "{article}", "{book}"],
    ["a listed package", (m) => removePackage(m, 1), "amsmath, %", " %"],
    [
      "a new package",
      (m) => addPackage(m, "url", "a"),
      "amssymb}",
      "amssymb}\n\\usepackage[a]{url}",
    ],
    ["a macro", (m) => removeMacro(m, 1), "\\DeclareMathOperator\\tr{tr}\n", ""],
    ["other lines", (m) => setOther(m, 1, "\n"), "% \\usepackage{old}\n", ""],
    [
      "a package that shares its command",
      (m) => setPackageOptions(m, 1, "fleqn"),
      "{amsmath, % formulas\n  amssymb}",
      "[fleqn]{amsmath} % formulas\n\\usepackage{amssymb}",
    ],
    [
      "the arguments of a macro with a default",
      (m) => changeMacro(m, 0, { ...m.macros[0], args: 0, kind: "renewcommand", name: "n" }),
      tex`\newcommand*{\norm}[2][2]`,
      tex`\renewcommand*{\n}[1][2]`,
    ],
  ])("changes %s and nothing else", (_, edit, before, after) => {
    expect(edit(parsePreamble(COMMENTED))).toBe(COMMENTED.replace(before, after));
  });

  it.each<[string, Edit, string]>([
    ["% a\n\\x\n", (m) => setClass(m, "book"), "% a\n\\documentclass{book}\n\\x\n"],
    [tex`\documentclass[a]{b}`, (m) => removeClassOption(m, 0), tex`\documentclass{b}`],
    ["\\x\n\\usepackage{a}", (m) => removePackage(m, 0), "\\x"],
    [tex`\usepackage{a}  \usepackage{b}`, (m) => removePackage(m, 0), tex`\usepackage{b}`],
    ["\\x", (m) => addMacro(m, draft({ args: 2 })), "\\x\n\\newcommand{\\R}[2]{x}\n"],
    [
      tex`\newcommand{\R}[1]{x}`,
      (m) => changeMacro(m, 0, draft({ kind: "DeclareMathOperator", args: 1 })),
      tex`\DeclareMathOperator{\R}{x}`,
    ],
    [
      lines(tex`  \usepackage[o]{a,b,c}`, tex`\usepackage{d}`),
      (m) => movePackage(m, 3, 1),
      lines(
        tex`  \usepackage[o]{a}`,
        tex`  \usepackage{d}`,
        tex`  \usepackage[o]{b}`,
        tex`\usepackage[o]{c}`,
      ),
    ],
    [
      lines(tex`\RequirePackage{fix-cm}`, tex`\documentclass{a}`),
      (m) => addPackage(m, "b"),
      lines(tex`\RequirePackage{fix-cm}`, tex`\documentclass{a}`, tex`\usepackage{b}`),
    ],
  ])("edits %j", (source, edit, expected) => {
    expect(edit(parsePreamble(source))).toBe(expected);
  });

  it("refuses what would break the preamble or touch the managed region", () => {
    const model = parsePreamble(`${MANAGED}\\usepackage{own}\n\\newcommand{\\R}{x}\n`);
    const attempts = [
      ...["50%", "a\\", "{", "}{"].map((definition) =>
        changeMacro(model, 0, draft({ definition })),
      ),
      ...["a%", "a]", "a\\"].map((options) => setPackageOptions(model, 1, options)),
      addMacro(model, draft({ name: "R2" })),
      setClass(model, "book"),
      addClassOption(model, "draft"),
      removePackage(model, 0),
      movePackage(model, 1, 0),
    ];
    expect(new Set(attempts)).toEqual(new Set([model.source]));
    expect(changeMacro(model, 0, draft({ definition: "50\\%" }))).toContain("{50\\%}");
  });
});

describe("preamble additions", () => {
  const paper = (preamble: string, body = "") =>
    `\\documentclass{article}\n${preamble}\n\\begin{document}\n${body}\nText\n\\end{document}\n`;
  const THEOREM = { packages: ["amsthm"], theorems: { theorem: "Theorem" } };

  it("adds each need once, in an order that builds", async () => {
    const needs: PreambleNeeds = {
      packages: ["amsthm", "amsmath", { name: "hyperref", options: "hidelinks" }, "xcolor"],
      theorems: { theorem: "Theorem" },
      setup: [{ present: "\\definecolor", text: "\\definecolor{ink}{HTML}{000000}" }],
    };
    const text = paper("\\usepackage{cleveref}\n% \\definecolor");
    const changed = applyChanges(text, [preambleAdditions(text, needs) ?? { from: 0 }]);
    expect(preambleAdditions(changed, needs)).toBeNull();
    const used = changed.replace("Text", tex`\begin{theorem}\color{ink}\href{a}{b}\end{theorem}`);
    expect((await compileTex(used)).errors).toEqual([]);
  });

  it.each<[string, string, PreambleNeeds, string[]?]>([
    ["a fragment", "Text", THEOREM],
    ["slides", paper("").replace("article", "beamer"), THEOREM],
    [
      "a theorem of another file",
      paper("\\usepackage{amsthm}"),
      THEOREM,
      ["\\declaretheorem[a]{theorem}"],
    ],
    ["a theorem in use", paper("\\usepackage{amsthm}", "\\begin{theorem}"), THEOREM],
    [
      "a rival package",
      paper("\\usepackage{natbib}"),
      { packages: ["biblatex"], setup: [{ text: "\\x" }] },
    ],
    [
      "a second style",
      paper("", "\\bibliographystyle{a}"),
      { setup: [{ text: "\\bibliographystyle{b}" }] },
    ],
    ["a defined macro", paper("\\def\\R{a}"), { setup: [{ text: "\\newcommand{\\R}{b}" }] }],
  ])("adds nothing for %s", (_, text, needs, others) => {
    expect(preambleAdditions(text, needs, others)).toBeNull();
  });
});

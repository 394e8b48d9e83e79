import paper from "@test/papers/field-notes.tex?raw";
import { describe, expect, it, vi } from "vitest";
import { applyPreset } from "../presets/apply";
import { emptyMeta } from "../presets/meta";
import { PRESETS } from "../presets/presets";
import { readPresetRecord } from "../presets/record";
import { mergeDefinitions, readDefinitions } from "../readers/definitions";
import type { HeaderField } from "./field-text";
import { HeaderProvider } from "./header";

const tex = String.raw;
const TODAY = "March 5, 2026";
const MACROS = { path: "macros.tex", text: "\n\\newcommand{\\mytitle}{Notes}" };

const editDefinition = vi.fn();
const provider = new HeaderProvider(
  {
    path: () => "main.tex",
    definitions: () => mergeDefinitions([readDefinitions(MACROS)]),
    bibFiles: () => [],
    openLayout: vi.fn(),
    openDefinition: vi.fn(),
    editDefinition,
  },
  () => new Date(2026, 2, 5),
);

const BEGIN = "\\begin{document}\n";
const PRINTED = `${BEGIN}\\maketitle\n`;

describe("a hand-written document", () => {
  it("shows its fields, and offers only those whose markup would survive", () => {
    expect(provider.read(paper)).toEqual({
      title: "Tides & Sandbars",
      authors: "Ann Lee, Harbour Institute, ann_lee@example.org, Bo Wu, Delta College",
      date: TODAY,
      abstract: null,
      chips: ["Article class", "A4 · 11 pt · Computer Modern", "6 packages", "Numbered citations"],
      editable: { title: false, authors: false, date: true, abstract: false },
    });
    expect(
      provider.read(tex`\documentclass[b5paper]{scrartcl}\usepackage{newtxtext}`)?.chips,
    ).toEqual(["KOMA article class", "B5 · Times", "1 package"]);
    expect(provider.read("\\title{A chapter}")).toBeNull();
  });

  it.each<[string, HeaderField, string, string | null]>([
    [BEGIN, "title", "A", `\\title{A}\n${PRINTED}`],
    [`\\title{A}\n${BEGIN}`, "title", " ", BEGIN],
    [`\\title{A} % b\n${BEGIN}`, "title", "", `\\title{} % b\n${BEGIN}`],
    [`\\x\n\\date{B}\n${PRINTED}`, "title", "A", `\\x\n\\title{A}\n\\date{B}\n${PRINTED}`],
    [
      `\\title{A}\n\\x\n${PRINTED}`,
      "authors",
      "B,, C",
      `\\title{A}\n\\author{B \\and C}\n\\x\n${PRINTED}`,
    ],
    [`\\date{\\today}\n${BEGIN}`, "date", TODAY, `\\date{\\today}\n${BEGIN}`],
    [`\\date{\\today}\n${BEGIN}`, "date", "", `\\date{}\n${BEGIN}`],
    [BEGIN, "abstract", "A", null],
  ])("%j takes the %s %j", (text, field, value, expected) => {
    expect(provider.write(text, field, value)).toBe(expected);
  });

  it("reads back every character that was typed", () => {
    const title = tex`50% \ {a}_b^c ~ #1 & $`;
    const header = provider.read(provider.write(BEGIN, "title", title) ?? "");
    expect(header).toMatchObject({ title, editable: { title: true } });
  });

  it("shows what the document's macros print, with arguments in braces or without", () => {
    const text = tex`\def\p#1#2{(#1/#2)}\newcommand{\pkg}[1]{\textsf{#1}}\def\g#1 {[#1]}
\title{The \pkg{tide} tables \p ab \g word rest\thanks{\p xy}}\author{Ann \p cd\\ Lab \and Bo}`;
    expect(provider.read(text + BEGIN)).toMatchObject({
      title: "The tide tables (a/b) [word]rest",
      authors: "Ann (c/d), Lab, Bo",
      editable: { title: false, authors: false },
    });
  });

  it("shows what a logo macro prints, without the spacing and font commands in it", () => {
    const logo = tex`\DeclareRobustCommand{\sbc}{\textsc{Teub}\kern-.15em\hbox to 2pt{ner}\hspace*{1pt}%
\fontsize{9}{11}\selectfont\TeX}`;
    const text = tex`${logo}\title{The \sbc{} package}\author{Ann\thanks{Lab, \sbc}}` + BEGIN;
    expect(provider.read(text)).toMatchObject({ title: "The TeubnerTeX package", authors: "Ann" });
  });

  it("shows what a name that a \\let gives a command prints, as TeX does", () => {
    const text =
      tex`\def\x{X}\let\x\relax\let\logo\LaTeX\let\strong=\textbf
\title{On \strong{tides}\x{} in \logo}` + BEGIN;
    expect(provider.read(text)).toMatchObject({ title: "On tides in LaTeX" });
  });

  it("leaves out the blank that ends a control word, in a field and in a macro's body", () => {
    const macros = tex`\newcommand\tide{Tide}\newcommand\plan{\tide s, \tide{} s}`;
    const text = tex`${macros}\title{\plan}\author{\tide s\ and \tide\ s}` + BEGIN;
    expect(provider.read(text)).toMatchObject({
      title: "Tides, Tide s",
      authors: "Tides and Tide s",
    });
  });

  it("follows macros and edits them where they are defined", () => {
    const text = tex`\def\a{\b}\def\b{Ann}\title{\mytitle}\hypersetup{pdfauthor={\a}}` + BEGIN;
    const source = { macro: "mytitle", path: "macros.tex", line: 2 };
    expect(provider.read(text)).toMatchObject({
      title: "Notes",
      authors: "Ann",
      sources: { title: source, authors: { macro: "b", path: "main.tex" } },
      hidden: ["date"],
    });
    expect(provider.write(text, "authors", "Bo")).toBe(text.replace("Ann", "Bo"));
    expect(provider.write(text, "title", "A & B")).toBeNull();
    expect(editDefinition).toHaveBeenCalledWith(source, "A \\& B");
  });
});

describe("a document with a preset", () => {
  const ann = { name: "Ann", affiliation: "Lab", email: "ann@a.org", country: "Norway" };
  const bo = { name: "Bo", affiliation: "Hall", email: "bo@b.org", country: "Chile" };
  const meta = { ...emptyMeta(), title: "Tides", authors: [ann, bo], abstract: "Sand." };
  const { text } = applyPreset(BEGIN, { preset: PRESETS[0], meta, bibFiles: [] });
  const written = (field: HeaderField, value: string, before = text) =>
    readPresetRecord(provider.write(before, field, value) ?? "")?.meta;

  it("shows the preset's metadata and layout", () => {
    expect(provider.read(text)).toMatchObject({
      authors: "Ann, Bo",
      date: TODAY,
      abstract: "Sand.",
      chips: [
        "Article layout",
        "A4 · 11 pt · Latin Modern",
        "8 packages",
        "Author and year citations",
      ],
    });
  });

  it("keeps each author's record, by name or else by place", () => {
    expect(written("authors", "Bo")?.authors).toEqual([bo]);
    expect(written("authors", "Anna, Bo")?.authors).toEqual([{ ...ann, name: "Anna" }, bo]);
    expect(written("authors", "Cy, Ann")?.authors).toEqual([
      { name: "Cy", affiliation: "", email: "" },
      ann,
    ]);
  });

  it("keeps an open date open, and an abstract that was edited in the source", () => {
    expect(provider.write(text, "date", TODAY)).toBe(text);
    const edited = text.replace("\nSand.", "\nMud.");
    expect(written("title", "50%", edited)).toMatchObject({ title: "50\\%", abstract: "Mud." });
  });
});

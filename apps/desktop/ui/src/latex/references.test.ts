import { compileTex } from "@test/tex";
import { expect, it } from "vitest";
import {
  countReferences,
  referenceContext,
  referenceEdits,
  referenceNotice,
  skipsReferences,
} from "./references";
import { applyChanges } from "./scan/changes";
import { mapPath } from "./scan/paths";

const tex = String.raw;
const FILES = [
  "figures/plot.png",
  "figures/fig.v2.pdf",
  "chapters/intro.tex",
  "thesis/intro.tex",
  "logo.svg",
];

it.each([
  [
    "main.tex",
    "figures",
    "img",
    tex`\includegraphics*[width=2cm]{ figures/plot }\includegraphics{figures/plot.png}\includegraphics{figures/fig.v2}`,
    tex`\includegraphics*[width=2cm]{ img/plot }\includegraphics{img/plot.png}\includegraphics{img/fig.v2}`,
  ],
  [
    "main.tex",
    "figures/plot.png",
    "figures/sub/plot.png",
    tex`\graphicspath{{../}{figures}}\includegraphics{plot}`,
    tex`\graphicspath{{../}{figures}}\includegraphics{sub/plot}`,
  ],
  [
    "main.tex",
    "chapters",
    "parts",
    tex`\include{./chapters/intro}\input{chapters/intro.tex}\input{Chapters/intro}\input{\d/intro}\verb|\input{chapters/intro}|`,
    tex`\include{parts/intro}\input{parts/intro.tex}\input{Chapters/intro}\input{\d/intro}\verb|\input{chapters/intro}|`,
  ],
  [
    "thesis/main.tex",
    "thesis/intro.tex",
    "ch/intro.tex",
    tex`\input{intro}`,
    tex`\input{../ch/intro}`,
  ],
  ["main.tex", "logo.svg", "art/mark.svg", tex`\includesvg{logo}`, tex`\includesvg{art/mark}`],
])("from %s, follows %s to %s", (path, from, to, text, expected) => {
  const context = referenceContext({ path, text }, FILES);
  expect(applyChanges(text, referenceEdits(text, { from, to }, context))).toBe(expected);
});

it("words the notice, and offers nothing when the main file moves along", () => {
  const count = (path: string, count: number) => ({ path, count });
  expect(referenceNotice([count("a.tex", 1)], "x/figures")).toBe(
    "1 reference in a.tex uses the old path of figures.",
  );
  expect(referenceNotice([count("a.tex", 1), count("b.tex", 2)], "y")).toBe(
    "3 references in 2 files use the old path of y.",
  );
  expect(
    ["thesis", "thes"].map((from) => skipsReferences({ from, to: "x" }, "thesis/main.tex")),
  ).toEqual([true, false]);
});

it("keeps a project building after its figures folder is renamed", async () => {
  const picture =
    "%!PS\n%%BoundingBox: 0 0 10 10\n%%EndProlog\n%%Page: 1 1\n0 0 moveto 10 10 lineto stroke\n%%EOF\n";
  const comment = tex`% \includegraphics{figures/a}`;
  const main = tex`\documentclass{article}\usepackage{graphicx}\graphicspath{{figures/}}
    \begin{document}\includegraphics{a}\includegraphics{figures/b.mps}\input{figures/table} ${comment}
    \end{document}`;
  const before = {
    "figures/a.mps": picture,
    "figures/b.mps": picture,
    "figures/table.tex": "Table",
  };
  const move = { from: "figures", to: "images" };
  const context = referenceContext({ path: "main.tex", text: main }, Object.keys(before));
  expect(countReferences([{ path: "main.tex", text: main }], move, context)).toEqual([
    { path: "main.tex", count: 3 },
  ]);

  const updated = applyChanges(main, referenceEdits(main, move, context));
  const moved = Object.entries(before).map(([path, text]) => [
    mapPath(path, move.from, move.to),
    text,
  ]);
  expect((await compileTex({ "main.tex": updated, ...Object.fromEntries(moved) })).errors).toEqual(
    [],
  );
  expect(updated).toContain(comment);
});

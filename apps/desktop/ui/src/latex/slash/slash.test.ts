import { compileTex, TEX_TIMEOUT } from "@test/tex";
import { describe, expect, test } from "vitest";
import { preambleAdditions } from "../preamble/additions";
import { applyChanges } from "../scan/changes";
import { BLOCK_ENTRIES, placedTemplate, rankEntries, slashEntries, slashQuery } from "./entries";

const labels = (query: string) => rankEntries(BLOCK_ENTRIES, query).map(({ label }) => label);

describe("ranking", () => {
  test.each([
    ["eq", ["Equation", "Aligned equations"]],
    ["tab", ["Table", "Table of contents"]],
    ["", ["Heading", "Subheading"]],
    ["toc", ["Table of contents"]],
  ])("%j ranks %j first", (query, first) => {
    expect(labels(query).slice(0, first.length)).toEqual(first);
  });

  test("a query that matches nothing gives nothing", () => {
    expect(labels("zzq")).toEqual([]);
  });

  test("user snippets follow the blocks, unless they stand for one", () => {
    const entries = slashEntries([
      { trigger: "thm", label: "theorem", body: "x" },
      { id: "figure", trigger: "f", label: "My figure", body: "y" },
      { trigger: "cases", label: "Cases", body: "\\left\\{ ${} \\right." },
    ]);
    expect(entries.slice(BLOCK_ENTRIES.length).map(({ id }) => id)).toEqual(["snippet:cases"]);
  });
});

test.each([
  ["/", ""],
  ["  /eq", "eq"],
  ["\\item /li", "li"],
  ["\\item[a] /", ""],
  ["text /", null],
  ["/a{", null],
  [`/${"a".repeat(41)}`, null],
  [`/${"a".repeat(40)}`, "a".repeat(40)],
])("the line %j opens the menu with the query %j", (line, query) => {
  expect(slashQuery(line)).toBe(query);
});

test("after an item, a block goes on the next line one tab deeper", () => {
  expect(placedTemplate("\\begin{itemize}\n\t\\item ${}\n\\end{itemize}", "\\item ")).toBe(
    "\n\t\\begin{itemize}\n\t\t\\item ${}\n\t\\end{itemize}",
  );
});

const filled = (template: string) =>
  template
    .replace(/([a-z])\$\{\}/g, "$1")
    .replace(/\$\{([^}]*)\}/g, (_, name: string) => name || "x")
    .replace("{}\n", "{example-image}\n");

test(
  "every block, inserted into an empty article with what it needs, builds",
  { timeout: TEX_TIMEOUT },
  async () => {
    let text = "\\documentclass{article}\n\\begin{document}\n\\end{document}\n";
    for (const entry of [...BLOCK_ENTRIES, BLOCK_ENTRIES.find(({ id }) => id === "listing")!]) {
      const at = text.indexOf("\\end{document}");
      const additions = preambleAdditions(text, entry);
      const body = filled(entry.template).replace("diagrams/diagram.pdf", "example-image");
      text = applyChanges(text, [
        ...(additions ? [additions] : []),
        { from: at, insert: `${body}\n\n` },
      ]);
    }
    for (const name of ["graphicx", "amsthm", "amsmath", "listings", "booktabs", "tikz"]) {
      expect(text.split(`\\usepackage{${name}}`).length, name).toBe(2);
    }
    expect(text.split("\\lstset").length).toBe(2);
    expect(text.split("\\newtheorem{theorem}").length).toBe(2);
    const build = await compileTex({ "main.tex": text });
    expect(build.errors, build.log.slice(-1500)).toEqual([]);
  },
);

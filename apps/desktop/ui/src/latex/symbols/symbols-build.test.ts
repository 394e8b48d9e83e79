import { compileTex, TEX_TIMEOUT } from "@test/tex";
import { expect, test } from "vitest";
import { mathSymbols, symbolGroups } from "./symbols";

const packages = [...new Set(mathSymbols.map((symbol) => symbol.package))];

test("the table holds 228 symbols in ten groups", () => {
  const counts = symbolGroups.map(
    (group) => mathSymbols.filter((symbol) => symbol.group === group).length,
  );
  expect(Object.fromEntries(symbolGroups.map((group, index) => [group, counts[index]]))).toEqual({
    Greek: 42,
    Operators: 34,
    Relations: 40,
    Arrows: 23,
    "Sets and logic": 29,
    Delimiters: 7,
    Accents: 12,
    "Big operators": 22,
    Letters: 9,
    "Dots and misc": 10,
  });
});

// Each symbol builds with the one package it names and nothing else, both as shown and as inserted.
test.each(packages.map((name) => [name ?? "no package", name]))(
  "the symbols that need %s build with just that",
  async (_, needed) => {
    const formulas = mathSymbols
      .filter((symbol) => symbol.package === needed)
      .map(({ preview, insert }) => `$${preview}$ $${insert}$\n`);
    const preamble = needed ? `\\usepackage{${needed}}\n` : "";
    const source = `\\documentclass{article}\n${preamble}\\begin{document}\n${formulas.join("")}\\end{document}\n`;
    expect((await compileTex(source)).errors).toEqual([]);
  },
  TEX_TIMEOUT,
);

// What is marked as taken in running text goes in there bare; everything else needs math.
test(
  "the symbols marked for running text build there",
  async () => {
    const inText = mathSymbols.filter((symbol) => symbol.text);
    const preamble = packages.flatMap((name) => (name ? `\\usepackage{${name}}\n` : []));
    const lines = inText.map(({ insert }) => `a ${insert} b\\par\n`);
    const source = `\\documentclass{article}\n${preamble.join("")}\\begin{document}\n${lines.join("")}\\end{document}\n`;
    expect(inText.map((symbol) => symbol.command)).toContain("\\ldots");
    expect((await compileTex(source)).errors).toEqual([]);
  },
  TEX_TIMEOUT,
);

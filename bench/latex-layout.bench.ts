import { readFileSync } from "node:fs";
import { readBlocks } from "@/latex/blocks/read-blocks";
import { shiftBlocks } from "@/latex/blocks/shift-blocks";
import { lineAt } from "@/latex/scan/lines";
import { LAYOUT_READERS } from "@test/layout-readers";
import { type Figure, medianTime } from "./runner/figure";

const paper = readFileSync(
  new URL("../apps/desktop/ui/test-support/papers/field-notes.tex", import.meta.url),
  "utf8",
);
const preamble = paper.slice(0, paper.indexOf("\\section"));
const body = paper.slice(preamble.length, paper.indexOf("\\newpage"));

const LARGE = 500_000;

/** What is repeated to make a large text. */
const FILLINGS = {
  "a paper": body,
  "unclosed braces": "\\caption{a \\cite[b \\title{\n",
  "unclosed environments": "\\begin{itemize}\n\\item $$ a\n\\ifcase\\b\n\\end{quote}\n",
};

const filled = (filling: string, size: number) => preamble + filling.repeat(size / filling.length);

async function* scaling(name: string, read: (text: string) => unknown): AsyncIterable<Figure> {
  let slowest = { large: 0, small: 0, kind: "" };
  for (const [kind, filling] of Object.entries(FILLINGS)) {
    const [largeText, smallText] = [filled(filling, LARGE), filled(filling, LARGE / 10)];
    const large = await medianTime(() => read(largeText));
    // Ten runs at a time allocate as much as one large run, so both pay for collecting it.
    const small = (await medianTime(() => Array.from({ length: 10 }, () => read(smallText)))) / 10;
    if (large > slowest.large) slowest = { large, small, kind };
  }
  const { large, small, kind } = slowest;
  yield { name: `${name}: 500 KB of ${kind}`, value: large, unit: "ms", target: 50 };
  yield { name: `${name}: ten times the text`, value: large / small, unit: "×", target: 12 };
}

async function* keystroke(): AsyncIterable<Figure> {
  const sentence = "A sentence of prose with a formula $a^2 + b^2$ and a reference \\ref{eq:a}.\n";
  const section = `${sentence.repeat(12)}\n${body}`;
  const text = preamble + section.repeat(5000 / section.split("\n").length);
  const blocks = readBlocks(text);
  const from = text.indexOf("of prose");
  const bounds = lineAt(text, from);
  const line = { ...bounds, text: text.slice(bounds.from, bounds.to) };
  yield {
    name: "blocks after a keystroke in prose, 5,000 lines",
    value: await medianTime(() => shiftBlocks(blocks, line, { from, to: from, insert: "x" }), 51),
    unit: "ms",
    target: 1,
  };
  yield {
    name: "blocks after a keystroke in markup, 5,000 lines",
    value: await medianTime(() => readBlocks(text), 51),
    unit: "ms",
    target: 8,
  };
}

export default async function* (): AsyncIterable<Figure> {
  for (const [name, read] of Object.entries(LAYOUT_READERS)) yield* scaling(name, read);
  yield* keystroke();
}

import { readBlocks } from "@/latex/blocks/read-blocks";
import { shiftBlocks } from "@/latex/blocks/shift-blocks";
import { lineAt } from "@/latex/scan/lines";
import paper from "@test/papers/field-notes.tex?raw";
import { type Figure, medianTime } from "./runner/figure";

const LINES = 5000;
const SENTENCE = "A sentence of prose with a formula $a^2 + b^2$ and a reference \\ref{eq:a}.\n";

function longDocument(): string {
  const preamble = paper.slice(0, paper.indexOf("\\section"));
  const section = `${SENTENCE.repeat(12)}\n${paper.slice(preamble.length, paper.indexOf("\\newpage"))}`;
  return preamble + section.repeat(LINES / section.split("\n").length);
}

export default async function* (): AsyncIterable<Figure> {
  const text = longDocument();
  const blocks = readBlocks(text);
  const from = text.indexOf("of prose");
  const bounds = lineAt(text, from);
  const line = { ...bounds, text: text.slice(bounds.from, bounds.to) };
  yield {
    name: "blocks after a keystroke in prose, 5,000 lines",
    value: await medianTime(() => shiftBlocks(blocks, line, { from, to: from, insert: "x" }), 201),
    unit: "ms",
    target: 1,
  };
  yield {
    name: "blocks after a keystroke in markup, 5,000 lines",
    value: await medianTime(() => readBlocks(text), 201),
    unit: "ms",
    target: 8,
  };
}

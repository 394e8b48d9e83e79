import { bodyStart, cutUnits } from "@/latex/block-menu/units";
import { readBlocks } from "@/latex/blocks/read-blocks";
import paper from "@test/papers/field-notes.tex?raw";
import { type Figure, medianTime } from "./runner/figure";

const LINES = 5000;
const SENTENCE = "A sentence of prose with a formula $a^2 + b^2$ and a reference \\ref{eq:a}.\n";

function longDocument(): string {
  const preamble = paper.slice(0, paper.indexOf("\\section"));
  const section = `${SENTENCE.repeat(12)}\n${paper.slice(preamble.length, paper.indexOf("\\newpage"))}`;
  return preamble + section.repeat(LINES / section.split("\n").length);
}

/** The gutter cuts the body anew after each keystroke while the pointer rests on a unit. */
export default async function* (): AsyncIterable<Figure> {
  const text = longDocument();
  const blocks = readBlocks(text);
  yield {
    name: "units of the gutter after a keystroke, 5,000 lines",
    value: await medianTime(() => cutUnits(text, blocks, bodyStart(text)), 201),
    unit: "ms",
    target: 2,
  };
}

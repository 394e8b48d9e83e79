import { readBlocks } from "@/latex/blocks/read-blocks";
import { shiftBlocks } from "@/latex/blocks/shift-blocks";
import { lineAt } from "@/latex/scan/lines";
import { type Figure, medianTime } from "./runner/figure";
import { longDocument } from "./runner/long-document";

const LINES = 5000;

export default async function* (): AsyncIterable<Figure> {
  const text = longDocument(LINES);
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

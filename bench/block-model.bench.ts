import { BlockReader } from "@/latex/blocks/block-reader";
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
  // Typed into a formula, then taken back, so that each reading follows a keystroke.
  const at = text.indexOf("\\omega t") + "\\omega ".length;
  const typed = `${text.slice(0, at)}x${text.slice(at)}`;
  yield {
    name: "blocks after a keystroke in markup, 5,000 lines",
    value: await readingsAfter(text, typed),
    unit: "ms",
    target: 8,
  };
  // A formula opened in the middle of the text, and closed again by the undo: each run times both.
  const middle = text.indexOf("of prose", text.length / 2);
  const opened = `${text.slice(0, middle)}$${text.slice(middle)}`;
  const reader = new BlockReader();
  yield {
    name: "blocks after a key that opens a formula and its undo, 5,000 lines",
    value: await medianTime(() => [reader.read(opened), reader.read(text)], 101),
    unit: "ms",
    target: 8,
  };
}

/** The time to read the blocks of `typed` after those of `text`, and back. */
function readingsAfter(text: string, typed: string): Promise<number> {
  const reader = new BlockReader();
  let next = text;
  return medianTime(() => reader.read((next = next === text ? typed : text)), 201);
}

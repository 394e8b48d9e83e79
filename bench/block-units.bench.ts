import { bodyStart, cutUnits } from "@/latex/block-menu/units";
import { readBlocks } from "@/latex/blocks/read-blocks";
import { type Figure, medianTime } from "./runner/figure";
import { longDocument } from "./runner/long-document";

const LINES = 5000;

/** The gutter cuts the body anew after each keystroke while the pointer rests on a unit. */
export default async function* (): AsyncIterable<Figure> {
  const text = longDocument(LINES);
  const blocks = readBlocks(text);
  yield {
    name: "units of the gutter after a keystroke, 5,000 lines",
    value: await medianTime(() => cutUnits(text, blocks, bodyStart(text)), 201),
    unit: "ms",
    target: 2,
  };
}

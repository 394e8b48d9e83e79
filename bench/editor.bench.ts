import { diffLines } from "@/kit/line-diff";
import { medianTime, type Figure } from "./runner/figure";
import { timeKeys } from "./runner/keystrokes";
import { FILES, inOrvu, intoMiddle, keystrokeFigures, TYPED } from "./runner/typing";

/** The same keys in the long file with spelling on and then off, with builds off. */
async function spelling(): Promise<Figure> {
  const [on, off] = await inOrvu(FILES[0].text, async (orvu) => {
    await orvu.changeSettings({ editorMode: "source", buildWhileTyping: false });
    await orvu.find(".pdf-page canvas");
    const times = [];
    for (const spellcheck of [true, false]) {
      await orvu.changeSettings({ spellcheck });
      await intoMiddle(orvu, FILES[0].sections);
      times.push(await timeKeys(orvu, TYPED));
    }
    return times;
  });
  return {
    name: "What spelling adds to a keystroke, Source, 5,000 lines (p95)",
    value: on.p95 - off.p95,
    unit: "ms",
    target: 1,
    yardstick: `p95 ${on.p95.toFixed(0)} ms with it, ${off.p95.toFixed(0)} ms without`,
  };
}

export default async function* (): AsyncIterable<Figure> {
  const before = Array.from({ length: 20_000 }, (_, index) => `Line ${index}`);
  const after = before.map((line, index) => (index % 100 === 50 ? `${line}, edited` : line));
  const limits = { maxLines: 20_000, maxEdits: 2000 };
  const value = await medianTime(() => diffLines(before, after, limits));
  yield { name: "Difference of 20,000 lines with 200 edits", value, unit: "ms", target: 200 };
  yield* keystrokeFigures(["source"]);
  yield await spelling();
}

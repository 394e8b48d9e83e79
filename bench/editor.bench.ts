import { diffLines } from "@/kit/line-diff";
import { medianTime, type Figure } from "./runner/figure";
import { timeBareEditor } from "./runner/bare-editor";
import { longestHold } from "./runner/holds";
import { timeFloor, timeKeys } from "./runner/keystrokes";
import { FILES, inOrvu, intoMiddle, keystrokeFigures, TYPED } from "./runner/typing";

/**
 * The same keys in the long file with spelling on and off, with builds off, each twice and in turns
 * after keys that are not counted: the first keys typed in a run cost more whatever is on, and
 * counted as spelling's they made it look far dearer than it is.
 */
async function spelling(): Promise<Figure> {
  const times = await inOrvu(FILES[0].text, async (orvu) => {
    await orvu.changeSettings({ editorMode: "source", buildWhileTyping: false });
    await orvu.find(".pdf-page canvas");
    await intoMiddle(orvu, FILES[0].sections);
    await timeKeys(orvu, TYPED);
    const p95s = { on: [] as number[], off: [] as number[] };
    for (const spellcheck of [true, false, false, true]) {
      await orvu.changeSettings({ spellcheck });
      await intoMiddle(orvu, FILES[0].sections);
      p95s[spellcheck ? "on" : "off"].push((await timeKeys(orvu, TYPED)).p95);
    }
    return p95s;
  });
  const [on, off] = [times.on, times.off].map((p95s) => p95s.reduce((a, b) => a + b) / p95s.length);
  return {
    name: "What spelling adds to a keystroke, Source, 5,000 lines (p95)",
    value: on - off,
    unit: "ms",
    target: 1,
    yardstick: `p95 ${on.toFixed(0)} ms with it, ${off.toFixed(0)} ms without, each the mean of two`,
  };
}

const mean = (values: number[]) => values.reduce((sum, value) => sum + value, 0) / values.length;

/**
 * What Orvu's own features add to a Source keystroke: the same keys in the long file typed into
 * Orvu's editor and into a bare CodeMirror with only the language, laid over it in the same
 * window, each twice and in turns, after keys that are not counted.
 */
async function beyondBareEditor(following: boolean): Promise<Figure> {
  const { own, bare, floor } = await inOrvu(FILES[0].text, async (orvu) => {
    await orvu.changeSettings({ editorMode: "source", buildWhileTyping: following });
    await orvu.find(".pdf-page canvas");
    const floor = (await timeFloor(orvu, TYPED)).p95;
    await intoMiddle(orvu, FILES[0].sections);
    await timeKeys(orvu, TYPED);
    const p95s = { own: [] as number[], bare: [] as number[] };
    for (const editor of ["bare", "own", "own", "bare"] as const) {
      await intoMiddle(orvu, FILES[0].sections);
      const times = editor === "own" ? timeKeys(orvu, TYPED) : timeBareEditor(orvu, TYPED);
      p95s[editor].push((await times).p95);
    }
    return { own: mean(p95s.own), bare: mean(p95s.bare), floor };
  });
  const state = following ? "the PDF following" : "builds off";
  return {
    name: `Keystroke, Source, 5,000 lines, ${state}, against a bare CodeMirror (p95 / its p95)`,
    value: own / bare,
    unit: "x",
    target: 1.2,
    yardstick: `p95 ${own.toFixed(0)} ms, bare CodeMirror ${bare.toFixed(0)} ms (each the mean of two), plain text field ${floor.toFixed(0)} ms`,
  };
}

/** A quarter of a frame at 60 Hz. */
const FADING_FRAME_MS = 4;
/** Longer than the window takes to fade once a key is typed. */
const FADE_MS = 1600;

/**
 * Runs in the page: the mean time from the start of each frame to a zero timeout queued there,
 * that is the work of drawing it, over `ms` milliseconds.
 */
function meanFrame(ms: number, done: (mean: number) => void): void {
  const costs: number[] = [];
  const end = performance.now() + ms;
  const step = () => {
    const start = performance.now();
    setTimeout(() => {
      costs.push(performance.now() - start);
      if (performance.now() < end) requestAnimationFrame(step);
      else done(costs.reduce((sum, cost) => sum + cost, 0) / costs.length);
    });
  };
  requestAnimationFrame(step);
}

/**
 * What a frame costs while the window's chrome fades after a key, beyond a frame of the still
 * window: each key typed while it fades waits for that too.
 */
async function fadingFrame(): Promise<Figure> {
  const [still, fading] = await inOrvu(FILES[0].text, async (orvu) => {
    await orvu.changeSettings({ editorMode: "source", buildWhileTyping: false });
    await orvu.find(".pdf-page canvas");
    await intoMiddle(orvu, FILES[0].sections);
    const still = await orvu.browser.executeAsync(meanFrame, FADE_MS);
    await orvu.type(" ");
    return [still, await orvu.browser.executeAsync(meanFrame, FADE_MS)];
  });
  return {
    name: "A frame while the window fades after a key, Source, 5,000 lines (mean)",
    value: fading - still,
    unit: "ms",
    target: FADING_FRAME_MS,
    yardstick: `${fading.toFixed(1)} ms against ${still.toFixed(1)} ms still`,
  };
}

export default async function* (): AsyncIterable<Figure> {
  const before = Array.from({ length: 20_000 }, (_, index) => `Line ${index}`);
  const after = before.map((line, index) => (index % 100 === 50 ? `${line}, edited` : line));
  const limits = { maxLines: 20_000, maxEdits: 2000 };
  const value = await medianTime(() => diffLines(before, after, limits));
  yield { name: "Difference of 20,000 lines with 200 edits", value, unit: "ms", target: 200 };
  yield* keystrokeFigures(["source"]);
  for (const following of [false, true]) yield await beyondBareEditor(following);
  yield await spelling();
  yield await fadingFrame();
  yield await longestHold();
}

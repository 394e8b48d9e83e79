/**
 * How long the page's thread is held at a stretch while the PDF follows typing that pauses now and
 * then, as a writer's does: each pause lets a build's pages and its position map be taken in, and
 * the next key waits for whatever of that is still under way. A timer that beats every few
 * milliseconds on the page sees each hold as a gap between beats, whoever holds the thread.
 */
import type { Figure } from "./figure";
import { percentile } from "./figure";
import { timeKeys } from "./keystrokes";
import { FILES, inOrvu, intoMiddle } from "./typing";

/** What is typed between pauses. */
const BURST = "tide rises ";
const BURSTS = 6;
/** Longer than the keys must rest before a new PDF's position map is read. */
const PAUSE_MS = 1600;
/** A task this long is a long task on the web, and holds a key beyond the frame after it. */
const HOLD_TARGET_MS = 50;

interface Beats {
  gaps: number[];
  stop(): void;
}

/** Runs in the page: starts the beat. */
function startBeats(): void {
  const page = window as unknown as { benchBeats?: Beats };
  const gaps: number[] = [];
  let last = performance.now();
  let beating = true;
  const beat = () => {
    const now = performance.now();
    gaps.push(now - last);
    last = now;
    if (beating) setTimeout(beat, 4);
  };
  setTimeout(beat, 4);
  page.benchBeats = { gaps, stop: () => (beating = false) };
}

/** Runs in the page: stops the beat and answers its gaps. */
function stopBeats(): number[] {
  const beats = (window as unknown as { benchBeats: Beats }).benchBeats;
  beats.stop();
  return beats.gaps;
}

export async function longestHold(): Promise<Figure> {
  const file = FILES[0];
  const { gaps, keys } = await inOrvu(file.text, async (orvu) => {
    await orvu.changeSettings({ editorMode: "source", buildWhileTyping: true });
    await orvu.find(".pdf-page canvas");
    await intoMiddle(orvu, file.sections);
    await orvu.browser.execute(startBeats);
    const keys: number[] = [];
    for (let burst = 0; burst < BURSTS; burst++) {
      keys.push(...(await timeKeys(orvu, BURST)).samples);
      await new Promise((resolve) => setTimeout(resolve, PAUSE_MS));
    }
    return { gaps: await orvu.browser.execute(stopBeats), keys };
  });
  const longest = Math.max(...gaps);
  const many = `${gaps.filter((gap) => gap > HOLD_TARGET_MS).length} of ${gaps.length} gaps over ${HOLD_TARGET_MS} ms`;
  return {
    name: `The page's longest hold, Source, ${file.label}, the PDF following typing with pauses`,
    value: longest,
    unit: "ms",
    target: HOLD_TARGET_MS,
    yardstick: `${many}; p99.9 ${percentile(gaps, 0.999).toFixed(0)} ms; keys p95 ${percentile(keys, 0.95).toFixed(0)} ms`,
  };
}

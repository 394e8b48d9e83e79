/**
 * The keystroke case: what the writer waits for in each mode, with the PDF following and with
 * builds off, in a long and a short file, each as a ratio to a plain text field typed into in the
 * same window at the same time.
 */
import { Desktop } from "../../tests/e2e/harness/desktop";
import { Orvu } from "../../tests/e2e/harness/orvu";
import type { Figure } from "./figure";
import { shows, timeClick, timeFloor, timeKeys, type KeyTimes, type Shown } from "./keystrokes";

export type Mode = "source" | "blocks" | "visual";

const SECTION = String.raw`\section{Tides}\label{sec:N}
The shelf sea answers the \emph{ocean tide} with an amplitude $a = F / k$,
as Section~\ref{sec:N} shows. % to be checked

\begin{equation}
  \eta(t) = a \cos(\omega t - \varphi)
\end{equation}
The phase lags behind the forcing.

`;

export function sections(count: number): string {
  const body = Array.from({ length: count }, (_, index) => SECTION.replaceAll(":N", `:${index}`));
  return `\\documentclass{article}\n\\begin{document}\n${body.join("")}\\end{document}\n`;
}

/** The long chapter: 556 sections of 9 lines, 5,000 lines in all. */
export const LONG_FILE = sections(556);
const SHORT_FILE = sections(56);

export const FILES = [
  { label: "5,000 lines", text: LONG_FILE, sections: 556 },
  { label: "500 lines", text: SHORT_FILE, sections: 56 },
] as const;

/** Over 40 keys besides those that warm up. */
export const TYPED = "words typed into the middle of a long chapter ";

/** How long one start of the program, with all it measures, may take. */
const RUN_LIMIT_MS = 240_000;

const LABELS: Record<Mode, string> = { source: "Source", blocks: "Blocks", visual: "Visual" };

/** How the editor shows each mode: chips for references except in Source mode, and a look of its own in Visual mode. */
const CHIPS = ".cm-content .cm-chip";
const VISUAL = ".cm-editor.cm-visual-mode";
export const SHOWS: Record<Mode, Shown> = {
  source: { absent: [CHIPS, VISUAL] },
  blocks: { present: [CHIPS], absent: [VISUAL] },
  visual: { present: [CHIPS, VISUAL] },
};

/** Starts the program on `text` for the time of `measure`, and ends it after `limit` at most. */
export async function inOrvu<Result>(
  text: string,
  measure: (orvu: Orvu) => Promise<Result>,
  limit = RUN_LIMIT_MS,
): Promise<Result> {
  const desktop = await Desktop.start();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`A run took over ${limit / 1000} s.`)), limit);
  });
  const work = Orvu.start(desktop, { project: { "main.tex": text } }).then(measure);
  try {
    return await Promise.race([work, late]);
  } finally {
    clearTimeout(timer);
    work.catch(() => {
      // Ended along with its desktop.
    });
    await desktop.stop();
  }
}

export async function showMode(orvu: Orvu, mode: Mode): Promise<void> {
  await orvu.changeSettings({ editorMode: mode });
  await orvu.browser.waitUntil(() => shows(orvu, SHOWS[mode]), {
    timeout: 30_000,
    timeoutMsg: `${LABELS[mode]} mode didn't show.`,
  });
}

/** Puts the caret at the start of the text of the section in the middle of the file. */
export async function intoMiddle(orvu: Orvu, sectionCount: number): Promise<void> {
  await orvu.clickSection(Math.round(sectionCount / 2));
  await orvu.press("ArrowDown", "Home");
}

export interface RunTimes {
  floor: KeyTimes;
  modes: Partial<Record<Mode, KeyTimes>>;
}

/** One start of the program on one file: the floor first, then each mode in turn. */
export function typeInModes(
  file: (typeof FILES)[number],
  following: boolean,
  modes: readonly Mode[],
): Promise<RunTimes> {
  return inOrvu(file.text, async (orvu) => {
    await orvu.changeSettings({ editorMode: "source", buildWhileTyping: following });
    await orvu.find(".pdf-page canvas");
    const floor = await timeFloor(orvu, TYPED);
    const times: RunTimes = { floor, modes: {} };
    for (const mode of modes) {
      await showMode(orvu, mode);
      await intoMiddle(orvu, file.sections);
      times.modes[mode] = await timeKeys(orvu, TYPED);
    }
    return times;
  });
}

const milliseconds = (value: number) => `${value.toFixed(0)} ms`;

function beside(times: KeyTimes, floor: KeyTimes): string {
  const own = `p95 ${milliseconds(times.p95)}, p50 ${milliseconds(times.p50)}`;
  const keys = `keys ${milliseconds(times.gap)} apart`;
  return `${own}; floor p95 ${milliseconds(floor.p95)}, p50 ${milliseconds(floor.p50)}; ${keys}`;
}

/** The most that a keystroke's p95 may be as a multiple of the floor's. */
function target(mode: Mode, following: boolean): number {
  if (following) return 2;
  return mode === "source" ? 1.3 : 1.6;
}

/** The keystroke figures of `modes`, in both files, with the PDF following and with builds off. */
export async function* keystrokeFigures(modes: readonly Mode[]): AsyncIterable<Figure> {
  for (const following of [true, false]) {
    const state = following ? "the PDF following" : "builds off";
    const ratios: Record<string, Partial<Record<Mode, number>>> = {};
    for (const file of FILES) {
      const { floor, modes: measured } = await typeInModes(file, following, modes);
      ratios[file.label] = {};
      for (const mode of modes) {
        const times = measured[mode] as KeyTimes;
        const value = times.p95 / floor.p95;
        ratios[file.label][mode] = value;
        yield {
          name: `Keystroke, ${LABELS[mode]}, ${file.label}, ${state} (p95 / floor)`,
          value,
          unit: "x",
          target: target(mode, following),
          yardstick: beside(times, floor),
        };
      }
    }
    for (const mode of modes) {
      const [long, short] = FILES.map(({ label }) => ratios[label][mode] as number);
      yield {
        name: `Keystroke, ${LABELS[mode]}, ${state}: 5,000 lines against 500`,
        value: long / short,
        unit: "x",
        target: 1.2,
        yardstick: "each as a ratio to its floor",
      };
    }
  }
}

/**
 * The slowest of the mode switch's clicks on the long file, from the click's event to the frame
 * that shows the new mode.
 */
export function modeSwitchFigure(): Promise<Figure> {
  return inOrvu(LONG_FILE, async (orvu) => {
    await orvu.changeSettings({ editorMode: "source", buildWhileTyping: false });
    await orvu.find(".pdf-page canvas");
    await intoMiddle(orvu, FILES[0].sections);
    const order: Mode[] = ["source", "blocks", "visual"];
    let from: Mode = "source";
    let slowest: { time: number; from: Mode; to: Mode } = { time: 0, from, to: from };
    for (const to of ["blocks", "visual", "source", "visual", "blocks", "source"] as const) {
      const button = `[aria-label="Editor mode"] button:nth-child(${order.indexOf(to) + 1})`;
      const time = await timeClick(orvu, button, SHOWS[to]);
      if (time > slowest.time) slowest = { time, from, to };
      from = to;
    }
    return {
      name: "A click on the mode switch, 5,000 lines, to the frame in the new mode (slowest)",
      value: slowest.time,
      unit: "ms",
      target: 100,
      yardstick: `from ${LABELS[slowest.from]} to ${LABELS[slowest.to]}`,
    };
  });
}

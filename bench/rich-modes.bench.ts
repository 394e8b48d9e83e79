import type { Orvu } from "../tests/e2e/harness/orvu";
import { percentile, type Figure } from "./runner/figure";
import { timeFloor, timeKeys } from "./runner/keystrokes";
import {
  FILES,
  inOrvu,
  intoMiddle,
  keystrokeFigures,
  LONG_FILE,
  modeSwitchFigure,
  showMode,
  type Mode,
} from "./runner/typing";

/** Ten lines with two formulas, a citation, a reference and styled words. */
const SECTION = String.raw`\section{Tides}\label{sec:N}
The shelf sea answers the \emph{ocean tide} with an amplitude $a = F / k$,
as Section~\ref{sec:N} and \cite{munk} show, with \textbf{care}.
A second sentence keeps the phase $\varphi_N$ in view.

The phase lags behind the forcing, and the damping follows the
bottom friction over the whole shelf, from the coast to the break,
where the depth grows quickly and the tide turns into a wave that
runs along the margin.

`;

function paper(sections: number): string {
  const body = Array.from({ length: sections }, (_, index) => SECTION.replaceAll("N", `${index}`));
  return `\\documentclass{article}\n\\begin{document}\n${body.join("")}\\end{document}\n`;
}

const LONG = paper(500); // 5,000 lines, 1,000 formulas
const SHORT = paper(50);

/** Runs in the page: the script time of each arrow key, handled by the editor at once. */
async function arrowInEditor(key: string, count: number): Promise<number[]> {
  const target = document.activeElement ?? document.body;
  const times: number[] = [];
  for (let index = 0; index < count; index++) {
    await new Promise((resolve) => setTimeout(resolve, 30));
    const start = performance.now();
    target.dispatchEvent(new KeyboardEvent("keydown", { key, code: key, bubbles: true }));
    times.push(performance.now() - start);
  }
  return times;
}

async function intoText(orvu: Orvu): Promise<void> {
  await orvu.clickSection(25);
  await orvu.press("ArrowDown", "ArrowDown", "End");
}

/** The script time of the arrow keys, p95, in `mode` with the cursor in the text. */
async function arrowScriptTime(text: string, mode: Mode): Promise<number> {
  return inOrvu(text, async (orvu) => {
    await showMode(orvu, mode);
    await intoText(orvu);
    const down = await orvu.browser.execute(arrowInEditor, "ArrowDown", 40);
    const up = await orvu.browser.execute(arrowInEditor, "ArrowUp", 40);
    return percentile([...down, ...up], 0.95);
  });
}

async function* arrowCosts(mode: "blocks" | "visual", plain: number): AsyncIterable<Figure> {
  const long = await arrowScriptTime(LONG, mode);
  const short = await arrowScriptTime(SHORT, mode);
  const name = mode === "blocks" ? "Blocks" : "Visual";
  yield {
    name: `Script time of an arrow key, ${name}, 5,000 lines, 1,000 formulas (p95)`,
    value: long,
    unit: "ms",
    target: 16,
    yardstick: `${plain.toFixed(1)} ms in Source mode`,
  };
  yield {
    name: `Script time of an arrow key, ${name}, 5,000 lines against 500`,
    value: long / Math.max(short, 0.1),
    unit: "x",
    target: 2,
  };
}

/** Over 40 keys that write markup, each of which changes what Visual mode draws after it. */
const MARKUP_TYPED = String.raw`so \emph{deep} tides and \textbf{seas} meet $x$ at \ref{a} `;

/**
 * Typing markup in a rich mode, where each key changes the drawn document: as a ratio to the
 * floor, with builds off.
 */
async function markupKeystrokeFigure(mode: "blocks" | "visual"): Promise<Figure> {
  return inOrvu(LONG_FILE, async (orvu) => {
    await orvu.changeSettings({ editorMode: "source", buildWhileTyping: false });
    await orvu.find(".pdf-page canvas");
    const floor = await timeFloor(orvu, MARKUP_TYPED);
    await showMode(orvu, mode);
    await intoMiddle(orvu, FILES[0].sections);
    const times = await timeKeys(orvu, MARKUP_TYPED);
    const name = mode === "blocks" ? "Blocks" : "Visual";
    return {
      name: `Keystroke, ${name}, 5,000 lines, typing markup, builds off (p95 / floor)`,
      value: times.p95 / floor.p95,
      unit: "x",
      target: 1.6,
      yardstick: `p95 ${times.p95.toFixed(0)} ms, p50 ${times.p50.toFixed(0)} ms; floor p95 ${floor.p95.toFixed(0)} ms`,
    };
  });
}

/**
 * Runs in the page: the script time of each key of `text` inserted into the focused editor, until
 * the editor has taken it in, with `gap` milliseconds between keys.
 */
async function insertInEditor(text: string, gap: number): Promise<number[]> {
  const times: number[] = [];
  for (const key of text) {
    await new Promise((resolve) => setTimeout(resolve, gap));
    const start = performance.now();
    document.execCommand("insertText", false, key);
    await new Promise((resolve) => setTimeout(resolve, 0));
    times.push(performance.now() - start);
  }
  return times;
}

/** The script time of a key that writes markup in Visual mode in the long file, p95. */
async function markupScriptFigure(): Promise<Figure> {
  return inOrvu(LONG_FILE, async (orvu) => {
    await orvu.changeSettings({ editorMode: "source", buildWhileTyping: false });
    await showMode(orvu, "visual");
    await intoMiddle(orvu, FILES[0].sections);
    const times = await orvu.browser.execute(insertInEditor, MARKUP_TYPED, 150);
    return {
      name: "Script time of a markup key, Visual, 5,000 lines (p95)",
      value: percentile(times, 0.95),
      unit: "ms",
      target: 16,
      yardstick: `p50 ${percentile(times, 0.5).toFixed(1)} ms`,
    };
  });
}

export default async function* (): AsyncIterable<Figure> {
  yield* keystrokeFigures(["blocks", "visual"]);
  yield await markupKeystrokeFigure("blocks");
  yield await markupKeystrokeFigure("visual");
  yield await markupScriptFigure();
  yield await modeSwitchFigure();
  const source = await arrowScriptTime(LONG, "source");
  yield* arrowCosts("blocks", source);
  yield* arrowCosts("visual", source);
}

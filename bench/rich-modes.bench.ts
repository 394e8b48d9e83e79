import { percentile, type Figure } from "./runner/figure";
import { withOrvu } from "./runner/program";
import { Desktop } from "../tests/e2e/harness/desktop";
import { Orvu } from "../tests/e2e/harness/orvu";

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

/** Runs in the page: the script time of each key, once the web view has put it into the page. */
async function typeInEditor(text: string): Promise<number[]> {
  const times: number[] = [];
  for (const character of text) {
    await new Promise((resolve) => setTimeout(resolve, 40));
    document.execCommand("insertText", false, character);
    const start = performance.now();
    // The editor reads the change in one microtask, and the views follow it in the next.
    await Promise.resolve();
    await Promise.resolve();
    times.push(performance.now() - start);
  }
  return times;
}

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

/** Runs in the page: from the change of setting to the first frame drawn in the new mode. */
async function switchMode(mode: string): Promise<number> {
  const start = performance.now();
  const key = "settings";
  const stored = JSON.parse(localStorage.getItem(key) ?? "{}") as object;
  const newValue = JSON.stringify({ ...stored, editorMode: mode });
  localStorage.setItem(key, newValue);
  window.dispatchEvent(new StorageEvent("storage", { key, newValue, storageArea: localStorage }));
  await new Promise((resolve) => requestAnimationFrame(resolve));
  return performance.now() - start;
}

async function intoText(orvu: Orvu): Promise<void> {
  await (await orvu.find("[aria-label=Outline] li:nth-child(25) button")).click();
  await orvu.press("ArrowDown", "ArrowDown", "End");
}

interface Costs {
  keystroke: number;
  arrow: number;
}

async function costs(orvu: Orvu): Promise<Costs> {
  await intoText(orvu);
  const typed = await orvu.browser.execute(typeInEditor, "shelf waves ".repeat(4));
  const down = await orvu.browser.execute(arrowInEditor, "ArrowDown", 40);
  const up = await orvu.browser.execute(arrowInEditor, "ArrowUp", 40);
  return { keystroke: percentile(typed, 0.95), arrow: percentile([...down, ...up], 0.95) };
}

async function measureFile(text: string, mode: string): Promise<Costs> {
  const desktop = await Desktop.start();
  try {
    const orvu = await Orvu.start(desktop, { project: { "main.tex": text } });
    await orvu.changeSettings({ editorMode: mode });
    if (mode !== "source") await orvu.find(".cm-chip");
    return await costs(orvu);
  } finally {
    await desktop.stop();
  }
}

async function* modeCosts(mode: "blocks" | "visual", plain: Costs): AsyncIterable<Figure> {
  const long = await measureFile(LONG, mode);
  const short = await measureFile(SHORT, mode);
  const name = mode === "blocks" ? "Blocks" : "Visual";
  for (const what of ["keystroke", "arrow"] as const) {
    const label = what === "keystroke" ? "A keystroke" : "An arrow key";
    yield {
      name: `${label} in ${name} mode, 5,000 lines with 1,000 formulas (95th percentile)`,
      value: long[what],
      unit: "ms",
      target: 16,
      yardstick: `${plain[what].toFixed(1)} ms in Source mode`,
    };
    yield {
      name: `${label} in ${name} mode, 5,000 lines against 500 (ratio)`,
      value: long[what] / Math.max(short[what], 0.1),
      unit: "x",
      target: 2,
    };
  }
}

async function* switching(): AsyncIterable<Figure> {
  yield* withOrvu({ project: { "main.tex": LONG } }, async function* (orvu) {
    await orvu.changeSettings({ editorMode: "source" });
    await intoText(orvu);
    const switches: { from: string; to: string; time: number }[] = [];
    let from = "source";
    for (const to of ["blocks", "visual", "source", "visual", "blocks", "source"]) {
      switches.push({ from, to, time: await orvu.browser.execute(switchMode, to) });
      from = to;
    }
    // The slowest switch is named, since the directions cost differently.
    const slowest = switches.reduce((worst, next) => (next.time > worst.time ? next : worst));
    yield {
      name: "Switching mode on 5,000 lines with 1,000 formulas (slowest)",
      value: slowest.time,
      unit: "ms",
      target: 300,
      yardstick: `from ${slowest.from} to ${slowest.to}`,
    };
  });
}

export default async function* (): AsyncIterable<Figure> {
  const source = await measureFile(LONG, "source");
  yield* modeCosts("blocks", source);
  yield* modeCosts("visual", source);
  yield* switching();
}

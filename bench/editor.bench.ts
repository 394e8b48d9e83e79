import { diffLines } from "@/kit/line-diff";
import { medianTime, percentile, type Figure } from "./runner/figure";
import { withOrvu } from "./runner/program";

const SECTION = String.raw`\section{Tides}\label{sec:N}
The shelf sea answers the \emph{ocean tide} with an amplitude $a = F / k$,
as Section~\ref{sec:N} shows. % to be checked

\begin{equation}
  \eta(t) = a \cos(\omega t - \varphi)
\end{equation}
The phase lags behind the forcing.

`;
const SECTIONS = Array.from({ length: 556 }, (_, index) => SECTION.replaceAll(":N", `:${index}`));
const LONG_FILE = `\\documentclass{article}\n\\begin{document}\n${SECTIONS.join("")}\\end{document}\n`;

/** Runs in the page: the script time of each key, once the web view has put it into the page. */
async function typeInEditor(text: string): Promise<number[]> {
  const times: number[] = [];
  for (const character of text) {
    await new Promise((resolve) => setTimeout(resolve, 60));
    document.execCommand("insertText", false, character);
    const start = performance.now();
    // The editor reads the change in one microtask, and the views follow it in the next.
    await Promise.resolve();
    await Promise.resolve();
    times.push(performance.now() - start);
  }
  return times;
}

async function* typing(): AsyncIterable<Figure> {
  const keystroke: Record<string, number> = {};
  for (const spellcheck of [true, false]) {
    yield* withOrvu({ project: { "main.tex": LONG_FILE } }, async function* (orvu) {
      await orvu.changeSettings({ editorMode: "source", spellcheck });
      await (await orvu.find("[aria-label=Outline] li:nth-child(280) button")).click();
      await orvu.press("ArrowDown");
      const text = "words typed while the preview is being built ".repeat(2);
      const times = await orvu.browser.execute(typeInEditor, text);
      keystroke[String(spellcheck)] = percentile(times, 0.95);
      if (!spellcheck) return;
      const name = "A keystroke in 5,000 lines, during builds (95th percentile)";
      yield { name, value: keystroke.true, unit: "ms", target: 8 };
    });
  }
  const name = "What spelling adds to a keystroke (95th percentile)";
  yield { name, value: keystroke.true - keystroke.false, unit: "ms", target: 1 };
}

export default async function* (): AsyncIterable<Figure> {
  const before = Array.from({ length: 20_000 }, (_, index) => `Line ${index}`);
  const after = before.map((line, index) => (index % 100 === 50 ? `${line}, edited` : line));
  const limits = { maxLines: 20_000, maxEdits: 2000 };
  const value = await medianTime(() => diffLines(before, after, limits));
  yield { name: "Difference of 20,000 lines with 200 edits", value, unit: "ms", target: 200 };
  yield* typing();
}

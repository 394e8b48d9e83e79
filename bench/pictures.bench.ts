import { percentile, type Figure } from "./runner/figure";
import { withOrvu } from "./runner/program";
import type { Orvu } from "../tests/e2e/harness/orvu";

/** A plot that keeps TeX busy for a while, so that typing happens while it renders. */
const plot = (samples: number) => String.raw`\begin{tikzpicture}
  \begin{axis}
    \addplot[samples=${samples}, domain=0:10] {sin(deg(x)) * exp(-x / ${samples})};
  \end{axis}
\end{tikzpicture}`;

const mainFile = (pictures: string[]) => String.raw`\documentclass{article}
\usepackage{pgfplots}
\pgfplotsset{compat=1.18}
\begin{document}
The tide comes in twice a day.

${pictures.join("\n\nBetween the plots.\n\n")}

The end.
\end{document}
`;

/** Runs in the page: the script time of each key, once the web view has put it into the page. */
async function typeInEditor(text: string): Promise<number[]> {
  const times: number[] = [];
  for (const character of text) {
    await new Promise((resolve) => setTimeout(resolve, 60));
    document.execCommand("insertText", false, character);
    const start = performance.now();
    await Promise.resolve();
    await Promise.resolve();
    times.push(performance.now() - start);
  }
  return times;
}

async function keystrokes(orvu: Orvu, pictures: number): Promise<number> {
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.waitForText("The tide comes in");
  if (pictures > 0) await orvu.find(".cm-diagram-preview");
  await (await orvu.find(".cm-content .cm-line")).click();
  await orvu.press("Ctrl+Home", "End");
  const rendering = await orvu.count(
    ".cm-tikz-updating, .cm-diagram-preview .cm-block-placeholder",
  );
  if (pictures > 0 && rendering === 0) throw new Error("The pictures rendered before the typing.");
  const times = await orvu.browser.execute(typeInEditor, " And the shelf answers.".repeat(3));
  return percentile(times, 0.95);
}

export default async function* (): AsyncIterable<Figure> {
  let plain = 0;
  yield* withOrvu({ project: { "main.tex": mainFile([]) } }, async function* (orvu) {
    plain = await keystrokes(orvu, 0);
    yield {
      name: "A keystroke in blocks mode (95th percentile)",
      value: plain,
      unit: "ms",
      target: 8,
    };
  });
  const pictures = [plot(4000), plot(4001), plot(4002)];
  yield* withOrvu({ project: { "main.tex": mainFile(pictures) } }, async function* (orvu) {
    const busy = await keystrokes(orvu, pictures.length);
    const name = "What three rendering pictures add to a keystroke (95th percentile)";
    yield { name, value: busy - plain, unit: "ms", target: 1 };
  });
}

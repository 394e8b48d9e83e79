import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { percentile, type Figure } from "./runner/figure";
import { withOrvu } from "./runner/program";
import type { Orvu } from "../tests/e2e/harness/orvu";
import { waitFor } from "../tests/e2e/harness/wait";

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

const TYPED = " And the shelf answers.".repeat(4);
const RENDERING = ".cm-tikz-updating, .cm-diagram-preview .cm-block-placeholder";

/** The 95th percentile of a keystroke's script time, typed into the first paragraph. */
async function keystroke(orvu: Orvu): Promise<number> {
  await (await orvu.find(".cm-content .cm-line")).click();
  await orvu.press("Ctrl+Home", "End");
  return percentile(await orvu.browser.execute(typeInEditor, TYPED), 0.95);
}

const rendering = (orvu: Orvu) => orvu.count(RENDERING);

export default async function* (): AsyncIterable<Figure> {
  const pictures = [plot(7000), plot(7001), plot(7002)];
  yield* withOrvu({ project: { "main.tex": mainFile(pictures) } }, async function* (orvu) {
    await orvu.changeSettings({ editorMode: "blocks" });
    await orvu.waitForText("The tide comes in");
    await waitFor("the pictures shown", async () => (await rendering(orvu)) === 0, 120_000);
    // The editor's first keys are slower whatever else runs, so it types once to warm up.
    await keystroke(orvu);
    const idle = await keystroke(orvu);

    // A new package in the preamble renders every picture again.
    await orvu.press("Ctrl+S");
    await waitFor("the typing saved", () => orvu.read("main.tex").includes("shelf"));
    const text = orvu
      .read("main.tex")
      .replace("\\usepackage{pgfplots}", "$&\n\\usepackage{amsmath}");
    writeFileSync(join(orvu.project, "main.tex"), text);
    await waitFor("three renderings", async () => (await rendering(orvu)) === pictures.length);
    const busy = await keystroke(orvu);
    // Only typing that all three renderings outlasted counts.
    if ((await rendering(orvu)) < pictures.length) {
      throw new Error("The pictures rendered before the typing ended.");
    }
    yield {
      name: "A keystroke in blocks mode beside three pictures (95th percentile)",
      value: idle,
      unit: "ms",
      target: 8,
    };
    const name = "What three rendering pictures add to a keystroke (95th percentile)";
    yield { name, value: Math.max(0, busy - idle), unit: "ms", target: 1 };
  });
}

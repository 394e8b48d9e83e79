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

/**
 * Runs in the page: the script time of each key, once the web view has put it into the page.
 * With `busy`, typing stops once fewer than `count` elements match it.
 */
async function typeInEditor(text: string, busy: string | null, count: number): Promise<number[]> {
  const times: number[] = [];
  for (const character of text) {
    await new Promise((resolve) => setTimeout(resolve, 60));
    if (busy !== null && document.querySelectorAll(busy).length < count) break;
    document.execCommand("insertText", false, character);
    const start = performance.now();
    await Promise.resolve();
    await Promise.resolve();
    times.push(performance.now() - start);
  }
  return times;
}

const TYPED = " And the shelf answers.".repeat(4);
const MIN_KEYS = 40;
const RENDERING = ".cm-tikz-updating, .cm-diagram-preview .cm-block-placeholder";
const SHOWN = 'img[alt="Rendered TikZ picture"]';

/** The 95th percentile of a keystroke's script time, typed into the first paragraph. */
async function keystrokes(orvu: Orvu, busy: string | null = null, count = 0): Promise<number[]> {
  await (await orvu.find(".cm-content .cm-line")).click();
  await orvu.press("Ctrl+Home", "End");
  return orvu.browser.execute(typeInEditor, TYPED, busy, count);
}

/** Pictures still waiting for their rendering; one with an error waits for nothing. */
const rendering = async (orvu: Orvu) =>
  (await orvu.count(RENDERING)) - (await orvu.count(".cm-diagram-preview .cm-tikz-problem"));

export default async function* (): AsyncIterable<Figure> {
  const pictures = [plot(6000), plot(6001), plot(6002)];
  yield* withOrvu({ project: { "main.tex": mainFile(pictures) } }, async function* (orvu) {
    await orvu.changeSettings({ editorMode: "blocks" });
    await orvu.waitForText("The tide comes in");
    await waitFor("the pictures rendered", async () => (await rendering(orvu)) === 0, 120_000);
    if ((await orvu.count(SHOWN)) < pictures.length) {
      throw new Error(`A picture didn't render: ${await orvu.text(".cm-tikz-problem")}`);
    }
    // The editor's first keys are slower whatever else runs, so it types once to warm up.
    await keystrokes(orvu);
    const idle = percentile(await keystrokes(orvu), 0.95);

    // A new package in the preamble renders every picture again.
    await orvu.press("Ctrl+S");
    await waitFor("the typing saved", () => orvu.read("main.tex").includes("shelf"));
    const text = orvu
      .read("main.tex")
      .replace("\\usepackage{pgfplots}", "$&\n\\usepackage{amsmath}");
    writeFileSync(join(orvu.project, "main.tex"), text);
    await waitFor("three renderings", async () => (await rendering(orvu)) === pictures.length);
    // Only keys typed while all three render count.
    const typed = await keystrokes(orvu, ".cm-tikz-updating", pictures.length);
    if (typed.length < MIN_KEYS) throw new Error(`Only ${typed.length} keys came while rendering.`);
    const busy = percentile(typed, 0.95);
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

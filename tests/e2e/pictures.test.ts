import { existsSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

const PICTURE = String.raw`\begin{tikzpicture}
  \node[draw, fill=brand] (a) at (0,0) {\thesis};
  \node[draw] (b) at (3,0) {B};
  \draw[->] (a) -- (b);
\end{tikzpicture}`;

const mainFile = (engine: string) => String.raw`% !TeX program = ${engine}
\documentclass{article}
\usepackage{tikz}
\definecolor{brand}{HTML}{8F5C00}
\newcommand{\thesis}{My thesis}
\begin{document}
Before the picture.

${PICTURE}

After the picture.
\end{document}
`;

const SHOWN = 'img[alt="Rendered TikZ picture"][src^="blob:"]';

/** The address of the picture shown, once one is. */
async function pictureAddress(orvu: Orvu): Promise<string> {
  await orvu.find(SHOWN);
  return orvu.browser.execute(
    (selector) => document.querySelector<HTMLImageElement>(selector)!.src,
    SHOWN,
  );
}

test.for(["pdflatex", "xelatex", "lualatex"])(
  "a picture renders with the project's own macros and colours under %s, in a folder with a blank and a percent sign",
  async (engine, { start, desktop }) => {
    const project = desktop.home.write({ "main.tex": mainFile(engine) }, "My thesis 100%");
    const orvu = await start({ project });
    await orvu.find(".cm-editor.cm-focused");
    await orvu.press("Ctrl+Alt+2");
    await orvu.find(SHOWN);
    const size = await orvu.browser.execute(
      (selector) => document.querySelector<HTMLImageElement>(selector)!.naturalWidth,
      SHOWN,
    );
    expect(size).toBeGreaterThan(0);
    expect(await orvu.count(".cm-tikz-problem")).toBe(0);
  },
);

test("an error keeps the old picture, and Show line goes to it", async ({ start, desktop }) => {
  const project = desktop.home.write({ "main.tex": mainFile("pdflatex") }, "paper");
  const orvu = await start({ project });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+Alt+2");
  const before = await pictureAddress(orvu);

  // From outside, as a pull would: the editor takes the new text in, since none is unsaved.
  writeFileSync(join(project, "main.tex"), mainFile("pdflatex").replace("{B}", "{B\\foo}"));
  await orvu.waitForText("Show line", ".cm-tikz-problem", 60_000);
  expect(await pictureAddress(orvu)).toBe(before);
  await orvu.waitForText("Line 3", ".cm-tikz-problem");
  await orvu.click("Show line");
  await waitFor("the cursor on the node's line", async () => {
    const line = await orvu.browser.execute(
      () => document.querySelector(".cm-activeLine")?.textContent ?? "",
    );
    return line.includes("\\node[draw] (b)");
  });
});

const FLOW = "flowchart LR\n  A[Question] --> B{Measured?}\n  B -->|yes| C[Analyse]\n";
const WITH_DIAGRAM = String.raw`\documentclass{article}
\usepackage{graphicx}
\begin{document}
\begin{figure}
  \centering
  \includegraphics[width=0.8\linewidth]{diagrams/flow}
  \caption{How we decide}
\end{figure}
\end{document}
`;

test("a Mermaid figure is drawn from its file, and its PDF follows the text", async ({
  start,
  desktop,
}) => {
  const project = desktop.home.write(
    { "main.tex": WITH_DIAGRAM, "diagrams/flow.mmd": FLOW },
    "paper",
  );
  const orvu = await start({ project });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+Alt+2");
  await orvu.find('img[alt="Mermaid diagram from diagrams/flow.mmd"]');
  // A source newer than its PDF, or without one, gets its PDF when the figure is shown.
  const pdf = join(project, "diagrams/flow.pdf");
  await waitFor("the diagram's PDF", () => existsSync(pdf) && statSync(pdf).size > 0);
  const first = readFileSync(pdf);
  expect(first.subarray(0, 5).toString()).toBe("%PDF-");

  await orvu.click("Edit diagram");
  await orvu.find('textarea[aria-label="Mermaid source in diagrams/flow.mmd"]');
  await orvu.press("Ctrl+End");
  await orvu.type("  B -->|no| D[Collect data]\n");
  await orvu.press("Escape");
  await waitFor("the saved text", () => orvu.read("diagrams/flow.mmd").includes("Collect data"));
  await waitFor("a new PDF", () => !readFileSync(pdf).equals(first));
});

import { execFileSync } from "node:child_process";
import {
  existsSync,
  readdirSync,
  readFileSync,
  statSync,
  utimesSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import type { Desktop } from "./harness/desktop";
import type { Orvu, StartOptions } from "./harness/orvu";
import { runsOf } from "./harness/processes";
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

/** The text that pdftotext reads from `pdf`. */
const pdfText = (pdf: string) => execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" });

const SHOWN = 'img[alt="Rendered TikZ picture"][src^="blob:"]';

/** Starts Orvu on `project` and turns its editor to `mode` with the mode's chord. */
async function openIn(
  start: (options?: StartOptions) => Promise<Orvu>,
  project: string,
  mode: "blocks" | "visual",
): Promise<Orvu> {
  const orvu = await start({ project });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press(mode === "blocks" ? "Ctrl+Alt+2" : "Ctrl+Alt+3");
  return orvu;
}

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
    const orvu = await openIn(start, project, "blocks");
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
  const orvu = await openIn(start, project, "blocks");
  const before = await pictureAddress(orvu);

  // From outside, as a pull would: the editor takes the new text in, since none is unsaved.
  writeFileSync(join(project, "main.tex"), mainFile("pdflatex").replace("{B}", "{B\\foo}"));
  await orvu.waitForText("Show line", ".cm-tikz-problem", 60_000);
  expect(await pictureAddress(orvu)).toBe(before);
  await orvu.waitForText("Line 3", ".cm-tikz-problem");
  await orvu.click("Show line");
  await waitFor("the cursor on the node's line", async () => {
    const line = await orvu.browser.execute(() => {
      const node = document.getSelection()?.anchorNode;
      const element = node instanceof Element ? node : node?.parentElement;
      return element?.closest(".cm-line")?.textContent ?? "";
    });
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

/** A paper whose figure is drawn from diagrams/flow.mmd. */
function writeDiagram(desktop: Desktop): string {
  return desktop.home.write({ "main.tex": WITH_DIAGRAM, "diagrams/flow.mmd": FLOW }, "paper");
}

/** Opens the paper with the diagram in the blocks mode, once its figure shows; `pdf` is the
 * diagram's PDF. */
async function openDiagram(
  start: (options?: StartOptions) => Promise<Orvu>,
  desktop: Desktop,
): Promise<{ project: string; orvu: Orvu; pdf: string }> {
  const project = writeDiagram(desktop);
  const orvu = await openIn(start, project, "blocks");
  await orvu.find('img[alt="Mermaid diagram from diagrams/flow.mmd"]');
  return { project, orvu, pdf: join(project, "diagrams/flow.pdf") };
}

test("a Mermaid figure is drawn from its file, and its PDF follows the text", async ({
  start,
  desktop,
}) => {
  const { orvu, pdf } = await openDiagram(start, desktop);
  // A source newer than its PDF, or without one, gets its PDF when the figure is shown.
  await waitFor("the diagram's PDF", () => existsSync(pdf) && statSync(pdf).size > 0);
  const first = readFileSync(pdf);
  expect(first.subarray(0, 5).toString()).toBe("%PDF-");

  // Set as every other button, not in the code font of the text around it.
  const fontOf = (selector: string) =>
    orvu.browser.execute((query: string) => {
      const found = document.querySelector(query);
      return found ? getComputedStyle(found).fontFamily : "";
    }, selector);
  expect(await fontOf(".cm-diagram-edit")).toContain("IBM Plex Sans");
  await orvu.click("Edit diagram");
  await orvu.find('textarea[aria-label="Mermaid source in diagrams/flow.mmd"]');
  await orvu.press("Ctrl+End");
  await orvu.type("  B -->|no| D[Collect data]\n");
  await orvu.press("Escape");
  // Escape leaves the figure selected, so that the keys go on from it.
  await orvu.find(".cm-diagram-mermaid.cm-block-selected");
  await waitFor("the saved text", () => orvu.read("diagrams/flow.mmd").includes("Collect data"));
  await waitFor("a new PDF", () => !readFileSync(pdf).equals(first));
});

test("a diagram's text typed just before the window closes is in its file", async ({
  start,
  desktop,
}) => {
  const { orvu } = await openDiagram(start, desktop);
  await orvu.click("Edit diagram");
  await orvu.find('textarea[aria-label="Mermaid source in diagrams/flow.mmd"]:focus');
  await orvu.press("Ctrl+End");
  await orvu.type("  B -->|no| D[Typed at the close]\n");
  await desktop.close(await orvu.windowId());
  expect(await orvu.process.exited).toBe(0);
  expect(orvu.read("diagrams/flow.mmd")).toContain("D[Typed at the close]");
});

/** Waits until the main file, saved by itself, holds `wanted`, and answers it. */
async function savedText(orvu: Orvu, wanted: (text: string) => boolean): Promise<string> {
  await waitFor("the main file saved", () => wanted(orvu.read("main.tex")));
  return orvu.read("main.tex");
}

async function boxOf(orvu: Orvu, id: string) {
  const element = await orvu.find(`.cm-tikz-node[data-id="${id}"]`);
  return orvu.browser.getElementRect(element.elementId);
}

test("the canvas lies on the drawn nodes and its edits change only their statements", async ({
  start,
  desktop,
}) => {
  const scaled = mainFile("pdflatex").replace(
    "\\begin{tikzpicture}",
    "\\begin{tikzpicture}[scale=2]",
  );
  const project = desktop.home.write({ "main.tex": scaled }, "paper");
  const orvu = await openIn(start, project, "visual");
  await (await orvu.find(SHOWN)).click();
  await orvu.press("Ctrl+Alt+E");
  await orvu.find(".cm-tikz-canvas:focus");

  // With scale=2 the nodes stand 6 cm apart: the boxes must too.
  const [a, b] = [await boxOf(orvu, "a"), await boxOf(orvu, "b")];
  const picture = await orvu.browser.getElementRect((await orvu.find(".cm-tikz-image")).elementId);
  expect(b.x - a.x).toBeGreaterThan(picture.width * 0.5);
  expect(a.x).toBeGreaterThanOrEqual(picture.x - 4);

  await orvu.press("Tab", "ArrowRight");
  await orvu.waitForText("Moved to (0.5, 0)", ".cm-tikz-status");
  await savedText(orvu, (text) => text.includes("(a) at (0.5,0) {\\thesis};"));

  await orvu.press("n");
  await orvu.find('input[aria-label="Node text"]:focus');
  await orvu.type("New");
  await orvu.press("Enter");
  // The picture is drawn anew with the node, and the canvas takes the focus back a frame later.
  await orvu.find(".cm-tikz-canvas:focus");
  await orvu.press("e");
  await orvu.waitForText("Connected to", ".cm-tikz-status");
  const connected = await savedText(orvu, (text) => text.includes("-- (a);"));
  expect(connected).toContain("\\node[draw, fill=brand] (n1) at (2.5,-1) {New};");
  expect(connected).toMatch(/\\draw\[->\] \(n1\) -- \(a\);/);
  expect(connected).toContain("\\node[draw] (b) at (3,0) {B};");

  await orvu.press("Delete");
  await savedText(orvu, (text) => !text.includes("(n1) -- (a)"));
  await orvu.press("Ctrl+Z");
  await savedText(orvu, (text) => text.includes("(n1) -- (a)"));

  // A drag with the mouse, snapped to half units.
  const box = await boxOf(orvu, "a");
  const [x, y] = [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
  await orvu.browser
    .action("pointer")
    .move({ x, y })
    .down()
    .move({ x: x + 60, y, duration: 200 })
    .move({ x: x + 120, y, duration: 200 })
    .up()
    .perform();
  await orvu.waitForText("Moved to (", ".cm-tikz-status");
  const dragged = await savedText(orvu, (text) => !text.includes("(a) at (0.5,0)"));
  expect(dragged).toMatch(/\(a\) at \((1|1\.5|2|2\.5),0\) \{\\thesis\};/);

  await (await orvu.find('.cm-tikz-node[data-id="a"]')).click();
  await orvu.waitForText("Node a at (", ".cm-tikz-status");
  await (await orvu.control("Colour")).selectByVisibleText("Red");
  const coloured = await savedText(orvu, (text) => text.includes("[red, draw, fill=brand] (a)"));
  expect(coloured).toContain("\\node[draw] (b) at (3,0) {B};");
  await orvu.click("Done");
  await waitFor("the canvas closed", async () => (await orvu.count(".cm-tikz-canvas")) === 0);
});

const PGFPLOTS = String.raw`\documentclass{amsart}
\usepackage{fancyhdr}
\pagestyle{fancy}
\usepackage{pgfplots}
\pgfplotsset{compat=1.18}
\begin{document}
\begin{tikzpicture}
  \begin{axis}
    \addplot {x^2};
  \end{axis}
\end{tikzpicture}
\end{document}
`;

test("a pgfplots picture in an amsart paper with fancyhdr renders, and its canvas is read only", async ({
  start,
  desktop,
}) => {
  const project = desktop.home.write({ "main.tex": PGFPLOTS }, "paper");
  const orvu = await openIn(start, project, "visual");
  await (await orvu.find(SHOWN)).click();
  await orvu.press("Ctrl+Alt+E");
  await orvu.waitForText("Read only", ".cm-tikz-toolbar");
  await orvu.waitForText("The canvas is read only because line 2 uses", ".cm-tikz-status");
});

test("Insert Flowchart makes a diagram whose PDF holds its labels, and keeps it beside the user's own PDF", async ({
  start,
  desktop,
}) => {
  const project = desktop.home.write(
    {
      "main.tex": "\\documentclass{article}\n\\begin{document}\nText.\n\n\\end{document}\n",
      "diagrams/flowchart.pdf": "%PDF-1.4 the user's own\n",
    },
    "paper",
  );
  const orvu = await start({ project });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+End", "ArrowUp");
  await orvu.runFromPalette("Insert flowchart");
  const pdf = join(project, "diagrams/flowchart-2.pdf");
  await waitFor("the new diagram's PDF", () => existsSync(pdf) && statSync(pdf).size > 1000);
  expect(orvu.read("diagrams/flowchart.pdf")).toBe("%PDF-1.4 the user's own\n");
  expect(orvu.read("diagrams/flowchart-2.mmd")).toContain("flowchart LR");
  await orvu.press("Ctrl+S");
  expect(await savedText(orvu, (text) => text.includes("includegraphics"))).toContain(
    "\\includegraphics[width=0.8\\linewidth]{diagrams/flowchart-2}",
  );
  // Its labels are text in the PDF, not outlines.
  const text = pdfText(pdf);
  expect(text).toContain("Question");
  expect(text).toContain("Collect data");
});

test("a diagram changed while the project was closed gets its PDF again on opening", async ({
  start,
  desktop,
}) => {
  const project = writeDiagram(desktop);
  const pdf = join(project, "diagrams/flow.pdf");
  writeFileSync(pdf, "%PDF-1.4 old\n");
  utimesSync(pdf, new Date(2000, 0, 1), new Date(2000, 0, 1));
  const orvu = await start({ project });
  await orvu.find(".cm-editor.cm-focused");
  // In source mode no figure is drawn: the PDF comes from the refresh at opening.
  await waitFor("a fresh PDF", () => statSync(pdf).size > 1000);
  expect(readFileSync(pdf).subarray(0, 5).toString()).toBe("%PDF-");
});

test("a Mermaid file changed outside is taken in, and the next edit keeps that change", async ({
  start,
  desktop,
}) => {
  const { project, orvu, pdf } = await openDiagram(start, desktop);
  await waitFor("the diagram's PDF", () => existsSync(pdf) && pdfText(pdf).includes("Analyse"));

  // As a pull would: the text changes and the PDF falls behind it.
  writeFileSync(join(project, "diagrams/flow.mmd"), `${FLOW}  C --> E[Pulled in]\n`);
  await waitFor("a PDF of the pulled text", () => pdfText(pdf).includes("Pulled in"), 30_000);

  await orvu.click("Edit diagram");
  await orvu.find('textarea[aria-label="Mermaid source in diagrams/flow.mmd"]:focus');
  await orvu.press("Ctrl+End");
  // Half a line does not draw: the problem shown must leave the text field as it was.
  await orvu.type("  E --> F[Typed");
  await orvu.find(".cm-diagram-mermaid .cm-tikz-problem");
  await orvu.type(" here]\n");
  await orvu.press("Escape");
  await waitFor("the saved text", () => orvu.read("diagrams/flow.mmd").includes("F[Typed here]"));
  expect(orvu.read("diagrams/flow.mmd")).toContain("Pulled in");
});

test("a sequence diagram's PDF follows its text, and a syntax error keeps the old PDF", async ({
  start,
  desktop,
}) => {
  const { orvu, pdf } = await openDiagram(start, desktop);
  // The figure is drawn anew once its first PDF is there.
  await waitFor("the diagram's PDF", () => existsSync(pdf) && pdfText(pdf).includes("Analyse"));
  // The key opens the editor of the selected figure, whose widget the selection drew anew.
  await (await orvu.find('img[alt="Mermaid diagram from diagrams/flow.mmd"]')).click();
  await orvu.find(".cm-diagram-mermaid.cm-block-selected");
  await orvu.press("Ctrl+Alt+E");
  await orvu.find('textarea[aria-label="Mermaid source in diagrams/flow.mmd"]:focus');
  await orvu.press("Ctrl+A");
  await orvu.type("sequenceDiagram\n  Alice->>Bob: Hello Bob\n  Bob-->>Alice: Hello Alice\n");
  await waitFor(
    "the sequence in the PDF",
    () => existsSync(pdf) && pdfText(pdf).includes("Hello Bob"),
  );
  const good = readFileSync(pdf);

  await orvu.type("  Alice->>>\n");
  await orvu.find(".cm-diagram-mermaid .cm-tikz-problem");
  await waitFor("the broken text saved", () => orvu.read("diagrams/flow.mmd").includes(">>>"));
  await orvu.press("Escape");
  await orvu.waitForText("Line 4", ".cm-diagram-mermaid .cm-tikz-problem");
  expect(readFileSync(pdf).equals(good)).toBe(true);
  expect(await orvu.count('img[alt="Mermaid diagram from diagrams/flow.mmd"]')).toBe(1);
});

const POSITIONED = (libraries: string) => String.raw`\documentclass{article}
\usepackage{tikz}
${libraries}\begin{document}
\begin{tikzpicture}
  \node[draw] (a) {A};
  \node[draw, right=of a] (b) {B};
\end{tikzpicture}
\end{document}
`;

test("a missing TikZ library, once loaded, clears the error and leaves the picture's text alone", async ({
  start,
  desktop,
}) => {
  const project = desktop.home.write({ "main.tex": POSITIONED("") }, "paper");
  const orvu = await openIn(start, project, "blocks");
  await orvu.find(".cm-tikz-problem");
  expect(await orvu.count(SHOWN)).toBe(0);

  const mended = POSITIONED("\\usetikzlibrary{positioning}\n");
  writeFileSync(join(project, "main.tex"), mended);
  await orvu.find(SHOWN);
  await waitFor("the error gone", async () => (await orvu.count(".cm-tikz-problem")) === 0);
  expect(orvu.read("main.tex")).toBe(mended);
});

const LOOPING = (body: string) => String.raw`\documentclass{article}
\usepackage{tikz}
\begin{document}
\begin{tikzpicture}
  ${body}
\end{tikzpicture}
\end{document}
`;

test("a picture that loops ends at once when corrected, and leaves no TeX behind", async ({
  start,
  desktop,
}) => {
  const project = desktop.home.write({ "main.tex": LOOPING("\\def\\x{\\x}\\x") }, "paper");
  const orvu = await openIn(start, project, "blocks");
  // The picture's own TeX, not the document's build.
  const tex = () => runsOf(orvu.process.pid, "-jobname=snippet");
  await waitFor("TeX looping", () => tex().length > 0, 30_000);

  writeFileSync(join(project, "main.tex"), LOOPING("\\node (a) {Fixed};"));
  await orvu.find(SHOWN);
  await waitFor("no TeX left", () => tex().length === 0, 10_000);
});

test("a picture comes from the cache after a restart, also with a PNG in a beamer frame", async ({
  start,
  desktop,
}) => {
  const main = String.raw`\documentclass{beamer}
\usepackage{tikz}
\begin{document}
\begin{frame}
\begin{tikzpicture}
  \node (a) {\includegraphics[width=2cm]{example-image.png}};
  \draw (a.south west) rectangle (a.north east);
\end{tikzpicture}
\end{frame}
\end{document}
`;
  const project = desktop.home.write({ "main.tex": main }, "paper");
  let orvu = await openIn(start, project, "blocks");
  await orvu.find(SHOWN);
  const cache = join(project, ".orvu/build/snippets/cache");
  const kept = readdirSync(cache).sort();
  expect(kept.some((name) => name.endsWith(".pdf"))).toBe(true);
  const written = kept.map((name) => statSync(join(cache, name)).mtimeMs);
  // So that the picture takes its room before it comes.
  const sizes = await orvu.browser.execute(() => localStorage.getItem("orvu.pictureSizes"));
  expect(Object.keys(JSON.parse(sizes ?? "{}"))).toHaveLength(1);
  await orvu.quit();

  orvu = await openIn(start, project, "blocks");
  await orvu.find(SHOWN);
  expect(readdirSync(cache).sort()).toEqual(kept);
  expect(kept.map((name) => statSync(join(cache, name)).mtimeMs)).toEqual(written);
  expect(
    existsSync(join(project, ".orvu/build/snippets/work"))
      ? readdirSync(join(project, ".orvu/build/snippets/work"))
      : [],
  ).toEqual([]);
});

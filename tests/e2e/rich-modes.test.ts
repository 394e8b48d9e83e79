import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import type { Desktop } from "./harness/desktop";
import type { Orvu, StartOptions } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";
import { AUTHOR, commitFiles, git, trackedProject } from "./sync-steps";

const HOSTILE = "<img src=x onerror=alert(1)>";

const PAPER = {
  "main.tex": String.raw`\documentclass{article}
\usepackage{amsmath,amsthm}
\newtheorem{theorem}{Theorem}
\newcommand{\tool}{Orvu}
\title{Tides on the Shelf}
\author{Ada Lovelace}
\begin{document}
\maketitle
\input{intro}
\input{method}
\bibliographystyle{plain}
\bibliography{refs}
\end{document}
`,
  "intro.tex": String.raw`\section{Introduction}\label{sec:intro}
The shelf sea answers the \emph{ocean tide} with an amplitude $a = F / k$,
as \textbf{Section}~\ref{sec:method} and \cite{munk} show, written with \tool.

\begin{theorem}\label{thm:one}
Every tide $\eta$ has a phase $\varphi \in [0, 2\pi)$.
\end{theorem}
A last line of the introduction. % ${HOSTILE}
`,
  "method.tex": String.raw`\section{Method}\label{sec:method}
We solve
\begin{equation}\label{eq:wave}
  \eta(t) = a \cos(\omega t - \varphi)
\end{equation}
and compare \eqref{eq:wave} with Theorem~\ref{thm:one}.
\subsection{${HOSTILE}}
Some text, \textit{${HOSTILE}} and $\href{javascript:alert(1)}{x}$ too.
`,
  "refs.bib":
    "@article{munk,\n  author = {Munk, Walter},\n  title = {Tides},\n  year = {1966}\n}\n",
};

/** The top of the cursor in the window, or null while none is drawn. */
function cursorTop(orvu: Orvu): Promise<number | null> {
  return orvu.browser.execute(() => {
    const cursor = document.querySelector(".cm-editor.cm-focused .cm-cursor-primary");
    return cursor ? cursor.getBoundingClientRect().top : null;
  });
}

function lineBox(orvu: Orvu, which: "first" | "last"): Promise<{ top: number; bottom: number }> {
  return orvu.browser.execute((which) => {
    const lines = document.querySelectorAll(".cm-editor.cm-focused .cm-content > .cm-line");
    const { top, bottom } = lines[which === "first" ? 0 : lines.length - 1].getBoundingClientRect();
    return { top, bottom };
  }, which);
}

async function openFile(orvu: Orvu, name: string): Promise<void> {
  await orvu.runFromPalette(name);
  await orvu.waitForText(name, "h1");
  await orvu.find(".cm-editor.cm-focused");
}

/** Arrows down to the file's end: every press before it must move the cursor down. */
async function arrowThrough(orvu: Orvu, presses: number): Promise<void> {
  await orvu.press("Ctrl+Home");
  // The cursor is drawn a frame after it moved: wait until it stands on the first line.
  let last = await waitFor("the cursor on the first line", async () => {
    const [top, line] = [await cursorTop(orvu), await lineBox(orvu, "first")];
    return top !== null && top >= line.top && top < line.bottom && top;
  });
  for (let press = 0; press < presses; press++) {
    await orvu.press("ArrowDown");
    const moved = await waitFor(`the cursor to leave ${last}`, async () => {
      const top = (await cursorTop(orvu)) ?? last;
      if (top !== last) return { top };
      const line = await lineBox(orvu, "last");
      return top >= line.top && top < line.bottom && { top: null };
    });
    if (moved.top === null) return;
    expect(moved.top).toBeGreaterThan(last);
    last = moved.top;
  }
}

for (const mode of ["blocks", "visual"] as const) {
  test(`a paper in ${mode} mode reads as printed, and is arrowed through without a change`, async ({
    start,
  }) => {
    const orvu = await start({ project: PAPER });
    await orvu.changeSettings({ editorMode: mode, dimParagraphs: false });
    await openFile(orvu, "intro.tex");
    // In Blocks mode the heading under the cursor shows its source.
    await orvu.press("ArrowDown");
    await orvu.waitForText("Introduction", ".cm-rendered-heading");
    await orvu.find(".cm-math .katex");
    await orvu.find(".cm-chip-cite");
    await waitFor("no markup in the prose", async () => {
      const shown = await orvu.text(".cm-content");
      return !/\\(section|emph|textbf|cite|ref)\b/.test(shown) && shown.includes("Orvu");
    });
    await arrowThrough(orvu, 12);

    await openFile(orvu, "method.tex");
    await orvu.press("ArrowDown");
    await orvu.waitForText(HOSTILE, ".cm-rendered-heading");
    expect(await orvu.count(".cm-content img:not(.cm-widgetBuffer), .cm-content [onerror]")).toBe(
      0,
    );
    expect(await orvu.count(".cm-content a[href]")).toBe(0);
    await arrowThrough(orvu, 12);

    for (const [name, text] of Object.entries(PAPER)) expect(orvu.read(name)).toBe(text);
  });
}

/** Counts the times the text loses the focus from now on. */
function countBlurs(): void {
  const counted = window as unknown as { blurs: number };
  counted.blurs = 0;
  document.querySelector(".cm-content")?.addEventListener("blur", () => (counted.blurs += 1));
}

/**
 * Clicks each control in turn, with the cursor in a paragraph of Source mode to begin with, and
 * after each click waits for what it shows, sees that the text never lost the focus, and types a
 * letter that must land after the ones before.
 */
async function typeBetweenClicks(
  start: (options?: StartOptions) => Promise<Orvu>,
  clicks: readonly { click: string; shows: string }[],
): Promise<void> {
  const body = "\\documentclass{article}\n\\begin{document}\nThe tide turns.\n\\end{document}\n";
  const orvu = await start({ project: { "main.tex": body } });
  await orvu.changeSettings({ editorMode: "source" });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+End", "ArrowUp", "ArrowUp", "End");
  let typed = "";
  for (const [index, { click, shows }] of clicks.entries()) {
    await orvu.browser.execute(countBlurs);
    await (await orvu.find(click)).click();
    await orvu.find(shows);
    // Each blur would draw the rich modes again, inside the click's frame, and again on return.
    expect(
      await orvu.browser.execute(() => (window as unknown as { blurs: number }).blurs),
      click,
    ).toBe(0);
    typed += "abcdefghij"[index];
    await orvu.type(typed.at(-1) ?? "");
    await orvu.press("Ctrl+S");
    const saved = body.replace("turns.", `turns.${typed}`);
    await waitFor(
      `"${typed}" typed after a click on ${click}`,
      () => orvu.read("main.tex") === saved,
    );
  }
}

/** A click on the editor-mode switch's choice `title`, and the switch showing it chosen. */
function modeClick(title: string): { click: string; shows: string } {
  return {
    click: `[aria-label="Editor mode"] button[title^="${title} mode"]`,
    shows: `[aria-label="Editor mode"] [aria-checked=true][title^="${title} mode"]`,
  };
}

test("a click on the mode switch never takes the focus from the text", async ({ start }) => {
  await typeBetweenClicks(start, [modeClick("Visual"), modeClick("Blocks"), modeClick("Source")]);
});

/** A chapter of `count` sections of nine lines, each with a formula, a reference and a comment. */
function longChapter(count: number): string {
  const section = (index: number) => String.raw`\section{Tides ${index}}\label{sec:${index}}
The shelf sea answers the \emph{ocean tide} with an amplitude $a = F / k$,
as Section~\ref{sec:${index}} shows. % to be checked

\begin{equation}
  \eta(t) = a \cos(\omega t - \varphi)
\end{equation}
\noindent The phase lags behind the forcing.

`;
  const body = Array.from({ length: count }, (_, index) => section(index)).join("");
  return `\\documentclass{article}\n\\begin{document}\n${body}\\end{document}\n`;
}

test("a switch of mode keeps the cursor and its place on screen in a long chapter", async ({
  start,
}) => {
  const text = longChapter(400);
  const orvu = await start({ project: { "main.tex": text } });
  await orvu.changeSettings({ editorMode: "source", dimParagraphs: false });
  await orvu.clickSection(200);
  await orvu.press("ArrowDown", "Home");
  // Taken once the view has come to rest on the section, which a loaded machine may take a while.
  const top = await waitFor("the cursor at rest in the text", async () => {
    const [first, second] = [await cursorTop(orvu), await cursorTop(orvu)];
    return first !== null && first === second && first;
  });
  const near = async () => Math.abs(((await cursorTop(orvu)) ?? Infinity) - top) <= 2;
  // Twice round, as a place taken anew at each switch would creep by a rounded pixel each time.
  const round = ["Blocks", "Visual", "Source", "Visual", "Blocks"];
  for (const title of [...round, "Source", ...round]) {
    const { click, shows } = modeClick(title);
    await (await orvu.find(click)).click();
    await orvu.find(shows);
    await waitFor(`the cursor where it was on screen in ${title} mode`, near);
  }
  // By now the rest of the chapter is drawn too, and the cursor stayed in its place in the text.
  await orvu.type("Kept ");
  await orvu.press("Ctrl+S");
  const at = text.indexOf("\nThe shelf sea answers", text.indexOf("{Tides 199}")) + 1;
  const kept = `${text.slice(0, at)}Kept ${text.slice(at)}`;
  await waitFor("the typed word in the saved file", () => orvu.read("main.tex") === kept);
  expect(await near()).toBe(true);
});

/**
 * Runs in the page: whether the main editor's cursor stands on screen on a line whose text
 * matches `line`.
 */
function cursorOnLine(line: string): boolean {
  const scroller = document.querySelector(".cm-scroller");
  const cursor = scroller?.querySelector(".cm-cursor-primary");
  if (!scroller || !cursor) return false;
  const frame = scroller.getBoundingClientRect();
  const spot = cursor.getBoundingClientRect();
  if (spot.top < frame.top || spot.bottom > frame.bottom) return false;
  const shown = document.elementFromPoint(spot.left + 1, (spot.top + spot.bottom) / 2);
  return new RegExp(line).test(shown?.closest(".cm-line")?.textContent ?? "");
}

/**
 * Runs in the page: watches every frame until the main editor has not scrolled or changed its
 * height for `still` frames in a row, and answers how many of them did not show the cursor on
 * `line`.
 */
async function framesAwayFrom(line: string, still: number, onLine: typeof cursorOnLine) {
  const scroller = document.querySelector(".cm-scroller") as HTMLElement;
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  let [away, unchanged, frames] = [0, 0, 0];
  let last = "";
  while (unchanged < still && frames < 20 * still) {
    await frame();
    frames++;
    const now = `${scroller.scrollTop} ${scroller.scrollHeight}`;
    unchanged = now === last ? unchanged + 1 : 0;
    last = now;
    if (!onLine(line)) away++;
  }
  return { away, frames };
}

test("a jump through the outline right after a switch of mode stays where it went", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": longChapter(400) } });
  await orvu.changeSettings({ editorMode: "source", dimParagraphs: false });
  await orvu.clickSection(301);
  await orvu.press("ArrowDown", "Home");
  const onLine = (line: string) =>
    orvu.browser.execute(`return (${cursorOnLine.toString()})(arguments[0])`, line);
  await waitFor("the cursor in section 300", () => onLine("shelf sea"));
  const watch = `return (${framesAwayFrom.toString()})(arguments[0], arguments[1], ${cursorOnLine.toString()})`;
  for (const [title, section] of [
    ["Visual", 50],
    ["Blocks", 350],
    ["Source", 120],
    ["Blocks", 10],
  ] as const) {
    await (await orvu.find(modeClick(title).click)).click();
    await orvu.clickSection(section + 1);
    // The heading of the section, which the rich modes show without its command.
    const heading = `Tides ${section}(?!\\d)`;
    await waitFor(`the cursor on section ${section} in ${title} mode`, () => onLine(heading));
    // Held once the drawing has come to rest: a second of frames without a scroll or a new height.
    const watched = await orvu.browser.execute(watch, heading, 60);
    expect(watched, `${title} mode, section ${section}`).toMatchObject({ away: 0 });
  }
});

test("a click on the toolbar's toggles never takes the focus from the text", async ({ start }) => {
  const toggle = (label: string, pressed: boolean) => ({
    click: `header [aria-label="${label}"]`,
    shows: `header [aria-label="${label}"][aria-pressed=${pressed}]`,
  });
  // In Visual mode, which draws itself again when the text loses the focus; each toggle both ways.
  await typeBetweenClicks(start, [
    modeClick("Visual"),
    toggle("Focus", false),
    toggle("Focus", true),
    toggle("Preview", false),
    toggle("Preview", true),
    { click: 'header [aria-label="Hide sidebar"]', shows: 'header [aria-label="Show sidebar"]' },
    { click: 'header [aria-label="Show sidebar"]', shows: 'header [aria-label="Hide sidebar"]' },
  ]);
});

test("marks typed as in plain text become LaTeX in Blocks mode", async ({ start }) => {
  const body = "\\documentclass{article}\n\\begin{document}\n\n\\end{document}\n";
  const orvu = await start({ project: { "main.tex": body } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.type("Tides % named later");
  await orvu.press("Home");
  await orvu.type("## ");
  await orvu.press("End", "Enter");
  await orvu.type("Some **bold** and *slanted* words.");
  await orvu.press("Ctrl+S");
  const wanted =
    "\\subsection{Tides} % named later\nSome \\textbf{bold} and \\emph{slanted} words.";
  const whole = body.replace("\n\n", `\n${wanted}\n`);
  await waitFor("the shortcuts in the saved file", () => orvu.read("main.tex") === whole);
});

function pdfText(orvu: Orvu): string {
  const pdf = join(orvu.project, ".orvu/build/main.preview.pdf");
  return existsSync(pdf) ? execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" }) : "";
}

test("a list, a heading and a citation typed in Blocks mode are clean LaTeX that builds", async ({
  start,
}) => {
  const body =
    "\\documentclass{article}\n\\begin{document}\n\n\\bibliographystyle{plain}\n\\bibliography{refs}\n\\end{document}\n";
  const orvu = await start({ project: { "main.tex": body, "refs.bib": PAPER["refs.bib"] } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.type("- one");
  await orvu.press("Enter");
  await orvu.type("two");
  await orvu.press("Enter");
  await orvu.type("three");
  await orvu.press("Tab", "Shift+Tab", "Enter", "Enter");
  await orvu.type("## Tides");
  await orvu.press("End", "Enter");
  await orvu.type("Some **bold** words, as ");
  await orvu.type("@");
  await orvu.find(".cm-visual-popover .cm-visual-search");
  await orvu.type("munk");
  await orvu.waitForText("munk", ".cm-visual-result-key");
  await orvu.press("Enter", "Enter");
  await orvu.type(" shows.");
  await orvu.press("Ctrl+S");
  const wanted = [
    "\\begin{itemize}",
    "  \\item one",
    "  \\item two",
    "  \\item three",
    "\\end{itemize}",
    "\\subsection{Tides}",
    "Some \\textbf{bold} words, as \\cite{munk} shows.",
  ].join("\n");
  const whole = body.replace("\n\n", `\n${wanted}\n`);
  await waitFor("the typed LaTeX in the saved file", () => orvu.read("main.tex") === whole).catch(
    () => expect(orvu.read("main.tex")).toBe(whole),
  );
  const typeset = await waitFor(
    "the citation in the PDF",
    () => {
      const text = pdfText(orvu);
      return text.includes("Munk") && text.includes("shows") && text;
    },
    90_000,
  );
  expect(typeset).toMatch(/as \[1\] shows/);
});

test("a reference typed with @ in Blocks mode is found among the labels of another open file", async ({
  start,
}) => {
  const orvu = await start({ project: PAPER });
  await orvu.changeSettings({ editorMode: "blocks" });
  await openFile(orvu, "method.tex");
  await openFile(orvu, "intro.tex");
  await orvu.press("Ctrl+End");
  await orvu.type("See @");
  await orvu.find(".cm-visual-popover .cm-visual-search:focus");
  await orvu.press("Tab");
  await orvu.find('.cm-visual-search[placeholder="Search labels"]');
  await orvu.type("meth");
  await orvu.waitForText("Method", ".cm-visual-result-detail");
  expect(await orvu.text(".cm-visual-result-title")).toMatch(/^Section\b/);
  expect(await orvu.text(".cm-visual-result-key")).toBe("sec:method");
  await orvu.press("Enter", "Enter", "Ctrl+S");
  const wanted = `${PAPER["intro.tex"]}See \\ref{sec:method}`;
  await waitFor("the reference in the saved file", () => orvu.read("intro.tex") === wanted).catch(
    () => expect(orvu.read("intro.tex")).toBe(wanted),
  );
});

test("typing over hidden markup in Visual mode keeps it whole, and Undo brings the text back", async ({
  start,
}) => {
  const text =
    "\\documentclass{article}\n\\begin{document}\n\\section{Tides and waves}\nSome \\textbf{bold} plain words.\n\\end{document}\n";
  const orvu = await start({ project: { "main.tex": text } });
  await orvu.changeSettings({ editorMode: "visual" });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.waitForText("bold", ".cm-visual-bold");
  await orvu.press("ArrowDown", "Home");
  // To after the "b" of "bold", where one press crosses the hidden opening markup; then over
  // the hidden closing brace to the end of " plain".
  await orvu.press(...Array<string>(6).fill("ArrowRight"));
  await orvu.press(...Array<string>(9).fill("Shift+ArrowRight"));
  await orvu.type("X");
  // In the heading, after "Tides".
  await orvu.press("ArrowUp", "Home", ...Array<string>(5).fill("ArrowRight"));
  await orvu.press("Enter");
  await orvu.press("Ctrl+S");
  const edited = text
    .replace("\\textbf{bold} plain", "\\textbf{bX}")
    .replace("\\section{Tides and waves}", "\\section{Tides}\n and waves");
  await waitFor("the edits in the saved file", () => orvu.read("main.tex") === edited).catch(() =>
    expect(orvu.read("main.tex")).toBe(edited),
  );
  await orvu.press("Ctrl+Z", "Ctrl+Z", "Ctrl+S");
  await waitFor("the text as it was", () => orvu.read("main.tex") === text);
});

test("Enter inside a bold argument in Visual mode gives a line of its own until the cursor leaves it", async ({
  start,
}) => {
  const text =
    "\\documentclass{article}\n\\begin{document}\nSome \\textbf{bold words} here.\nNext line.\n\\end{document}\n";
  const orvu = await start({ project: { "main.tex": text } });
  await orvu.changeSettings({ editorMode: "visual" });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.waitForText("bold words", ".cm-visual-bold");
  const lines = () =>
    orvu.browser.execute(() =>
      Array.from(document.querySelectorAll(".cm-content .cm-line"), (line) =>
        (line.textContent ?? "").trim(),
      ),
    );
  const shows = (...wanted: string[]) =>
    waitFor(`the lines ${wanted.join(" / ")}`, async () => {
      const shown = await lines();
      return wanted.every((line) => shown.includes(line));
    });
  await shows("Some bold words here. Next line.");
  await (await orvu.find(".cm-visual-bold")).click();
  // To after "bold": one press crosses the hidden opening markup with the "b".
  await orvu.press("Home", ...Array<string>(9).fill("ArrowRight"), "Enter");
  await shows("Some bold", "words here. Next line.");
  await orvu.type("X");
  await shows("Some bold", "X words here. Next line.");
  await orvu.press("ArrowUp");
  await shows("Some bold X words here. Next line.");
  await orvu.press("Ctrl+S");
  const edited = text.replace("bold words", "bold\nX words");
  await waitFor("the new line in the saved file", () => orvu.read("main.tex") === edited).catch(
    () => expect(orvu.read("main.tex")).toBe(edited),
  );
});

test("Visual mode shows the source of what is typed and of a line made by Enter, opens a gap line to the cursor, and a formula's lines without their indentation", async ({
  start,
}) => {
  const body = [
    "Some \\textbf{bold words} here. % a note",
    "\\vspace{2em}",
    "Next line.",
    "\\begin{align}",
    "  a &= b",
    "\\end{align}",
    "End.",
  ];
  const text = `\\documentclass{article}\n\\usepackage{amsmath}\n\\begin{document}\n${body.join("\n")}\n\\end{document}\n`;
  const orvu = await start({ project: { "main.tex": text } });
  await orvu.changeSettings({ editorMode: "visual" });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.waitForText("bold words", ".cm-visual-bold");
  await (await orvu.find(".cm-visual-bold")).click();
  await orvu.press("Home");
  await orvu.type("\\frob");
  await orvu.waitForText("\\frob", ".cm-visual-source");
  await orvu.type("{x} ");
  await orvu.waitForText("\\frob", ".cm-visual-command-name");
  // The line typed on shows its comment as it is written, until the cursor leaves it.
  const otherSource = ".cm-visual-source:not(.cm-visual-comment-source)";
  await waitFor("no other source shown", async () => (await orvu.count(otherSource)) === 0);
  await orvu.waitForText("% a note", ".cm-visual-comment-source");

  await orvu.press("ArrowDown");
  await orvu.waitForText("\\vspace{2em}", ".cm-visual-gap-open .cm-visual-gap-source");
  await orvu.find('.cm-visual-comment[aria-label="Comment: a note"]');
  await orvu.press("ArrowDown");
  await waitFor("the gap line closed", async () => (await orvu.count(".cm-visual-gap-open")) === 0);
  await orvu.press("ArrowDown");
  await orvu.find(".cm-block-math-line");
  await waitFor("the formula's lines without their indentation", async () => {
    const shown = await orvu.browser.execute(() =>
      Array.from(document.querySelectorAll(".cm-block-math-line"), (line) => line.textContent),
    );
    return shown.length === 1 && shown[0] === "a &= b";
  });
  await orvu.press("Ctrl+S");
  const edited = text.replace("Some \\textbf", "\\frob{x} Some \\textbf");
  await waitFor(
    "the typed command in the saved file",
    () => orvu.read("main.tex") === edited,
  ).catch(() => expect(orvu.read("main.tex")).toBe(edited));

  // The line that Enter makes shows its comment as it is written, until the cursor leaves it.
  await (await orvu.find(".cm-visual-bold")).click();
  await orvu.press("Enter");
  await orvu.waitForText("% a note", ".cm-visual-comment-source");
  await orvu.press("ArrowUp");
  await orvu.find('.cm-visual-comment[aria-label="Comment: a note"]');
  expect(await orvu.count(".cm-visual-comment-source")).toBe(0);
});

test("a search in Visual mode shows a formula's source until it closes, and a gap line's comment is told in a remark", async ({
  start,
}) => {
  const body = ["First $x^2 + y$ words.", "\\vspace{1em} % why the gap", "Second words."];
  const text = `\\documentclass{article}\n\\begin{document}\n${body.join("\n")}\n\\end{document}\n`;
  const orvu = await start({ project: { "main.tex": text } });
  await orvu.changeSettings({ editorMode: "visual" });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.find(".cm-math .katex");
  await orvu.waitForText("why the gap", ".cm-visual-remark .cm-visual-hover-text");
  expect(await orvu.count(".cm-visual-comment")).toBe(0);

  await orvu.press("Ctrl+F");
  await orvu.type("x^2");
  await orvu.waitForText("$x^2 + y$", ".cm-visual-math-source");
  await orvu.press("Escape");
  await orvu.find(".cm-editor.cm-focused");
  await waitFor(
    "the formula drawn again",
    async () => (await orvu.count(".cm-visual-math-source")) === 0,
  );
  await orvu.find(".cm-math .katex");

  // The remark opens the gap line, with the cursor in its comment.
  await (await orvu.find(".cm-visual-remark-mark")).click();
  await orvu.waitForText("% why the gap", ".cm-visual-comment-source");
  await orvu.type("!");
  await orvu.press("Ctrl+S");
  const edited = text.replace("% why", "%! why");
  await waitFor(
    "the comment edited in the saved file",
    () => orvu.read("main.tex") === edited,
  ).catch(() => expect(orvu.read("main.tex")).toBe(edited));
});

/** A main file whose preamble the page header stands for. */
const HEADED = [
  "\\documentclass{article}",
  "\\usepackage{geometry}",
  "\\title{Tides}",
  "\\author{Ada Lovelace}",
  "\\begin{document}",
  "\\maketitle",
  "Body text.",
  "\\end{document}",
  "",
].join("\n");

/** Starts on `HEADED` in Blocks mode, once its header shows. */
async function withHeader(start: (options: StartOptions) => Promise<Orvu>): Promise<Orvu> {
  const orvu = await start({ project: { "main.tex": HEADED } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.waitForText("Tides", ".cm-page-header .cm-header-title");
  return orvu;
}

test("the page header edits the title, guards the preamble and opens it for a search", async ({
  start,
}) => {
  const text = HEADED;
  const orvu = await withHeader(start);
  expect(await orvu.count(".cm-preamble-line")).toBe(0);

  await (await orvu.find(".cm-page-header .cm-header-title")).click();
  await orvu.press("Ctrl+A");
  await orvu.type("Tides and waves");
  await orvu.press("Enter");
  await orvu.find(".cm-editor.cm-focused");
  // From the body's first character, Backspace has nothing of its own to take.
  await orvu.press("Ctrl+Home", "Backspace", "Backspace", "Ctrl+S");
  const titled = text.replace("\\title{Tides}", "\\title{Tides and waves}");
  await waitFor("the new title in the saved file", () => orvu.read("main.tex") === titled).catch(
    () => expect(orvu.read("main.tex")).toBe(titled),
  );

  await orvu.press("Ctrl+F");
  await orvu.type("geometry");
  await orvu.find(".cm-preamble-line");
  await orvu.waitForText("\\usepackage{geometry}", ".cm-content");
  await orvu.press("Escape");
  await orvu.find(".cm-editor.cm-focused");
  await waitFor("the header back", async () => (await orvu.count(".cm-preamble-line")) === 0);
  await orvu.find(".cm-page-header");
  expect(orvu.read("main.tex")).toBe(titled);
});

/** The classes of the element that has the focus. */
function focused(orvu: Orvu): Promise<string> {
  return orvu.browser.execute(() => document.activeElement?.className ?? "");
}

test("ArrowUp and ArrowDown go between the page header's rows and the body, and never stick", async ({
  start,
}) => {
  const text = HEADED;
  const orvu = await withHeader(start);
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("ArrowUp");
  await waitFor("the title field", async () => (await focused(orvu)).includes("cm-header-title"));
  // Nothing is above the title: the focus stays in the header.
  await orvu.press("ArrowUp");
  expect(await focused(orvu)).toContain("cm-header-title");
  await orvu.press("ArrowDown");
  await waitFor("the authors", async () => (await focused(orvu)).includes("cm-header-authors"));
  const stops: string[] = [];
  for (let press = 0; press < 4 && (await orvu.count(".cm-editor.cm-focused")) === 0; press++) {
    await orvu.press("ArrowDown");
    stops.push(await focused(orvu));
  }
  await orvu.find(".cm-editor.cm-focused");
  expect(stops.length).toBeLessThan(4);
  await orvu.type("New ");
  await orvu.press("Ctrl+S");
  const typed = text.replace("Body text.", "New Body text.");
  await waitFor("the typed text in the body", () => orvu.read("main.tex") === typed).catch(() =>
    expect(orvu.read("main.tex")).toBe(typed),
  );
});

test("a citation and a macro show their hover cards in Blocks mode", async ({ start }) => {
  const text = [
    "\\documentclass{article}",
    "\\newcommand{\\tool}{Orvu}",
    "\\begin{document}",
    "Written with \\tool, as \\cite{munk} and \\cite{nobody} show.",
    "",
    "\\bibliographystyle{plain}",
    "\\bibliography{refs}",
    "\\end{document}",
    "",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": text, "refs.bib": PAPER["refs.bib"] } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+End");
  // A card comes once the pointer has rested on a piece; a pointer that arrived while the
  // editor was still drawing moves there again.
  const card = (selector: string, wanted: RegExp) =>
    waitFor(`the card of ${selector}`, async () => {
      await orvu.browser.$(selector).moveTo();
      const shown = async () =>
        (await orvu.count(".cm-visual-hover")) > 0 &&
        wanted.test(await orvu.text(".cm-tooltip .cm-visual-hover"));
      return waitFor("the card", shown, 3_000).catch(() => false);
    });
  const cites = "//span[contains(@class, 'cm-chip-cite')]";
  await card(`(${cites})[1]`, /Citation.*munk.*Munk, Walter 1966 · Tides.*Double-click/s);
  await card(`(${cites})[2]`, /nobody · not in the bibliography/);
  await card(".cm-blocks-macro", /\\tool.*main\.tex:2.*Click to edit/s);
  expect(await orvu.count(".cm-chip-cite[title], .cm-blocks-macro[title]")).toBe(0);
  expect(orvu.read("main.tex")).toBe(text);
});

test("a figure's caption is edited in place in Blocks mode and builds", async ({ start }) => {
  const text = [
    "\\documentclass{article}",
    "\\usepackage{graphicx}",
    "\\begin{document}",
    "See Figure~\\ref{fig:tide}.",
    "\\begin{figure}",
    "  \\centering",
    "  \\includegraphics[width=0.5\\linewidth]{example-image}",
    "  \\caption{Old words} % from the first draft",
    "  \\label{fig:tide}",
    "\\end{figure}",
    "\\end{document}",
    "",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": text } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.waitForText("Old words", ".cm-block-figure .cm-block-caption");
  await (await orvu.find(".cm-block-figure .cm-block-caption")).click();
  await orvu.press("Ctrl+A");
  await orvu.type("The tide at the shelf % not a comment");
  await orvu.press("Enter", "Ctrl+S");
  await waitFor("the caption in the saved file", () =>
    orvu.read("main.tex").includes("\\caption{The tide at the shelf \\% not a comment}"),
  ).catch(() =>
    expect(orvu.read("main.tex")).toContain("\\caption{The tide at the shelf \\% not a comment}"),
  );
  expect(orvu.read("main.tex")).toContain("% from the first draft");
  const typeset = await waitFor(
    "the caption in the PDF",
    () => {
      const printed = pdfText(orvu);
      return printed.includes("shelf") && printed;
    },
    90_000,
  );
  expect(typeset).toMatch(/Figure 1: The tide at the shelf % not a comment/);
  expect(typeset).toMatch(/See Figure 1\./);
});

/** Screenshots in both themes, at a wide and a narrow width; the window is wide again after. */
async function themesAndWidths(orvu: Orvu, name: string): Promise<void> {
  await orvu.screenshots(name);
}

test("author-year chips under natbib read as the PDF prints each command", async ({ start }) => {
  const text = [
    "\\documentclass{article}",
    "\\usepackage[round,authoryear]{natbib}",
    "\\begin{document}",
    "As \\cite{moon} found, tides turn \\citep{moon}; see \\cite[ch.~2]{moon}.",
    "",
    "\\bibliographystyle{plainnat}",
    "\\bibliography{refs}",
    "\\end{document}",
    "",
  ].join("\n");
  const refs = "@article{moon, title={Tides}, journal={Sea}, author={Moon, Ada}, year={2020}}\n";
  const orvu = await start({ project: { "main.tex": text, "refs.bib": refs } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+End");
  await waitFor("the chips", async () => (await orvu.count(".cm-chip-cite")) === 3);
  const chips = await orvu.browser.execute(() =>
    [...document.querySelectorAll(".cm-chip-cite")].map((chip) => chip.textContent),
  );
  expect(chips).toEqual(["Moon (2020)", "(Moon, 2020)", "(Moon, 2020, ch. 2)"]);
  await themesAndWidths(orvu, "natbib-chips");
  const printed = await waitFor("the PDF", () => pdfText(orvu).includes("Moon") && pdfText(orvu));
  expect(printed.replace(/\s+/g, " ")).toContain(
    "As Moon (2020) found, tides turn (Moon, 2020); see (Moon, 2020, ch. 2).",
  );
});

test("a notes style numbers the chips of an included file on from the files before it, as the PDF does", async ({
  start,
}) => {
  const project = {
    "main.tex": [
      "\\documentclass{article}",
      "\\usepackage[notes,backend=biber]{biblatex-chicago}",
      "\\addbibresource{refs.bib}",
      "\\begin{document}",
      "Tides turn\\footnote{A note of our own.} often.\\autocite{moon}",
      "\\input{first}",
      "\\include{second}",
      "\\printbibliography",
      "\\end{document}",
      "",
    ].join("\n"),
    "first.tex": "The shelf answers.\\footcite{sun}\n",
    "second.tex": "Waves break\\footnote{Another note.} where\\autocite{star} it shoals.\n",
    "refs.bib": [
      "@book{moon, author={Moon, Ada}, title={Tides}, publisher={Sea}, year={2020}}",
      "@book{sun, author={Sun, Bo}, title={Shelves}, publisher={Sea}, year={2021}}",
      "@book{star, author={Star, Cy}, title={Shoals}, publisher={Sea}, year={2022}}",
      "",
    ].join("\n"),
  };
  const orvu = await start({ project });
  // The number of the footnote that holds each reference, as TeX printed it.
  const noteOf = (title: string) =>
    pdfText(orvu)
      .replace(/\s+/g, " ")
      .match(new RegExp(`(\\d+)\\. [^.]*, ${title}`))?.[1];
  const chipsAsPrinted = async (shoals: string) => {
    await waitFor("the PDF with its notes", () => noteOf("Shoals") === shoals, 120_000);
    await orvu.changeSettings({ editorMode: "blocks" });
    for (const [file, title] of [
      ["first.tex", "Shelves"],
      ["second.tex", "Shoals"],
    ]) {
      await openFile(orvu, file);
      await orvu.press("Ctrl+End");
      const wanted = (noteOf(title) ?? "").replace(/\d/g, (digit) => "⁰¹²³⁴⁵⁶⁷⁸⁹"[+digit]);
      const chip = () => orvu.text(".cm-chip-cite");
      await waitFor(`the chip of ${file}`, async () => (await chip()) === wanted).catch(async () =>
        expect(await chip()).toBe(wanted),
      );
    }
  };
  await chipsAsPrinted("5");
  expect(noteOf("Shelves")).toBe("3");

  // A footnote typed into the open main file moves the numbers of the files after it.
  await orvu.changeSettings({ editorMode: "source" });
  await openFile(orvu, "main.tex");
  await orvu.press("Ctrl+Home", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "Home");
  await orvu.type("First\\footnote{A new note.} ");
  await orvu.press("Ctrl+S");
  const typed = project["main.tex"].replace("Tides", "First\\footnote{A new note.} Tides");
  await waitFor("the note in the saved file", () => orvu.read("main.tex") === typed).catch(() =>
    expect(orvu.read("main.tex")).toBe(typed),
  );
  await chipsAsPrinted("6");
  expect(noteOf("Shelves")).toBe("4");
});

const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNoAAAAggCBd81ytgAAAABJRU5ErkJggg==",
  "base64",
);

test("a figure and a listing from the slash menu take the focus where they are filled in", async ({
  start,
}) => {
  const text = ["\\documentclass{article}", "\\begin{document}", "Tides.", "\\end{document}", ""];
  const orvu = await start({ project: { "main.tex": text.join("\n"), "figures/wave.png": PNG } });
  await orvu.changeSettings({ editorMode: "blocks" });
  const insert = async (query: string) => {
    await orvu.browser.$("//div[contains(@class, 'cm-line')][starts-with(., 'Tides.')]").click();
    await orvu.press("End", "Enter");
    await orvu.type(`/${query}`);
    await orvu.find("[role=option][aria-selected=true]");
    await orvu.press("Enter");
  };

  await insert("figure");
  await orvu.find(".cm-block-figure.cm-block-selected .cm-block-figure-file:focus");
  await themesAndWidths(orvu, "slash-figure-file");
  await orvu.find(".cm-block-figure-file:focus");
  await orvu.type("figures/wave.png");
  await orvu.press("Enter");
  await orvu.find(".cm-block-figure img.cm-block-image");
  await orvu.find(".cm-editor.cm-focused");

  await insert("code");
  await orvu.find(".cm-code-head .cm-code-language:focus");
  await themesAndWidths(orvu, "slash-code-language");
  await orvu.find(".cm-code-language:focus");
  // Escape gives the keyboard back to the listing's text.
  await orvu.press("Escape");
  await orvu.find(".cm-editor.cm-focused");
  await orvu.type("print(1)");
  await orvu.press("Ctrl+S");
  const blocks = [
    "\\includegraphics[width=0.8\\linewidth]{figures/wave.png}",
    "\\begin{lstlisting}[language=Python]\nprint(1)\n\\end{lstlisting}",
  ];
  await waitFor("both blocks in the saved file", () =>
    blocks.every((block) => orvu.read("main.tex").includes(block)),
  ).catch(() => expect(orvu.read("main.tex")).toContain(blocks.join("")));
});

test("a footnote and a macro's value are edited in their popovers in Visual mode", async ({
  start,
}) => {
  const text = [
    "\\documentclass{article}",
    "\\newcommand{\\tool}{Orvu}",
    "\\begin{document}",
    "Tides rise\\footnote{After the moon.} with \\tool{} in hand.",
    "\\end{document}",
    "",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": text } });
  await orvu.changeSettings({ editorMode: "visual" });
  await (await orvu.find(".cm-visual-footnote")).click();
  await orvu.find(".cm-visual-popover-note textarea:focus");
  await orvu.press("Ctrl+A");
  await orvu.type("After the moon % and the sun");
  await orvu.press("Enter");
  await waitFor("the popover closed", async () => (await orvu.count(".cm-visual-popover")) === 0);

  await orvu.waitForText("Orvu", ".cm-visual-macro");
  await (await orvu.find(".cm-visual-macro")).click();
  await orvu.find(".cm-visual-popover-macro input:focus");
  await orvu.press("Ctrl+A");
  await orvu.type("Orvu 2");
  await orvu.press("Enter", "Ctrl+S");
  const edited = text
    .replace("After the moon.}", "After the moon % and the sun\n}")
    .replace("{Orvu}", "{Orvu 2}");
  await waitFor("the edits in the saved file", () => orvu.read("main.tex") === edited).catch(() =>
    expect(orvu.read("main.tex")).toBe(edited),
  );
  const typeset = await waitFor(
    "the edits in the PDF",
    () => {
      const printed = pdfText(orvu);
      return printed.includes("Orvu 2") && printed;
    },
    90_000,
  );
  expect(typeset).toContain("in hand.");
  expect(typeset).toContain("After the moon");
});

test("text copied across an emphasis edge in Visual mode keeps its markup whole and builds", async ({
  start,
}) => {
  const text =
    "\\documentclass{article}\n\\begin{document}\nThe \\emph{ocean tide} turns.\n\\end{document}\n";
  const orvu = await start({ project: { "main.tex": text } });
  await orvu.changeSettings({ editorMode: "visual" });
  await orvu.waitForText("ocean tide", ".cm-visual-italic");
  // From the middle of the emphasis to the end of the line, over the hidden closing brace.
  await (await orvu.find(".cm-visual-italic")).click();
  await orvu.press("Shift+End", "Ctrl+C", "End", "Space", "Ctrl+V", "Ctrl+S");
  const line = await waitFor("the pasted text in the saved file", () => {
    const body = orvu.read("main.tex").split("\n")[2];
    return body !== "The \\emph{ocean tide} turns." && body;
  });
  expect(line).toMatch(/^The \\emph\{ocean tide\} turns\. \\emph\{[a-z ]*tide\} turns\.$/);
  const typeset = await waitFor(
    "the pasted text in the PDF",
    () => {
      const printed = pdfText(orvu);
      return printed.split("turns.").length === 3 && printed;
    },
    90_000,
  );
  expect(typeset).toContain("The ocean tide turns.");
  await orvu.press("Ctrl+Z", "Ctrl+Z", "Ctrl+S");
  await waitFor("the text as it was", () => orvu.read("main.tex") === text).catch(() =>
    expect(orvu.read("main.tex")).toBe(text),
  );
});

test("a setup command over several lines is one label in Blocks mode until the cursor enters", async ({
  start,
}) => {
  const text = [
    "\\documentclass{article}",
    "\\usepackage{hyperref}",
    "\\begin{document}",
    "\\hypersetup{",
    "  colorlinks,",
    "  linkcolor=blue}",
    "Tides rise twice a day.",
    "\\addcontentsline{toc}{section}{Tides",
    "  and waves}",
    "\\end{document}",
    "",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": text } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+End");
  const labels = () =>
    orvu.browser.execute(() =>
      [...document.querySelectorAll(".cm-blocks-setup")].map((label) => label.textContent),
    );
  await waitFor("both labels", async () => (await labels()).length === 2);
  expect(await labels()).toEqual([
    "∙ hypersetup colorlinks, linkcolor=blue",
    "∙ addcontentsline Tides and waves",
  ]);
  expect(await orvu.text(".cm-content")).not.toContain("linkcolor=blue}");
  // A press on a label puts the cursor at its start, and its lines come back.
  await (await orvu.browser.$$(".cm-blocks-setup"))[1].click();
  await waitFor("the source of the lines", async () =>
    (await orvu.text(".cm-content")).includes("and waves}"),
  );
  expect(await labels()).toEqual(["∙ hypersetup colorlinks, linkcolor=blue"]);
  await orvu.press("Ctrl+End");
  await waitFor("the label again", async () => (await labels()).length === 2);
  expect(orvu.read("main.tex")).toBe(text);
});

test("Blocks mode sizes declared text by half, shows symbols as typed, frames a boxed value, and puts a click on a formula beside it", async ({
  start,
}) => {
  const body = [
    "{\\Huge Huge words} and {\\tiny tiny} text, {\\bf bold} and {\\em slanted}.",
    "",
    "\\quotedblbase{}Wort\\grqq{} \\ldots so\\textemdash or \\boxy{} and \\acs{ssh}.",
    "%   spaced   words  ---",
    "",
    "Then $x^2$ grows.",
  ];
  const text = [
    "\\documentclass{article}",
    "\\usepackage{acronym}",
    "\\newcommand{\\boxy}{\\fbox{boxed}}",
    "\\begin{document}",
    ...body,
    "\\end{document}",
    "",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": text } });
  await orvu.changeSettings({ editorMode: "blocks", dimParagraphs: false });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+End");
  await orvu.waitForText("„Wort“ ...so–or boxed and ssh.", ".cm-content");
  await orvu.waitForText("% spaced words", ".cm-content");
  await orvu.find(".cm-blocks-macro-boxed");
  await orvu.find(".cm-blocks-acronym-undefined");
  const sizes = await orvu.browser.execute(() => {
    const size = (element: Element | null) =>
      element ? parseFloat(getComputedStyle(element).fontSize) : 0;
    const marks = [...document.querySelectorAll(".cm-blocks-styled")];
    return marks.slice(0, 2).map((mark) => size(mark) / size(mark.closest(".cm-line")));
  });
  expect(sizes[0]).toBeCloseTo(1.75, 1);
  expect(sizes[1]).toBeCloseTo(0.5, 1);
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    await orvu.screenshot(`blocks-styles-${theme}`);
  }
  // A click on the right of a formula puts the cursor after it, where typing goes on.
  const formula = await orvu.find(".cm-math");
  expect(await formula.getAttribute("class")).not.toContain("cm-math-editable");
  await formula.click({ x: Math.round((await formula.getSize("width")) / 2) - 2 });
  await orvu.waitForText("Then $x^2$ grows.", ".cm-content");
  await orvu.type("Z");
  await orvu.press("Ctrl+S");
  const typed = text.replace("$x^2$", "$x^2$Z");
  await waitFor("the typed letter in the saved file", () => orvu.read("main.tex") === typed);
});

test("both rich modes show escaped characters and a one-line abstract as the PDF prints them", async ({
  start,
}) => {
  const body = [
    String.raw`Type \textbackslash\{x\} now`,
    "",
    String.raw`\textbackslash{}emph\{x\} and`,
    "",
    String.raw`Costs 5\% \& more \~{} here`,
    "",
    String.raw`\begin{abstract}In brief.\end{abstract}`,
  ];
  const text = [
    "\\documentclass{article}",
    "\\begin{document}",
    ...body,
    "\\end{document}",
    "",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": text } });
  const printed = await waitFor(
    "the abstract in the PDF",
    () => {
      const pdf = pdfText(orvu);
      return pdf.includes("In brief.") && pdf.split("\n").map((line) => line.trim());
    },
    90_000,
  );
  const wanted = [
    String.raw`Type \{x} now`,
    String.raw`\emph{x} and`,
    "Costs 5% & more \u02dc here",
  ];
  expect(printed).toEqual(expect.arrayContaining([...wanted, "Abstract", "In brief."]));
  for (const mode of ["blocks", "visual"] as const) {
    await orvu.changeSettings({ editorMode: mode });
    await orvu.find(".cm-editor.cm-focused");
    await orvu.press("Ctrl+End");
    await orvu.find(".cm-block-abstract-head");
    const shown = await orvu.browser.execute(() =>
      [...document.querySelectorAll(".cm-content > .cm-line")].map((line) => line.textContent),
    );
    expect(shown).toEqual(expect.arrayContaining([...wanted, "In brief."]));
    await orvu.screenshot(`escaped-${mode}`);
  }
  expect(orvu.read("main.tex")).toBe(text);
});

test("a theorem and a proof written on one line show as theorems in Blocks mode, their bytes unchanged", async ({
  start,
}) => {
  const text = [
    "\\documentclass{article}",
    "\\usepackage{amsthm}",
    "\\newtheorem{theorem}{Theorem}",
    "\\begin{document}",
    String.raw`\begin{theorem}[Bound] A claim.\end{theorem}`,
    "",
    String.raw`\begin{proof}Short.\end{proof}`,
    "\\end{document}",
    "",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": text } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.find(".cm-block-qed");
  const shown = await orvu.browser.execute(() => ({
    heads: [...document.querySelectorAll(".cm-theorem-title")].map((head) => head.textContent),
    text: document.querySelector(".cm-content")?.textContent ?? "",
  }));
  expect(shown.heads).toEqual(["Theorem 1", "Proof"]);
  expect(shown.text).not.toMatch(/\{theorem\}|\{proof\}|\[Bound\]|∙/);
  await orvu.screenshot("one-line-theorem-blocks");
  await orvu.press("Ctrl+End");
  await orvu.press("Ctrl+Home");
  expect(orvu.read("main.tex")).toBe(text);
});

test("a command named by a \\let in the preamble and a theorem's number show in both rich modes as the PDF prints them", async ({
  start,
}) => {
  const text = [
    "\\documentclass{article}",
    "\\usepackage{amsmath,amsthm}",
    "\\newtheorem{theorem}{Theorem}",
    "\\let\\strong\\textbf",
    "\\begin{document}",
    "The \\strong{height} of the tide.",
    "",
    "\\begin{theorem}[Orvu's rule]",
    "Every spring is followed by a neap.",
    "\\end{theorem}",
    "\\end{document}",
    "",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": text } });
  const printed = await waitFor(
    "the theorem in the PDF",
    () => {
      const pdf = pdfText(orvu).replace(/\s+/g, " ");
      return pdf.includes("neap") && pdf;
    },
    90_000,
  );
  expect(printed).toContain("The height of the tide.");
  expect(printed).toMatch(/Theorem 1 \(Orvu.s rule\)\./);
  for (const mode of ["blocks", "visual"] as const) {
    await orvu.changeSettings({ editorMode: mode });
    await orvu.find(".cm-editor.cm-focused");
    await orvu.press("Ctrl+End");
    await orvu.find(".cm-theorem-head");
    const shown = await orvu.browser.execute(() => {
      const words = [...document.querySelectorAll(".cm-content span")].filter(
        (span) => span.textContent === "height",
      );
      return {
        weights: words.map((word) => getComputedStyle(word).fontWeight),
        heads: [...document.querySelectorAll(".cm-theorem-title")].map((head) => head.textContent),
        text: document.querySelector(".cm-content")?.textContent ?? "",
      };
    });
    expect(
      shown.weights.map(Number).some((weight) => weight >= 600),
      mode,
    ).toBe(true);
    expect(shown.heads, mode).toEqual(["Theorem 1"]);
    expect(shown.text, mode).not.toMatch(/\\strong|\{height\}/);
    await orvu.screenshot(`let-and-theorem-${mode}`);
  }
  expect(orvu.read("main.tex")).toBe(text);
});

test("markup in Blocks mode is a dot, and Visual mode marks a comment and its keys take markup and chips as seen", async ({
  start,
}) => {
  const body = [
    "Said here. % a note",
    "{\\bf Tides} rise \\vspace{2em} \\setcounter{page}{3} and \\enquote{fall}.\\\\ Again.",
    "",
    "See \\cite{munk} and \\textbf{bold} words.",
  ];
  const text = `\\documentclass{article}\n\\begin{document}\n${body.join("\n")}\n\\end{document}\n`;
  const orvu = await start({
    project: { "main.tex": text, "refs.bib": "@misc{munk, title={Tides}}\n" },
  });
  await orvu.changeSettings({ editorMode: "blocks", dimParagraphs: false });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+End");
  await orvu.waitForText("∙Tides rise ∙2em∙page3and “fall”.↵Again.", ".cm-content");
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    await orvu.screenshot(`markup-dots-${theme}`);
  }

  await orvu.changeSettings({ editorMode: "visual" });
  await orvu.waitForText("bold", ".cm-visual-bold");
  await orvu.find('.cm-visual-comment[aria-label="Comment: a note"]');
  await orvu.press("Ctrl+End", "ArrowUp", "End");
  // Before " words.": over the hidden brace, "d" goes; then from after the chip, it is selected.
  await orvu.press("ArrowLeft", "ArrowLeft", "ArrowLeft", "ArrowLeft", "ArrowLeft", "ArrowLeft");
  await orvu.press("ArrowLeft", "Backspace");
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    await orvu.screenshot(`visual-keys-${theme}`);
  }
  await orvu.press("Ctrl+S");
  const edited = text.replace("\\textbf{bold}", "\\textbf{bol}");
  await waitFor("the letter gone in the saved file", () => orvu.read("main.tex") === edited).catch(
    () => expect(orvu.read("main.tex")).toBe(edited),
  );
  await orvu.press("Home", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight");
  await orvu.press("ArrowRight", "Backspace");
  await orvu.find(".cm-chip-cite.cm-visual-selected");
  await orvu.press("Backspace", "Ctrl+S");
  const without = edited.replace("\\cite{munk}", "");
  await waitFor(
    "the citation gone in the saved file",
    () => orvu.read("main.tex") === without,
  ).catch(() => expect(orvu.read("main.tex")).toBe(without));
});

test("the remark of hidden lines in Visual mode takes in the comment of its own line, and gives it back to typing there", async ({
  start,
}) => {
  const body = ["Said here.", "% checked twice", "\\noindent", "Next words. % ask Bo", "", "End."];
  const text = `\\documentclass{article}\n\\begin{document}\n${body.join("\n")}\n\\end{document}\n`;
  const orvu = await start({ project: { "main.tex": text } });
  await orvu.changeSettings({ editorMode: "visual" });
  const remarks = () =>
    orvu.browser.execute(() =>
      [...document.querySelectorAll(".cm-visual-remark .cm-visual-hover-text")].map(
        (element) => element.textContent,
      ),
    );
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+End");
  await expect.poll(remarks).toEqual(["checked twice", "ask Bo"]);
  expect(await orvu.text(".cm-content")).not.toContain("ask Bo");
  expect(await orvu.count(".cm-visual-comment")).toBe(0);

  await orvu.browser.$("//div[contains(@class, 'cm-line')][starts-with(., 'Next words.')]").click();
  await orvu.press("End");
  await expect.poll(remarks).toEqual(["checked twice", "ask Bo"]);
  await orvu.type("!");
  await orvu.waitForText("% ask Bo!", ".cm-visual-comment-source");
  expect(await remarks()).toEqual(["checked twice"]);
  await orvu.press("Backspace", "Ctrl+End");
  await expect.poll(remarks).toEqual(["checked twice", "ask Bo"]);
  // Typed back as it was, the file may still be saved with the letter, and then without it.
  await expect.poll(() => orvu.read("main.tex")).toBe(text);
});

/**
 * A project whose two files the two sides of a merge changed on the same lines: intro.tex in its
 * text, main.tex in its preamble.
 */
function conflictedProject(desktop: Desktop): { project: string; merge: () => string } {
  const side = (title: string, words: string) => ({
    "main.tex": `\\documentclass{article}\n\\title{${title}}\n\\begin{document}\n\\input{intro}\n\\end{document}\n`,
    "intro.tex": `\\section{Tides}\n${words}\nEnd.\n`,
  });
  const { project } = trackedProject(desktop, side("Tides", "Start."));
  git(project, "switch", "--quiet", "--create", "other");
  commitFiles(project, side("Their tides", "Their words on the shelf."), "Theirs");
  git(project, "switch", "--quiet", "main");
  commitFiles(project, side("Our tides", "Our words on the shelf."), "Ours");
  return {
    project,
    merge: () => {
      expect(() => git(project, ...AUTHOR, "merge", "--quiet", "other")).toThrow();
      return readFileSync(join(project, "intro.tex"), "utf8");
    },
  };
}

for (const mode of ["blocks", "visual"] as const) {
  test(`a file with conflict markers shows them as text in ${mode} mode, and is edited`, async ({
    start,
    desktop,
  }) => {
    const { project, merge } = conflictedProject(desktop);
    const orvu = await start({ project });
    await orvu.changeSettings({ editorMode: mode, dimParagraphs: false });
    await openFile(orvu, "intro.tex");
    await orvu.waitForText("Our words on the shelf.", ".cm-content");
    // The merge comes while the file is shown.
    const conflicted = merge();
    expect(conflicted).toContain("<<<<<<< HEAD\nOur words on the shelf.\n=======\n");
    await orvu.waitForText("This file has merge conflicts.", "[role=alert]");
    const showsAll = (...parts: string[]) =>
      waitFor(`${parts.join(", ")} shown`, async () => {
        const shown = await orvu.text(".cm-content");
        return ["<<<<<<< HEAD", "=======", ">>>>>>> other", ...parts].every((part) =>
          shown.includes(part),
        );
      });
    await showsAll("Our words", "Their words", "End.");
    // A conflict in the preamble keeps the page header, which would hide it, away.
    await openFile(orvu, "main.tex");
    await showsAll("\\title{Our tides}", "\\title{Their tides}");
    await openFile(orvu, "intro.tex");
    await orvu.click("Resolve conflicts");
    await orvu.waitForText("Resolve conflicts in intro.tex", "[role=dialog]");
    await orvu.screenshot(`conflict-markers-${mode}`);
    await orvu.press("Escape");
    await orvu.press("Ctrl+End");
    await orvu.type("Typed.");
    await orvu.press("Ctrl+S");
    await waitFor("the edit saved", () => orvu.read("intro.tex") === `${conflicted}Typed.`);
  });
}

test("Visual mode's arrow keys pass hidden lines at the column kept, a remark opens all its lines, and a press holds the drawing", async ({
  start,
}) => {
  const body = [
    "First words here.",
    "% a remark",
    "\\noindent",
    "\\vspace{1em}",
    "Second words here.",
    "\\noindent Third words.",
  ];
  const text = `\\documentclass{article}\n\\begin{document}\n${body.join("\n")}\n\\end{document}\n`;
  const orvu = await start({ project: { "main.tex": text } });
  await orvu.changeSettings({ editorMode: "visual" });
  const line = (start: string) =>
    orvu.browser.$(`//div[contains(@class, 'cm-line')][starts-with(., '${start}')]`);
  // The remark opens both hidden lines, each shown as it is written.
  await (await orvu.find(".cm-visual-remark-mark")).click();
  await line("\\noindent").waitForExist();
  expect(await (await line("% a remark")).getText()).toBe("% a remark");

  // While the button is held on the line of hidden markup, the label that names it waits.
  await (await line("First words")).click();
  await orvu.browser
    .action("pointer")
    .move({ origin: await line("Third words") })
    .down()
    .perform(true);
  await waitFor("the cursor on the pressed line", async () => (await cursorTop(orvu)) !== null);
  expect(await orvu.count(".cm-visual-markup")).toBe(0);
  await orvu.browser.action("pointer").up().perform();
  await orvu.waitForText("\\noindent", ".cm-visual-markup");

  // Near its start: a click beyond a line's end before hidden lines goes past them.
  await (await line("First words")).click({ x: -280 });
  // Down from the start of the first line, past the hidden lines onto the gap line, on to the
  // next, and back up at the column kept; Shift extends the same way.
  await orvu.press("Home", "ArrowDown");
  await orvu.waitForText("\\vspace{1em}", ".cm-visual-gap-open .cm-visual-gap-source");
  await orvu.press("ArrowDown");
  await orvu.type("X");
  await orvu.press("ArrowUp", "ArrowUp", "Shift+ArrowDown", "Shift+ArrowDown");
  const selected = () => orvu.browser.execute(() => document.getSelection()?.toString() ?? "");
  await expect.poll(selected).toMatch(/^irst words here\.[^]*X$/);
  await orvu.press("Ctrl+S");
  const edited = text.replace("\nSecond", "\nXSecond");
  await waitFor("the typing saved", () => orvu.read("main.tex") === edited).catch(() =>
    expect(orvu.read("main.tex")).toBe(edited),
  );
});

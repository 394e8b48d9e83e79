/**
 * Ordinary edits in Blocks and Visual mode that must leave a document whole: what the writer
 * can't see stays as it is, and what is written builds.
 */
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

const MODES = ["blocks", "visual"] as const;

function pdfText(orvu: Orvu): string {
  const pdf = join(orvu.project, ".orvu/build/main.preview.pdf");
  return existsSync(pdf) ? execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" }) : "";
}

/** Waits for the file on disk to read `wanted`, and shows the difference when it never does. */
async function expectSaved(orvu: Orvu, path: string, wanted: string, timeout?: number) {
  await waitFor(`${path} as wanted`, () => orvu.read(path) === wanted, timeout).catch(() =>
    expect(orvu.read(path)).toBe(wanted),
  );
}

async function waitForPdf(orvu: Orvu, ...words: string[]): Promise<string> {
  return waitFor(
    `${words.join(", ")} in the PDF`,
    () => {
      const text = pdfText(orvu);
      return words.every((word) => text.includes(word)) && text;
    },
    90_000,
  );
}

const PAPER = [
  "\\documentclass{article}",
  "\\usepackage{geometry}",
  "\\title{Tides}",
  "\\author{Ada Lovelace}",
  "\\begin{document}",
  "\\maketitle",
  "",
  "\\section{Shelf}",
  "Body text.",
  "",
  "More text.",
  "\\end{document}",
  "% kept after the end",
  "",
].join("\n");
const BODY = "\\section{Shelf}\nBody text.\n\nMore text.";

for (const mode of MODES) {
  test(`select all in ${mode} mode takes the body, so typing and Ctrl+B keep the preamble`, async ({
    start,
  }) => {
    const orvu = await start({ project: { "main.tex": PAPER } });
    await orvu.changeSettings({ editorMode: mode });
    await orvu.waitForText("Tides", ".cm-page-header .cm-header-title");
    await orvu.find(".cm-editor.cm-focused");
    await orvu.press("Ctrl+A");
    await orvu.type("Q");
    // Autosave writes it, with no Ctrl+S.
    await expectSaved(orvu, "main.tex", PAPER.replace(BODY, "Q"), 20_000);
    await orvu.press("Ctrl+A", "Ctrl+B", "Ctrl+S");
    await expectSaved(orvu, "main.tex", PAPER.replace(BODY, "\\textbf{Q}"));
    await waitForPdf(orvu, "Tides", "Q");
  });
}

for (const mode of MODES) {
  test(`a selection to the file's end in ${mode} mode stops before \\end{document}`, async ({
    start,
  }) => {
    const orvu = await start({ project: { "main.tex": PAPER } });
    await orvu.changeSettings({ editorMode: mode });
    await orvu.waitForText("Tides", ".cm-page-header .cm-header-title");
    await orvu.find(".cm-editor.cm-focused");
    await orvu.press("Ctrl+Home", "Ctrl+Shift+End");
    await orvu.type("Q");
    await expectSaved(orvu, "main.tex", PAPER.replace(BODY, "Q"), 20_000);
    await orvu.press("Ctrl+Home", "Ctrl+Shift+End", "Ctrl+B", "Ctrl+S");
    await expectSaved(orvu, "main.tex", PAPER.replace(BODY, "\\textbf{Q}"));
    await waitForPdf(orvu, "Tides", "Q");
  });
}

test.for(MODES)(
  "in %s mode no key reaches \\end{document} or what follows it",
  async (mode, { start }) => {
    const orvu = await start({ project: { "main.tex": PAPER } });
    await orvu.changeSettings({ editorMode: mode, autosave: false });
    await orvu.waitForText("Tides", ".cm-page-header .cm-header-title");
    await orvu.find(".cm-editor.cm-focused");
    // Ctrl+End stops on \end{document}: Delete there, and Backspace or Delete that would join its
    // line onto the text, change nothing.
    await orvu.press("Ctrl+End", "Delete", "Delete", "Ctrl+End", "Backspace");
    await orvu.press("Ctrl+End", "ArrowUp", "End", "Delete");
    // What is pasted at the body's end goes before it.
    await orvu.press("Ctrl+A", "Ctrl+C", "Ctrl+End", "ArrowUp", "End", "Ctrl+V", "Ctrl+S");
    await expectSaved(orvu, "main.tex", PAPER.replace(BODY, BODY + BODY));
  },
);

const EMPTY = "\\documentclass{article}\n\\begin{document}\n\n\\end{document}\n";

for (const mode of MODES) {
  test(`Enter at the end of a heading typed in ${mode} mode ends the heading`, async ({
    start,
  }) => {
    const orvu = await start({ project: { "main.tex": EMPTY } });
    await orvu.changeSettings({ editorMode: mode });
    await orvu.find(".cm-editor.cm-focused");
    await orvu.type("## Heading two");
    await orvu.press("Enter");
    await orvu.type("Next line");
    await orvu.press("Ctrl+S");
    const wanted = EMPTY.replace("\n\n", "\n\\subsection{Heading two}\nNext line\n");
    await expectSaved(orvu, "main.tex", wanted);
    await waitForPdf(orvu, "Heading two", "Next line");
  });
}

const ALIGNED = [
  "\\documentclass{article}",
  "\\usepackage{amsmath}",
  "\\begin{document}",
  "Text.",
  "\\begin{align}",
  "  a &= b \\label{eq:a} \\\\",
  "  c &= d \\label{eq:c}",
  "\\end{align}",
  "See \\eqref{eq:a} and \\eqref{eq:c}.",
  "\\end{document}",
  "",
].join("\n");

for (const mode of MODES) {
  test(`Insert or edit equation inside align in ${mode} mode edits its rows`, async ({ start }) => {
    const orvu = await start({ project: { "main.tex": ALIGNED } });
    await orvu.changeSettings({ editorMode: mode });
    await orvu.find(".cm-editor.cm-focused");
    await orvu.press("ArrowDown", "Ctrl+Alt+Shift+E");
    await orvu.find('[role=dialog][aria-label="Edit equation"]');
    await orvu.press("Ctrl+A");
    await orvu.type("\\begin{aligned}a &= y \\\\ c &= d\\end{aligned}");
    await orvu.press("Ctrl+Enter");
    await waitFor("the dialog closed", async () => (await orvu.count("[role=dialog]")) === 0);
    await orvu.press("Ctrl+S");
    const wanted = ALIGNED.replace(
      "  a &= b \\label{eq:a} \\\\\n  c &= d \\label{eq:c}",
      "  a &= y \\label{eq:a} \\\\ c &= d \\label{eq:c}",
    );
    await expectSaved(orvu, "main.tex", wanted);
    expect(await waitForPdf(orvu, "See")).toMatch(/See \(1\) and \(2\)/);
  });
}

const GATHERED = [
  "\\documentclass{article}",
  "\\usepackage{amsmath}",
  "\\begin{document}",
  "Text.",
  "\\begin{gather}",
  "  a = b \\label{eq:a} \\\\",
  "  c = d \\nonumber \\\\",
  "  e = f \\label{eq:e}",
  "\\end{gather}",
  "See \\eqref{eq:e}.",
  "\\end{document}",
  "",
].join("\n");

for (const mode of MODES) {
  test(`a gather in ${mode} mode shows the numbers of the PDF, and keeps its labels from in-line math`, async ({
    start,
  }) => {
    const orvu = await start({ project: { "main.tex": GATHERED } });
    await orvu.changeSettings({ editorMode: mode });
    await orvu.find(".cm-editor.cm-focused");
    expect(await waitForPdf(orvu, "See")).toMatch(/See \(2\)/);
    await waitFor("a number for each numbered row", async () => {
      const shown = await orvu.text(".cm-block-preview");
      return shown.includes("(1)") && shown.includes("(2)") && !shown.includes("(3)");
    });
    await orvu.press("ArrowDown", "Ctrl+/");
    await orvu.click("Turn into");
    await orvu.click("Inline math in the text");
    await orvu.waitForText("refers to its label eq:e");
    await orvu.press("Ctrl+S");
    expect(orvu.read("main.tex")).toBe(GATHERED);
  });
}

/** Types "/" on the body's empty line, the query, and takes the first entry. */
async function slashInsert(orvu: Orvu, query: string): Promise<void> {
  await orvu.type("/");
  await orvu.find(".cm-slash-item");
  await orvu.type(query);
  await orvu.waitForText(query, ".cm-slash-item[aria-selected=true]");
  await orvu.press("Enter");
}

test("slash fields in Blocks mode take what is typed where they stand", async ({ start }) => {
  const main = EMPTY.replace("article}", "article}\n\\usepackage{amsmath}");
  const orvu = await start({ project: { "main.tex": main } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.find(".cm-editor.cm-focused");
  await slashInsert(orvu, "Aligned equations");
  await orvu.type("x");
  await orvu.press("Ctrl+S");
  await waitFor("the typed row", () => orvu.read("main.tex").includes("\n  x &= "));
});

test("an equation from the slash menu in Visual mode takes what is typed, in the equation editor", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": EMPTY } });
  await orvu.changeSettings({ editorMode: "visual" });
  await orvu.find(".cm-editor.cm-focused");
  await slashInsert(orvu, "Equation");
  await orvu.find('[role=dialog][aria-label="Edit equation"]');
  await orvu.type("x+1");
  await orvu.press("Ctrl+Enter");
  await waitFor("the dialog closed", async () => (await orvu.count("[role=dialog]")) === 0);
  await orvu.press("Ctrl+S");
  await waitFor("the formula in the saved file", () => /x\+1/.test(orvu.read("main.tex"))).catch(
    () => expect(orvu.read("main.tex")).toMatch(/x\+1/),
  );
  expect(orvu.read("main.tex")).toMatch(
    /\\begin\{equation\}\s*x\+1\s*\\end\{equation\}\n\\end\{document\}\n$/,
  );
  await waitForPdf(orvu, "(1)");
});

const COUNTED = EMPTY.replace("article}", "article}\n\\usepackage{amsmath}").replace(
  "\n\n",
  "\n\\begin{align}\n  a &= b \\\\\n  c &= d\n\\end{align}\n\n",
);

test("an equation from the slash menu shows the number TeX prints, and Tab after its field stays in the editor", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": COUNTED } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.find(".cm-editor.cm-focused");
  // Ctrl+End stops on \end{document}: the empty line is the one above.
  await orvu.press("Ctrl+End", "ArrowUp");
  await slashInsert(orvu, "Equation");
  await orvu.type("x");
  await orvu.press("Tab");
  await orvu.find(".cm-editor.cm-focused");
  await orvu.type("Next.");
  await orvu.press("Ctrl+S");
  await waitFor("the text typed after Tab", () =>
    /x\n\\end\{equation\}\nNext\.\n\\end\{document\}/.test(orvu.read("main.tex")),
  ).catch(() =>
    expect(orvu.read("main.tex")).toMatch(/x\n\\end\{equation\}\nNext\.\n\\end\{document\}/),
  );
  await orvu.press("Ctrl+Home");
  const numbers = () =>
    orvu.browser.execute(() =>
      [...document.querySelectorAll(".cm-block-preview")].map((preview) =>
        [...(preview.textContent ?? "").matchAll(/\(([^()]+)\)/g)].map((found) => found[1]),
      ),
    );
  await waitFor(
    "the numbers of the PDF",
    async () => JSON.stringify(await numbers()) === '[["1","2"],["3"]]',
  ).catch(async () => expect(await numbers()).toEqual([["1", "2"], ["3"]]));
  await orvu.screenshots("equation-number");
  expect(await waitForPdf(orvu, "Next")).toMatch(/\(3\)/);
});

for (const [query, block] of [
  ["Page break", "\\newpage"],
  ["Table of contents", "\\tableofcontents"],
  ["Theorem", "\\begin{theorem}\n  \n\\end{theorem}"],
]) {
  test.for(MODES)(
    `Tab after the field of ${query} from the slash menu goes on below it in %s mode`,
    async (mode, { start }) => {
      const orvu = await start({ project: { "main.tex": EMPTY } });
      await orvu.changeSettings({ editorMode: mode });
      await orvu.find(".cm-editor.cm-focused");
      await slashInsert(orvu, query);
      await orvu.press("Tab");
      await orvu.type("Next.");
      await orvu.press("Ctrl+S");
      const wanted = `${block}\nNext.\n\\end{document}\n`;
      await waitFor("the text typed after Tab", () => orvu.read("main.tex").endsWith(wanted)).catch(
        () => expect(orvu.read("main.tex")).toContain(wanted),
      );
    },
  );
}

test.for(MODES)(
  "the caption of an algorithm from the slash menu is typed into its caption in %s mode",
  async (mode, { start }) => {
    const orvu = await start({ project: { "main.tex": EMPTY } });
    await orvu.changeSettings({ editorMode: mode });
    await orvu.find(".cm-editor.cm-focused");
    await slashInsert(orvu, "Algorithm");
    await orvu.find(".cm-block-caption:focus");
    await orvu.type("Sorting");
    await orvu.press("Enter", "Ctrl+S");
    await waitFor("the caption in its command", () =>
      orvu.read("main.tex").includes("\\caption{Sorting}\n"),
    );
    expect(orvu.read("main.tex")).not.toMatch(/Sorting\s*\\begin\{algorithmic\}/);
    await waitForPdf(orvu, "Sorting");
  },
);

test("a misspelling and an undefined acronym are drawn underlined, as their style says", async ({
  start,
}) => {
  const main = EMPTY.replace("\n\n", "\nWe recieve the data.\n");
  const orvu = await start({ project: { "main.tex": main } });
  await orvu.changeSettings({ editorMode: "blocks" });
  await orvu.find(".cm-misspelled");
  const drawn = await orvu.browser.execute(() => {
    const acronym = Object.assign(document.createElement("span"), {
      className: "cm-blocks-acronym-undefined",
      textContent: "ABC",
    });
    document.querySelector(".cm-content")?.append(acronym);
    const looks = [document.querySelector(".cm-misspelled"), acronym].map((element) => {
      const style = getComputedStyle(element as Element);
      return `${style.textDecorationLine} ${style.textDecorationStyle}`;
    });
    acronym.remove();
    return looks;
  });
  expect(drawn).toEqual(["underline wavy", "underline dotted"]);
});

/** Where in the window the character `offset` into the first drawn `word` of the text starts. */
function pointAt(orvu: Orvu, word: string, offset: number): Promise<{ x: number; y: number }> {
  return orvu.browser.execute(
    (wanted: string, into: number) => {
      const content = document.querySelector(".cm-content") as HTMLElement;
      const walker = document.createTreeWalker(content, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.textContent?.indexOf(wanted) ?? -1;
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(node, at + into);
        range.setEnd(node, at + into + 1);
        const box = range.getBoundingClientRect();
        return { x: Math.round(box.left + 1), y: Math.round(box.top + box.height / 2) };
      }
      throw new Error(`no ${wanted} drawn`);
    },
    word,
    offset,
  );
}

for (const mode of MODES) {
  test(`a drag in ${mode} mode selects what the pointer passed over`, async ({ start }) => {
    const main = EMPTY.replace("\n\n", "\nSome \\textbf{bold} and plain words.\n\nMore.\n");
    const orvu = await start({ project: { "main.tex": main } });
    await orvu.changeSettings({ editorMode: mode });
    await orvu.find(".cm-editor.cm-focused");
    // The cursor away from the line, which then shows as drawn.
    await orvu.press("ArrowDown", "ArrowDown");
    await waitFor(
      "the bold word drawn",
      async () => !(await orvu.text(".cm-content")).includes("\\textbf"),
    );
    const from = await pointAt(orvu, "bold", 2);
    const to = await pointAt(orvu, "plain", 3);
    const pointer = orvu.browser.action("pointer");
    pointer.move({ ...from, origin: "viewport" }).down();
    for (let step = 1; step <= 5; step++) {
      const x = Math.round(from.x + ((to.x - from.x) * step) / 5);
      const y = Math.round(from.y + ((to.y - from.y) * step) / 5);
      pointer.move({ x, y, origin: "viewport", duration: 20 });
    }
    await pointer.up().perform();
    const selected = await orvu.browser.execute(() => getSelection()?.toString() ?? "");
    expect(selected.replace(/\\textbf\{|\}/g, "")).toBe("ld and pla");
  });
}

test("a footnote over several lines in Blocks mode shows its text as the text around it", async ({
  start,
}) => {
  const main = [
    "\\documentclass{article}",
    "\\newcommand{\\tool}{\\texttt{urlbst}}",
    "\\begin{document}",
    "First line.",
    "",
    "The advice.%",
    "\\footnote{A collection of",
    "links, moved since \\tool{} came, with $x^2$.}",
    "",
    "Last line.",
    "\\end{document}",
    "",
  ].join("\n");
  const orvu = await start({ project: { "main.tex": main } });
  await orvu.changeSettings({ editorMode: "blocks", autosave: false });
  await orvu.find(".cm-block-gutter");
  const shown = () =>
    orvu.browser.execute(() =>
      [...document.querySelectorAll(".cm-editor .cm-content > .cm-line:not(.cm-activeLine)")]
        .map((line) => {
          const text = line.cloneNode(true) as HTMLElement;
          for (const markup of text.querySelectorAll(".cm-blocks-markup")) markup.remove();
          return text.textContent ?? "";
        })
        .join("\n"),
    );
  await waitFor("the note's macro and formula drawn", async () =>
    /links, moved since urlbst came, with x/.test(await shown()),
  ).catch(async () => expect(await shown()).toContain("links, moved since urlbst came"));
  expect(await shown()).not.toMatch(/\\(?:tool|footnote)\b/);
  expect(orvu.read("main.tex")).toBe(main);
});

/** Where in the window the far right of the line that shows `word` is. */
function lineEndPoint(orvu: Orvu, word: string): Promise<{ x: number; y: number }> {
  return orvu.browser.execute((wanted: string) => {
    const lines = document.querySelectorAll(".cm-editor .cm-content > .cm-line");
    const line = [...lines].find((candidate) => candidate.textContent?.includes(wanted));
    if (!line) throw new Error(`no line shows ${wanted}`);
    const box = line.getBoundingClientRect();
    return { x: Math.round(box.right - 4), y: Math.round(box.top + box.height / 2) };
  }, word);
}

async function clickAt(orvu: Orvu, point: { x: number; y: number }): Promise<void> {
  await orvu.browser
    .action("pointer")
    .move({ ...point, origin: "viewport" })
    .down()
    .up()
    .perform();
}

/** Lines whose text hidden markup closes, the word that finds each, and what typing gives. */
const ONE_LINERS = [
  ["\\begin{center}Centred\\end{center}", "Centred", "Centred123\\end{center}"],
  ["\\begin{quote}Quoted\\end{quote}", "Quoted", "Quoted123\\end{quote}"],
  ["\\begin{theorem}Claim\\end{theorem}", "Claim", "Claim123\\end{theorem}"],
  ["\\begin{abstract}Short\\end{abstract}", "Short", "Short123\\end{abstract}"],
  ["\\begin{itemize}\n  \\item One\n  \\item Two\\end{itemize}", "Two", "Two123\\end{itemize}"],
  ["\\section{Heading}", "Heading", "\\section{Heading123}"],
  ["\\subsection{Labelled}\\label{sec:l}", "Labelled", "\\subsection{Labelled123}"],
] as const;

test.for(MODES)(
  "in %s mode the end of a line keeps what is typed inside the markup that it hides",
  async (mode, { start }) => {
    const body = ONE_LINERS.map(([source]) => source).join("\n\n");
    const main = [
      "\\documentclass{article}",
      "\\usepackage{amsthm}",
      "\\newtheorem{theorem}{Theorem}",
      "\\begin{document}",
      body,
      "",
      "Last.",
      "\\end{document}",
      "",
    ].join("\n");
    const orvu = await start({ project: { "main.tex": main } });
    await orvu.changeSettings({ editorMode: mode, autosave: false });
    await orvu.find(".cm-editor.cm-focused");
    for (const [, word] of ONE_LINERS) {
      // A click beyond the line's end, a step off the line and back, End from within the text.
      await clickAt(orvu, await lineEndPoint(orvu, word));
      await orvu.type("1");
      await orvu.press("ArrowRight", "ArrowLeft");
      await orvu.type("2");
      await clickAt(orvu, await pointAt(orvu, word, 1));
      await orvu.press("End");
      await orvu.type("3");
    }
    await orvu.press("Ctrl+S");
    const wanted = ONE_LINERS.reduce(
      (text, [source, , typed]) =>
        text.replace(source, source.replace(typed.replace("123", ""), typed)),
      main,
    );
    await expectSaved(orvu, "main.tex", wanted);
    await waitForPdf(orvu, "Centred123", "Claim123", "Heading123");
  },
);

/** What follows an equation in the file, before and after "Z" is typed behind the formula. */
const FOLLOWED: { modes?: readonly string[]; before: string; after: string; typed: string }[] = [
  {
    // Nothing of the body is drawn between the formula and the end.
    before: "the bibliography",
    after: "\\bibliographystyle{plain}\n\\bibliography{refs}\n\\end{document}\n",
    typed: "\\bibliographystyle{plain}\n\\bibliography{refs}\nZ\\end{document}\n",
  },
  {
    before: "text",
    after: "More text.\n\\end{document}\n",
    typed: "ZMore text.\n\\end{document}\n",
  },
  {
    // Visual mode hides the lines of a comment and of bare markup, which Blocks mode shows.
    modes: ["visual"],
    before: "a comment line and a markup line",
    after: "% a remark\n\\noindent\nMore text.\n\\end{document}\n",
    typed: "% a remark\n\\noindent\nZMore text.\n\\end{document}\n",
  },
];
const FORMULA = "\\documentclass{article}\n\\begin{document}\nText.\n\\[\n  a+b\n\\]\n";

for (const mode of MODES) {
  for (const { before, after, typed, modes = MODES } of FOLLOWED) {
    if (!modes.includes(mode)) continue;
    test(`text typed after the equation editor in ${mode} mode, before ${before}, stays in the body`, async ({
      start,
    }) => {
      const orvu = await start({ project: { "main.tex": FORMULA + after } });
      await orvu.changeSettings({ editorMode: mode });
      await orvu.find(".cm-editor.cm-focused");
      await orvu.press("ArrowDown", "Ctrl+Alt+Shift+E");
      await orvu.find('[role=dialog][aria-label="Edit equation"]');
      await orvu.press("End");
      await orvu.type("+c");
      await orvu.press("Ctrl+Enter");
      await waitFor("the dialog closed", async () => (await orvu.count("[role=dialog]")) === 0);
      await orvu.find(".cm-editor.cm-focused");
      await orvu.type("Z");
      await orvu.press("Ctrl+S");
      await expectSaved(orvu, "main.tex", FORMULA.replace("a+b", "a+b+c") + typed);
    });
  }
}

const HIDDEN_AFTER = [
  "\\documentclass{article}",
  "\\begin{document}",
  "First words here.",
  "% a remark",
  "\\noindent",
  "Second words here.",
  "\\end{document}",
  "",
].join("\n");

test("in Visual mode a click, a double click and a drag beyond the end of a line before hidden lines stay on that line", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": HIDDEN_AFTER } });
  await orvu.changeSettings({ editorMode: "visual", autosave: false });
  await orvu.find(".cm-editor.cm-focused");
  const line = orvu.browser.$("//div[contains(@class, 'cm-line')][starts-with(., 'First words')]");
  // The line is as wide as the text column; its right end lies well beyond the words.
  const beyond = Math.round((await line.getSize("width")) / 2) - 8;
  const lineStart = 2 - Math.round((await line.getSize("width")) / 2);
  const saved = async (wanted: string) => {
    await orvu.press("Ctrl+S");
    await expectSaved(orvu, "main.tex", wanted);
  };

  await line.click({ x: beyond });
  await orvu.type("Z");
  await saved(HIDDEN_AFTER.replace("here.", "here.Z"));

  // A double click there selects on that line, and none of the hidden lines after it.
  await orvu.browser
    .action("pointer")
    .move({ origin: await line, x: beyond, y: 0 })
    .down()
    .up()
    .pause(40)
    .down()
    .up()
    .perform();
  await orvu.type("Y");
  await orvu.press("Ctrl+S");
  await waitFor("the double click's typing saved", () => orvu.read("main.tex").includes("Y"));
  const lines = orvu.read("main.tex").split("\n");
  const others = (all: string[]) => all.filter((_, index) => index !== 2);
  expect(others(lines)).toEqual(others(HIDDEN_AFTER.split("\n")));
  expect(lines[2]).toContain("Y");
  await orvu.press("Ctrl+Z", "Ctrl+S");
  await expectSaved(orvu, "main.tex", HIDDEN_AFTER.replace("here.", "here.Z"));

  // A drag from the line's start to beyond its end selects the line, and deleting it leaves the
  // hidden lines after it.
  await orvu.browser
    .action("pointer")
    .move({ origin: await line, x: lineStart, y: 0 })
    .down()
    .move({ origin: await line, x: beyond, y: 0, duration: 50 })
    .up()
    .perform();
  await orvu.press("Backspace");
  await saved(HIDDEN_AFTER.replace("First words here.", ""));
});

const HIDDEN_AROUND = [
  "\\documentclass{article}",
  "\\begin{document}",
  "% opening remark",
  "\\noindent",
  "\\section{Intro}",
  "\\label{sec:intro}",
  "% a remark",
  "\\noindent",
  "First words here.",
  "% between",
  "Second words here.",
  "\\end{document}",
  "",
].join("\n");

/** From the start or the end of a line, the keys pressed, and the line that takes what is typed. */
const ARROWS = [
  { from: "Intro", at: "End", keys: ["ArrowDown"], line: 8 },
  { from: "First words", at: "Home", keys: ["ArrowUp"], line: 4 },
  { from: "First words", at: "End", keys: ["ArrowDown"], line: 10 },
  { from: "Second words", at: "Home", keys: ["ArrowUp"], line: 8 },
  { from: "First words", at: "End", keys: ["ArrowRight"], line: 10 },
  { from: "Second words", at: "Home", keys: ["ArrowLeft"], line: 8 },
  { from: "First words", at: "Home", keys: ["ArrowLeft"], line: 4 },
  { from: "First words", at: "End", keys: ["Ctrl+Home"], line: 4 },
];

test("in Visual mode the arrow keys step over hidden lines as one, onto the shown line beyond", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": HIDDEN_AROUND } });
  await orvu.changeSettings({ editorMode: "visual", autosave: false });
  await orvu.find(".cm-editor.cm-focused");
  for (const { from, at, keys, line } of ARROWS) {
    const shown = orvu.browser.$(
      `//div[contains(concat(' ', @class, ' '), ' cm-line ')][contains(., '${from}')]`,
    );
    await shown.click();
    await orvu.press(at, ...keys);
    await orvu.type("Z");
    await orvu.press("Ctrl+S");
    await waitFor("the typing saved", () => orvu.read("main.tex").includes("Z"));
    const lines = orvu.read("main.tex").split("\n");
    const others = (all: string[]) => all.filter((_, index) => index !== line);
    expect({ from, at, keys, others: others(lines) }).toEqual({
      from,
      at,
      keys,
      others: others(HIDDEN_AROUND.split("\n")),
    });
    expect(lines[line].replace("Z", "")).toBe(HIDDEN_AROUND.split("\n")[line]);
    await orvu.press("Ctrl+Z", "Ctrl+S");
    await expectSaved(orvu, "main.tex", HIDDEN_AROUND);
  }
});

const ARTICLE = [
  "\\documentclass{article}",
  "\\begin{document}",
  "",
  "\\bibliographystyle{plain}",
  "\\bibliography{refs}",
  "\\end{document}",
  "",
].join("\n");
const SOURCES =
  "@book{newton1687,\n  author = {Isaac Newton},\n  title = {Principia},\n  year = {1687},\n}\n";
/** What a careful writer types by hand for the paper that the keys below write. */
const TYPED_BY_HAND = [
  "\\documentclass{article}",
  "\\begin{document}",
  "Tides rise twice a day.",
  "",
  "\\section{Method}",
  "We measure:",
  "\\begin{itemize}",
  "  \\item the height",
  "  \\item the time",
  "\\end{itemize}",
  "\\begin{equation}",
  "  \\label{eq:tide}",
  "  h = a \\cos(\\omega t)",
  "\\end{equation}",
  "The height follows Equation~(\\ref{eq:tide}), as Newton showed~\\cite{newton1687}.",
  "The phase $\\omega$ grows with time.",
  "\\bibliographystyle{plain}",
  "\\bibliography{refs}",
  "\\end{document}",
  "",
].join("\n");

test("a paper typed in Blocks mode by keyboard alone is the LaTeX a careful writer types, and builds", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": ARTICLE, "refs.bib": SOURCES } });
  await orvu.changeSettings({ editorMode: "blocks", autosave: false });
  await orvu.find(".cm-editor.cm-focused");
  // A paragraph, then a heading and a list from their marks.
  await orvu.type("Tides rise twice a day.");
  await orvu.press("Enter", "Enter");
  await orvu.type("# Method");
  await orvu.press("Enter");
  await orvu.type("We measure:");
  await orvu.press("Enter");
  await orvu.type("- the height");
  await orvu.press("Enter");
  await orvu.type("the time");
  await orvu.press("Enter", "Enter");
  // A formula from the slash menu, named in its block menu.
  await slashInsert(orvu, "Equation");
  await orvu.type("h = a \\cos(\\omega t)");
  await orvu.press("Ctrl+/");
  await orvu.find("[aria-label='Reference name']");
  await orvu.press("ArrowDown", "ArrowDown");
  await orvu.find("[aria-label='Reference name']:focus");
  await orvu.type("tide");
  await orvu.press("Enter");
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Tab");
  // A reference and a citation through "@", and a symbol from the palette.
  await orvu.type("The height follows Equation~(@");
  await orvu.find("[role=dialog][aria-label='Insert citation']");
  await orvu.press("Tab");
  await orvu.find("[role=dialog][aria-label='Insert reference']");
  await orvu.type("tide");
  await orvu.waitForText("eq:tide", ".cm-visual-result[aria-selected=true]");
  await orvu.press("Enter", "Enter");
  await waitFor("the popover closed", async () => (await orvu.count(".cm-visual-popover")) === 0);
  await orvu.type("), as Newton showed~@");
  await orvu.find("[role=dialog][aria-label='Insert citation']");
  await orvu.type("newton");
  await orvu.waitForText("newton1687", ".cm-visual-result[aria-selected=true]");
  await orvu.press("Enter", "Enter");
  await waitFor("the popover closed", async () => (await orvu.count(".cm-visual-popover")) === 0);
  await orvu.type(".");
  await orvu.press("Enter");
  await orvu.type("The phase ");
  await orvu.press("Ctrl+Shift+M");
  await orvu.find("[aria-label='Search symbols']:focus");
  await orvu.type("omega");
  await orvu.find("[role=option][aria-label=omega][aria-selected=true]");
  await orvu.press("Enter");
  await orvu.type(" grows with time.");
  await orvu.press("Ctrl+S");
  await expectSaved(orvu, "main.tex", TYPED_BY_HAND);
  expect(await waitForPdf(orvu, "Principia")).toMatch(/Equation \(1\), as Newton showed \[1\]/);
});

test.for(MODES)(
  "a blank typed behind a drawn reference, formula or citation in %s mode is a blank",
  async (mode, { start }) => {
    const ends = ["Height \\ref{eq:a}", "Phase $x$", "Newton \\cite{k}"];
    const main = [
      "\\documentclass{article}",
      "\\begin{document}",
      "\\begin{equation}\\label{eq:a}",
      "  a",
      "\\end{equation}",
      ends.join("\n\n"),
      "\\end{document}",
      "",
    ].join("\n");
    const orvu = await start({ project: { "main.tex": main } });
    await orvu.changeSettings({ editorMode: mode, autosave: false });
    await orvu.find(".cm-editor.cm-focused");
    for (const end of ends) {
      await clickAt(orvu, await lineEndPoint(orvu, end.split(" ")[0]));
      await orvu.type(", as b.");
    }
    await orvu.press("Ctrl+S");
    const typed = ends.reduce((text, end) => text.replace(end, `${end}, as b.`), main);
    await expectSaved(orvu, "main.tex", typed);
  },
);

/** Two ways into the equation editor in Visual mode, and the formula that each leaves. */
const OPENINGS = [
  { way: "a fraction from the slash menu", main: EMPTY, formula: "\\[\n  \\frac{}{}\n\\]" },
  {
    way: "an equation's shortcut",
    main: FORMULA + "\\end{document}\n",
    formula: "\\[\n  a+b\n\\]",
  },
];

test.for(OPENINGS)(
  "the equation editor closed on $way unchanged in Visual mode keeps the formula from the next key",
  async ({ main, formula }, { start }) => {
    const orvu = await start({ project: { "main.tex": main } });
    await orvu.changeSettings({ editorMode: "visual", autosave: false });
    await orvu.find(".cm-editor.cm-focused");
    if (main === EMPTY) await slashInsert(orvu, "Fraction");
    else await orvu.press("ArrowDown", "Ctrl+Alt+Shift+E");
    await orvu.find('[role=dialog][aria-label="Edit equation"]');
    await orvu.press("Ctrl+Enter");
    await waitFor("the dialog closed", async () => (await orvu.count("[role=dialog]")) === 0);
    await orvu.find(".cm-editor.cm-focused");
    await orvu.type("Z");
    await orvu.press("Ctrl+S");
    await waitFor("Z in the file", () => orvu.read("main.tex").includes("Z"));
    expect(orvu.read("main.tex")).toContain(`${formula}\nZ`);
    expect(orvu.read("main.tex")).toMatch(/\\\]\nZ\\end\{document\}\n$/);
  },
);

const FIGURE_AFTER_REMARK = [
  "\\documentclass{article}",
  "\\usepackage{graphicx}",
  "\\begin{document}",
  "Before the figure.",
  "% the figure comes next",
  "\\begin{figure}",
  "  \\centering",
  "  \\includegraphics[width=2cm]{pic}",
  "  \\caption{A picture.}",
  "\\end{figure}",
  "After the figure.",
  "\\end{document}",
  "",
].join("\n");

for (const mode of MODES) {
  test(`in ${mode} mode a letter typed over a figure that an arrow selected leaves the figure`, async ({
    start,
  }) => {
    const orvu = await start({ project: { "main.tex": FIGURE_AFTER_REMARK } });
    await orvu.changeSettings({ editorMode: mode, autosave: false });
    await orvu.find(".cm-editor.cm-focused");
    await orvu.browser.$("//div[contains(@class, 'cm-line')][starts-with(., 'After the')]").click();
    await orvu.press("Home", "ArrowUp");
    await orvu.find(".cm-block-selected");
    await orvu.type("Z");
    // The letter goes nowhere; a cursor put after the figure then takes the next one.
    await orvu.press("ArrowDown", "End");
    await orvu.type("Y");
    await orvu.press("Ctrl+S");
    await expectSaved(
      orvu,
      "main.tex",
      FIGURE_AFTER_REMARK.replace("figure.\n\\end", "figure.Y\n\\end"),
    );
  });
}

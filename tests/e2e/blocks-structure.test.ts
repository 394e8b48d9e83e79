import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { expect } from "vitest";
import { applyPreset } from "../../apps/desktop/ui/src/latex/presets/apply";
import { emptyMeta } from "../../apps/desktop/ui/src/latex/presets/meta";
import { findPreset } from "../../apps/desktop/ui/src/latex/presets/presets";
import type { Orvu, StartOptions } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

const paper = (preamble: string, body: string) =>
  `\\documentclass{article}\n${preamble}\\begin{document}\n${body}\n\\end{document}\n`;

/** The text of the PDF that pdflatex makes of the project's files; references need two runs. */
function pdfText(files: Record<string, string | Uint8Array>, runs = 1): string {
  const folder = mkdtempSync(join(tmpdir(), "orvu-blocks-"));
  for (const [name, contents] of Object.entries(files)) {
    mkdirSync(dirname(join(folder, name)), { recursive: true });
    writeFileSync(join(folder, name), contents);
  }
  const run = ["-interaction=nonstopmode", "-halt-on-error", "main.tex"];
  for (let done = 0; done < runs; done++)
    execFileSync("pdflatex", run, { cwd: folder, stdio: "pipe" });
  return execFileSync("pdftotext", ["main.pdf", "-"], { cwd: folder, encoding: "utf8" });
}

async function inBlocks(orvu: Orvu): Promise<void> {
  await orvu.changeSettings({ editorMode: "blocks", autosave: false });
  await orvu.find(".cm-block-gutter");
}

async function saved(orvu: Orvu, path: string, pattern: RegExp): Promise<string> {
  await orvu.press("Ctrl+S");
  await expect.poll(() => orvu.read(path)).toMatch(pattern);
  return orvu.read(path);
}

/** Types a slash query on a new line below the line of `text`, and takes the first entry. */
async function insertBelow(orvu: Orvu, text: string, query: string): Promise<void> {
  await orvu.browser.$(`//div[contains(@class, 'cm-line')][. = '${text}']`).click();
  await orvu.press("End", "Enter", "Enter");
  await orvu.type(`/${query}`);
  await orvu.find(".cm-slash [aria-selected=true]");
  await orvu.press("Enter");
}

const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNoAAAAggCBd81ytgAAAABJRU5ErkJggg==",
  "base64",
);

const once = (text: string, part: string) => text.split(part).length - 1;

test("slash entries go in with what the main preamble needs, once, also from a chapter", async ({
  start,
}) => {
  const orvu = await start({
    project: {
      "main.tex": paper("", "Start.\n\n\\input{chapter}"),
      "chapter.tex": "Chapter.\n",
    },
  });
  await inBlocks(orvu);
  for (const query of ["code", "code", "theorem", "thm"]) {
    await insertBelow(orvu, "Start.", query);
    await orvu.press("Escape");
  }
  await insertBelow(orvu, "Start.", "thm");
  await orvu.type("Every even number is a sum.");
  const main = await saved(orvu, "main.tex", /Every even number[^]*lstlisting[^]*lstlisting/);
  expect(once(main, "\\usepackage{amsthm}")).toBe(1);
  expect(once(main, "\\newtheorem{theorem}{Theorem}")).toBe(1);
  expect(once(main, "\\lstset{")).toBe(1);

  await orvu.click("chapter.tex");
  // The main file shows the chapter in place too: its line is there before the file opens.
  await orvu.waitForText("chapter.tex", "h1");
  await orvu.waitForText("Chapter.", ".cm-content");
  await insertBelow(orvu, "Chapter.", "lemma");
  await orvu.type("A help.");
  await orvu.press("Ctrl+S");
  await expect.poll(() => orvu.read("chapter.tex")).toContain("\\begin{lemma}");
  await expect.poll(() => orvu.read("main.tex")).toContain("\\newtheorem{lemma}{Lemma}");
  const files = { "main.tex": orvu.read("main.tex"), "chapter.tex": orvu.read("chapter.tex") };
  expect(once(files["main.tex"], "\\usepackage{amsthm}")).toBe(1);
  expect(pdfText(files)).toMatch(/Theorem 1[^]*Every even number is a sum\.[^]*Lemma 1/);
});

test("a chapter edited in place is saved to its own file", async ({ start }) => {
  const main = paper("", "Before.\n\n\\input{chapter}\n\nAfter.");
  const orvu = await start({ project: { "main.tex": main, "chapter.tex": "Chapter text.\n" } });
  await inBlocks(orvu);
  const nested = await orvu.find(".cm-include .cm-content .cm-line");
  await nested.click();
  await orvu.press("End");
  await orvu.type(" More.");
  await orvu.press("ArrowDown", "ArrowDown", "ArrowDown");
  await orvu.type("Typed below. ");
  await saved(orvu, "chapter.tex", /^Chapter text\. More\.\n$/);
  await expect.poll(() => orvu.read("main.tex")).toContain("Typed below. ");
  expect(orvu.read("main.tex")).toContain("\\input{chapter}");
});

test("Use this case on an \\ifcase changes the macro, and so the PDF", async ({ start }) => {
  const main = paper(
    "\\newcommand{\\version}{0}\n",
    "\\ifcase\\version\n  Draft copy.\n\\or\n  Final copy.\n\\else\n  Other copy.\n\\fi",
  );
  const orvu = await start({ project: { "main.tex": main } });
  await inBlocks(orvu);
  await orvu.waitForText("version is 0", ".cm-cond-head");
  await orvu.click("2 other cases");
  await orvu.waitForText("version = 1", ".cm-cond-label");
  const use = await orvu.find(".cm-cond-label .cm-cond-use");
  await use.click();
  await orvu.waitForText("version is 1", ".cm-cond-head");
  const text = await saved(orvu, "main.tex", /\\newcommand\{\\version\}\{1\}/);
  expect(pdfText({ "main.tex": text })).toContain("Final copy.");
});

test("Use this case writes the value where the macro is defined, in another file", async ({
  start,
}) => {
  const main = paper(
    "\\input{settings}\n",
    "\\ifnum\\version>3\n  Final copy.\n\\else\n  Draft copy.\n\\fi",
  );
  const settings = "\\newcommand{\\version}{1}\n";
  const orvu = await start({ project: { "main.tex": main, "settings.tex": settings } });
  await inBlocks(orvu);
  await orvu.waitForText("version is 1", ".cm-cond-head");
  const name = await orvu.find("button.cm-cond-name");
  expect(await name.getAttribute("title")).toBe("Open the definition in settings.tex");
  await orvu.click("1 other case");
  await orvu.click("Use this case");
  await orvu.waitForText("version is 4", ".cm-cond-head");
  await orvu.press("Ctrl+S");
  await expect.poll(() => orvu.read("settings.tex")).toBe("\\newcommand{\\version}{4}\n");
  expect(orvu.read("main.tex")).toBe(main);
  const files = { "main.tex": main, "settings.tex": orvu.read("settings.tex") };
  expect(pdfText(files)).toContain("Final copy.");
});

test("a conditional on a macro that holds no number uses its else branch, and an inline test hides what it compares", async ({
  start,
}) => {
  const main = paper(
    "\\newcommand{\\edition}{second}\n",
    [
      "\\ifcase\\edition",
      "  First edition.",
      "\\or",
      "  Later edition.",
      "\\else",
      "  Undated edition.",
      "\\fi",
      "",
      "Printed \\ifnum\\edition>1 twice\\else once\\fi.",
    ].join("\n"),
  );
  const orvu = await start({ project: { "main.tex": main } });
  await inBlocks(orvu);
  await orvu.waitForText("edition is second", ".cm-cond-head");
  expect(await orvu.text(".cm-content")).toContain("Undated edition.");
  expect(await orvu.text(".cm-content")).not.toContain("First edition.");
  await orvu.click("2 other cases");
  await orvu.waitForText("In use", ".cm-cond-branch-active");
  expect(await orvu.text(".cm-cond-branch-active")).toContain("Any other value");
  // The head holds the first case's row.
  await (await orvu.find(".cm-cond .cm-cond-use")).click();
  await orvu.waitForText("edition is 0", ".cm-cond-head");
  await orvu.press("Ctrl+End");
  await orvu.waitForText("Printed ∙>1 twice∙once∙.", ".cm-content");
  const text = await saved(orvu, "main.tex", /\\newcommand\{\\edition\}\{0\}/);
  expect(pdfText({ "main.tex": text })).toMatch(/First edition\.\s+Printed once\./);
});

test("format keys put a command on the selection and take it off; strike-out loads ulem", async ({
  start,
}) => {
  const orvu = await start({
    project: { "main.tex": paper("", "\\input{chapter}"), "chapter.tex": "A bold word.\n" },
  });
  await orvu.changeSettings({ editorMode: "source", autosave: false });
  await orvu.click("chapter.tex");
  await orvu.browser.$("//div[contains(@class, 'cm-line')][. = 'A bold word.']").click();
  await orvu.press("Ctrl+Home", "ArrowRight", "ArrowRight");
  await orvu.press(...Array(4).fill("Shift+ArrowRight"));
  await orvu.press("Ctrl+B");
  await orvu.waitForText("A \\textbf{bold} word.", ".cm-content");
  // The highlighting follows the parse, which may finish after the text is drawn.
  await expect.poll(() => orvu.text(".cm-strong")).toBe("bold");
  await orvu.press("Ctrl+B");
  await orvu.waitForText("A bold word.", ".cm-content");
  await orvu.press("Ctrl+Shift+S");
  await saved(orvu, "chapter.tex", /^A \\sout\{bold\} word\.\n$/);
  await expect.poll(() => orvu.read("main.tex")).toContain("\\usepackage[normalem]{ulem}");
  const files = { "main.tex": orvu.read("main.tex"), "chapter.tex": orvu.read("chapter.tex") };
  expect(pdfText(files)).toContain("bold");
});

test("Replace image copies the chosen picture into the project and shows it", async ({
  start,
  desktop,
}) => {
  const picture = desktop.home.write({ "plot.png": PNG }, "elsewhere");
  const figure =
    "\\begin{figure}[htbp]\n  \\centering\n  \\includegraphics[width=0.5\\linewidth]{}\n  \\caption{A plot}\n\\end{figure}";
  const orvu = await start({
    project: { "main.tex": paper("\\usepackage{graphicx}\n", `Above.\n\n${figure}\n\nBelow.`) },
  });
  await inBlocks(orvu);
  await orvu.browser.$("//div[contains(@class, 'cm-line')][. = 'Above.']").click();
  await orvu.press("ArrowDown", "Ctrl+/");
  await orvu.waitForText("Replace image...", ".cm-block-menu");
  await orvu.click("Replace image...");
  await desktop.pickPath("Replace image", `${picture}/plot.png`);
  await orvu.find(".cm-block-widget img[src^='blob:']");
  await orvu.browser.$("//div[contains(@class, 'cm-line')][. = 'Below.']").click();
  const text = await saved(
    orvu,
    "main.tex",
    /\\includegraphics\[width=0\.5\\linewidth\]\{figures\/plot\.png\}/,
  );
  const readBack = (path: string) =>
    orvu.browser.execute(
      async (url, body) => {
        const response = await fetch(url, { method: "POST", body });
        return response.status;
      },
      `ipc://localhost/${encodeURIComponent("plugin:dialog|read")}`,
      JSON.stringify({ path }),
    );
  expect(await readBack(`${picture}/plot.png`), "the chosen file").toBe(200);
  expect(await readBack(join(orvu.project, "main.tex")), "a file not chosen").toBe(400);
  const copied = readFileSync(join(orvu.project, "figures/plot.png"));
  expect(pdfText({ "main.tex": text, "figures/plot.png": copied })).toContain("A plot");
});

test("a figure dragged above a paragraph and set through its menu builds with every reference", async ({
  start,
}) => {
  const figure =
    "\\begin{figure}\n  \\centering\n  \\includegraphics{example-image}\n  \\caption{A plot}\n  \\label{fig:plot}\n\\end{figure}";
  const align =
    "\\begin{align}\n  a &= b \\label{eq:a} \\\\ % the first\n  c &= d \\label{eq:c}\n\\end{align}";
  const body = `First, see Figure~\\ref{fig:plot} and (\\ref{eq:a}), (\\ref{eq:c}).\n\n${figure}\n\n${align}\n\nLast.`;
  const orvu = await start({ project: { "main.tex": paper("\\usepackage{graphicx}\n", body) } });
  await inBlocks(orvu);
  const FIGURE = "//div[contains(@class, 'cm-block-widget')][contains(., 'A plot')]";
  const widget = orvu.browser.$(FIGURE);
  await widget.moveTo();
  const grip = await orvu.find(".cm-block-grip");
  const first = await orvu.browser.$("//div[contains(@class, 'cm-line')][starts-with(., 'First')]");
  const gripBox = await grip.getLocation();
  const firstBox = await first.getLocation();
  await orvu.browser
    .action("pointer")
    .move({ origin: grip })
    .down()
    .move({ origin: "pointer", x: 0, y: 10 })
    .move({ x: Math.round(gripBox.x) + 8, y: Math.round(firstBox.y) - 2 })
    .up()
    .perform();
  await expect
    .poll(async () => (await orvu.text(".cm-content")).indexOf("First"))
    .toBeGreaterThan(0);

  await orvu.browser.$(FIGURE).moveTo();
  await (await orvu.find(".cm-block-grip")).click();
  await orvu.click("Half");
  await orvu.click("Exactly here");
  await orvu.press("Escape");
  await orvu.click("Caption");
  await orvu.press("End");
  await orvu.type(" of the data");
  await orvu.press("Enter");

  await orvu.browser.$(".cm-block-preview").moveTo();
  await (await orvu.find(".cm-block-grip")).click();
  await orvu.click("Turn into");
  await orvu.click("Several centred equations");
  const text = await saved(orvu, "main.tex", /\\begin\{gather\}/);
  expect(text.indexOf("\\begin{figure}[H]")).toBeLessThan(text.indexOf("First, see"));
  expect(text).toContain("width=0.5\\linewidth");
  expect(text).toContain("\\usepackage{float}");
  expect(text).toContain("\\caption{A plot of the data}");
  expect(text).toContain("a = b \\label{eq:a} \\\\\n  % the first\n  c = d \\label{eq:c}");
  const pdf = pdfText({ "main.tex": text }, 2);
  expect(pdf).toMatch(/see Figure 1 and \(1\), \(2\)/);
  expect(pdf).toContain("A plot of the data");
});

/** Starts on a paragraph and a figure without a picture, and opens the figure's block menu. */
async function figureMenu(start: (options: StartOptions) => Promise<Orvu>): Promise<Orvu> {
  const figure = "\\begin{figure}\n  \\centering\n  \\caption{A plot}\n\\end{figure}";
  const orvu = await start({ project: { "main.tex": paper("", `Text.\n\n${figure}`) } });
  await inBlocks(orvu);
  await orvu.browser
    .$("//div[contains(@class, 'cm-block-widget')][contains(., 'A plot')]")
    .moveTo();
  await (await orvu.find(".cm-block-grip")).click();
  return orvu;
}

test("the block handles follow the content when the window narrows", async ({ start }) => {
  const orvu = await figureMenu(start);
  await orvu.find(".cm-block-backdrop-active");
  await orvu.resize(720, 900);
  const overflow = () =>
    orvu.browser.execute(() => {
      const backdrop = document.querySelector(".cm-block-backdrop") as HTMLElement;
      const scroller = backdrop.parentElement as HTMLElement;
      const content = scroller.querySelector(":scope > .cm-content") as HTMLElement;
      return [
        scroller.scrollWidth - scroller.clientWidth,
        Math.round(backdrop.offsetWidth - content.offsetWidth),
      ];
    });
  await expect.poll(overflow).toEqual([0, 20]);
});

test("the grip stands by a list's first item, not by its hidden \\begin line", async ({
  start,
}) => {
  const list = "\\begin{itemize}\n  \\item One\n  \\item Two\n\\end{itemize}";
  const orvu = await start({ project: { "main.tex": paper("", `Text.\n\n${list}`) } });
  await inBlocks(orvu);
  await orvu.browser
    .$("//div[contains(concat(' ', @class, ' '), ' cm-line ')][. = '•One']")
    .moveTo();
  // The gutter's top stands 12 px above the middle of the unit's first line that shows.
  const offMiddle = () =>
    orvu.browser.execute(() => {
      const gutter = document.querySelector(".cm-block-gutter") as HTMLElement;
      const lines = [...document.querySelectorAll(".cm-content > .cm-line")];
      const line = lines.find((found) => found.textContent === "•One")!;
      const { top, height } = line.getBoundingClientRect();
      if (gutter.hidden) return null;
      return Math.round(gutter.getBoundingClientRect().top + 12 - (top + height / 2));
    });
  await expect.poll(offMiddle).toBe(0);
});

test("a field of the block menu writes on Tab and the arrows, and the focus goes on in the menu", async ({
  start,
}) => {
  const orvu = await figureMenu(start);
  const focused = () =>
    orvu.browser.execute(() => {
      const active = document.activeElement as HTMLElement;
      const row = active.closest(".cm-block-menu [data-stop]");
      return row?.querySelector(".cm-block-menu-label")?.textContent ?? active.tagName;
    });
  await orvu.click("Reference name");
  await orvu.type("plot");
  await orvu.press("Tab");
  await expect.poll(focused).toBe("Edit as LaTeX");
  // The menu is drawn again from the changed text, so the field shows the new name.
  expect(await orvu.browser.$(".cm-block-menu-input").getValue()).toBe("plot");
  await orvu.press("ArrowUp");
  await expect.poll(focused).toBe("Reference name");
  await orvu.press("Ctrl+A");
  await orvu.type("curve");
  await orvu.press("ArrowUp");
  await expect.poll(focused).toBe("On a page of its own");
  await orvu.press("Escape");
  await saved(orvu, "main.tex", /\\caption\{A plot\}\n {2}\\label\{fig:curve\}\n/);
});

test("a search in the title lines that the page header shows opens them, and its end hides them", async ({
  start,
}) => {
  const meta = { ...emptyMeta(), title: "Tides", abstract: "Sand moves along the bar." };
  const main = applyPreset(paper("", "Body text."), {
    preset: findPreset("article")!,
    bibFiles: [],
    meta,
  });
  const orvu = await start({ project: { "main.tex": main.text } });
  await inBlocks(orvu);
  await orvu.waitForText("Sand moves along the bar.", ".cm-page-header .cm-header-abstract-text");
  const marker = "%% BEGIN ORVU TITLE";
  expect(await orvu.text(".cm-content")).not.toContain(marker);
  await orvu.press("Ctrl+F");
  await orvu.type("along the bar");
  await orvu.waitForText(marker, ".cm-content");
  await orvu.find(".cm-preamble-line");
  await orvu.press("Escape");
  await orvu.find(".cm-page-header");
  await expect.poll(() => orvu.text(".cm-content")).not.toContain(marker);
});

test("selecting a figure keeps its image, which need not load again", async ({ start }) => {
  const figure =
    "\\begin{figure}\n  \\centering\n  \\includegraphics{plot.png}\n  \\caption{A plot}\n\\end{figure}";
  const orvu = await start({
    project: {
      "main.tex": paper("\\usepackage{graphicx}\n", `Above.\n\n${figure}`),
      "plot.png": PNG,
    },
  });
  await inBlocks(orvu);
  const image = await orvu.find(".cm-block-figure img.cm-block-image");
  await orvu.browser.execute((drawn) => {
    (drawn as unknown as { seen: boolean }).seen = true;
  }, image);
  await (await orvu.find(".cm-block-figure .cm-block-frame")).click();
  await orvu.find(".cm-block-figure.cm-block-selected");
  const kept = () =>
    orvu.browser.execute(() => {
      const drawn = document.querySelector(".cm-block-figure img.cm-block-image");
      return (drawn as unknown as { seen?: boolean } | null)?.seen ?? false;
    });
  expect(await kept()).toBe(true);
});

/** A long chapter between two runs of paragraphs, in Blocks mode. */
async function chapterBetweenParagraphs(start: (options: StartOptions) => Promise<Orvu>) {
  const paragraphs = (from: number) =>
    Array.from({ length: 60 }, (_, index) => `Para ${from + index}.`).join("\n\n");
  const chapter = Array.from({ length: 80 }, (_, index) => `Chapter line ${index}.`).join("\n\n");
  const orvu = await start({
    project: {
      "main.tex": paper("", `${paragraphs(0)}\n\n\\input{chapter}\n\n${paragraphs(100)}`),
      "chapter.tex": `${chapter}\n`,
    },
  });
  await inBlocks(orvu);
  return orvu;
}

/** Once the chapter is in, the line that was seen below it stands where it was seen. */
async function staysInPlace(orvu: Orvu, seen: { text: string; top: number } | null) {
  expect(seen?.text).toMatch(/^Para 1\d\d\.$/);
  await orvu.find(".cm-include .cm-content");
  await expect
    .poll(() => orvu.browser.execute(() => document.querySelector(".cm-include")!.clientHeight))
    .toBeGreaterThan(2000);
  const topOf = () =>
    orvu.browser.execute((text) => {
      const lines = [...document.querySelectorAll(".cm-scroller > .cm-content > .cm-line")];
      return lines.find((line) => line.textContent === text)?.getBoundingClientRect().top ?? null;
    }, seen!.text);
  await expect.poll(topOf).toBeCloseTo(seen!.top, 0);
}

test("a chapter that appears above the screen keeps the text on screen in its place", async ({
  start,
}) => {
  const orvu = await chapterBetweenParagraphs(start);
  // From the end upwards, until the chapter is put in while it is still above the screen.
  const seen = await orvu.browser.execute(async () => {
    const scroller = document.querySelector(".cm-scroller") as HTMLElement;
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    scroller.scrollTop = scroller.scrollHeight;
    for (let step = 0; step < 200; step++) {
      scroller.scrollTop -= 100;
      const limit = scroller.getBoundingClientRect().top + 50;
      const line = [...scroller.querySelectorAll(":scope > .cm-content > .cm-line")].find(
        (candidate) =>
          candidate.textContent?.startsWith("Para") &&
          candidate.getBoundingClientRect().top > limit,
      );
      const seen = { text: line?.textContent ?? "", top: line?.getBoundingClientRect().top ?? 0 };
      for (let frames = 0; frames < 3; frames++) await frame();
      const putIn = () => scroller.querySelector(".cm-include .cm-content");
      if (putIn()) return seen;
      // Near enough to be put in: the scrolling stops here, so that a slow machine can't see it
      // scrolled onto the screen first, and the test waits for it to be put in.
      const bottom = scroller.querySelector(".cm-include")?.getBoundingClientRect().bottom;
      if (bottom !== undefined && bottom < limit - 50 && bottom > limit - 700) return seen;
    }
    return null;
  });
  await staysInPlace(orvu, seen);
});

test("a chapter put in while the top of the screen cuts its box leaves the text below in place", async ({
  start,
}) => {
  const orvu = await chapterBetweenParagraphs(start);
  // Down until the box is drawn, then to where the top of the screen cuts through it, before
  // it is put in. The view places the lines above it again once it has measured them.
  const seen = await orvu.browser.execute(async () => {
    const scroller = document.querySelector(".cm-scroller") as HTMLElement;
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const cut = (box: Element) => {
      const top = scroller.getBoundingClientRect().top;
      scroller.scrollTop += box.getBoundingClientRect().top - top + 40;
      return box.getBoundingClientRect().top - top;
    };
    for (let step = 0; step < 200; step++) {
      const box = scroller.querySelector(".cm-include");
      if (box?.querySelector(".cm-content")) return null;
      if (box) {
        for (let tries = 0; tries < 10 && Math.round(cut(box)) !== -40; tries++) await frame();
        if (box.querySelector(".cm-content")) return null;
        const top = scroller.getBoundingClientRect().top;
        const line = [...scroller.querySelectorAll(":scope > .cm-content > .cm-line")].find(
          (candidate) =>
            candidate.textContent?.startsWith("Para 1") &&
            candidate.getBoundingClientRect().top > top,
        );
        return { text: line?.textContent ?? "", top: line?.getBoundingClientRect().top ?? 0 };
      }
      scroller.scrollTop += 100;
      await frame();
    }
    return null;
  });
  await staysInPlace(orvu, seen);
});

test("arrowing through a paper of several files in both rich modes changes no byte", async ({
  start,
}) => {
  const main = paper(
    "\\usepackage{amsmath}\n\\usepackage{amsthm}\n\\newtheorem{theorem}{Theorem}\n\\newcommand{\\version}{1}\n",
    [
      "\\section{Intro}\\label{sec:intro}\nWords with $x^2$ and Section~\\ref{sec:intro}.",
      "\\input{chapter}",
      "\\begin{theorem}\n  Every thing.\n\\end{theorem}",
      "\\begin{align}\n  a &= b \\label{eq:a} \\\\\n  c &= d\n\\end{align}",
      "\\ifcase\\version\n  Draft.\n\\or\n  Final.\n\\fi",
      "% a comment\n% two\n% three",
      "\\input{missing}",
      "Last line.",
    ].join("\n\n"),
  );
  const files = {
    "main.tex": main,
    "chapter.tex": "\\section{Chapter}\nChapter text one.\n\nChapter text two.\n",
  };
  const orvu = await start({ project: files });
  const cursorLine = () =>
    orvu.browser.execute(() => {
      const node = document.getSelection()?.focusNode;
      const at = node instanceof Element ? node : node?.parentElement;
      return at?.closest(".cm-line")?.textContent ?? null;
    });
  /** Presses `key` until the cursor is on a line that holds `text`; the lines it went through.
   * A heading's markup stays hidden in Blocks mode, also under the cursor. */
  async function arrowTo(key: string, text: string): Promise<string[]> {
    const passed: string[] = [];
    for (let press = 0; press < 60; press++) {
      const line = await cursorLine();
      if (line !== null) passed.push(line);
      if (line?.includes(text)) return passed;
      await orvu.press(key);
    }
    throw new Error(`${key} did not reach "${text}", but stopped at "${passed.at(-1)}"`);
  }
  for (const mode of ["blocks", "visual"]) {
    await orvu.changeSettings({ editorMode: mode, autosave: false });
    await orvu.find(".cm-block-gutter");
    await orvu.browser.$("//div[contains(@class, 'cm-line')][. = 'Last line.']").click();
    const up = await arrowTo("ArrowUp", "Intro");
    const down = await arrowTo("ArrowDown", "Last line.");
    for (const passed of [up, down]) {
      expect(passed).toContain("Chapter text one.");
      expect(passed).toContain("Final.");
    }
  }
  await orvu.press("Ctrl+S");
  for (const [name, text] of Object.entries(files)) expect(orvu.read(name)).toBe(text);
});

test("a chapter included twice stands in place once; its card tells of it and opens it", async ({
  start,
}) => {
  const main = paper("", "\\input{chapter}\n\n\\input{chapter}\n\n\\input{later}");
  const chapter = "\\section{The chapter}\nSome words here.\n";
  const orvu = await start({ project: { "main.tex": main, "chapter.tex": chapter } });
  await inBlocks(orvu);
  await orvu.find(".cm-include .cm-content");
  expect(await orvu.count(".cm-include")).toBe(1);
  await orvu.waitForText("chapter.tex · 1 section · 5 words", ".cm-include-card");
  await orvu.waitForText("This file doesn't exist yet", ".cm-include-missing");
  await (await orvu.find(".cm-include-card:not(.cm-include-missing)")).click();
  // The chapter's words showed in place before, so they tell nothing of the file that is open.
  await orvu.waitForText("chapter.tex", "h1");
  await orvu.waitForText("Some words here.", ".cm-content");
  expect(await orvu.count(".cm-include")).toBe(0);
});

test("the generated bibliography region shows as its list, and the file keeps every byte", async ({
  start,
}) => {
  const region = [
    "%% BEGIN ORVU BIBLIOGRAPHY 0",
    "\\bibliographystyle{plain}",
    "\\bibliography{refs}",
    "%% END ORVU BIBLIOGRAPHY",
  ].join("\n");
  const main = paper("", `As in \\cite{knuth}.\n\n${region}\n\nLast.`);
  const bib =
    "@book{knuth,\n  author = {Donald E. Knuth},\n  title = {The TeXbook},\n  year = {1984}\n}\n";
  const orvu = await start({ project: { "main.tex": main, "refs.bib": bib } });
  await inBlocks(orvu);
  await orvu.find(".cm-references .cm-references-entry[data-key=knuth]");
  await orvu.waitForText("From refs.bib", ".cm-references-source");
  expect(await orvu.text(".cm-references")).toContain("The TeXbook");
  expect(await orvu.text(".cm-content")).not.toMatch(/ORVU|\\bibliography/);

  await (await orvu.find(".cm-references-title")).click();
  await orvu.find(".cm-references.cm-block-selected");
  await orvu.browser.$("//div[contains(@class, 'cm-line')][. = 'Last.']").click();
  await orvu.press("End");
  await orvu.type(" More.");
  await saved(orvu, "main.tex", /Last\. More\./);
  expect(orvu.read("main.tex")).toBe(main.replace("Last.", "Last. More."));
});

test("a reference list's menu adds an item, and moves the list to refs.bib, which BibTeX reads", async ({
  start,
}) => {
  const list =
    "\\begin{thebibliography}{9}\n\\bibitem{knuth} Donald E. Knuth.\n\\newblock \\emph{The TeXbook}.\n\\newblock Addison-Wesley, 1984.\n\\end{thebibliography}";
  const orvu = await start({
    project: { "main.tex": paper("", `As in \\cite{knuth}.\n\n${list}\n\nLast.`) },
  });
  await inBlocks(orvu);
  const openMenu = async () => {
    await orvu.browser.$("//div[contains(@class, 'cm-line')][. = 'Last.']").click();
    await orvu.press("ArrowUp", "ArrowUp", "Ctrl+/");
    await orvu.find(".cm-block-menu");
  };
  await openMenu();
  await orvu.click("Add a reference");
  const added = await saved(orvu, "main.tex", /(\\bibitem\{[^]*){2}/);
  expect(added).toMatch(/1984\.\n\\bibitem\{\w+\}.*\n\\end\{thebibliography\}/);
  await orvu.press("Escape", "Ctrl+Z");
  await saved(orvu, "main.tex", /^(?![^]*\\bibitem\{[^]*\\bibitem\{)/);
  await openMenu();
  await orvu.click("Move to refs.bib");
  await orvu.waitForText("From refs.bib", ".cm-content");
  const main = await saved(orvu, "main.tex", /\\bibliography\{refs\}/);
  expect(main).not.toContain("thebibliography");
  expect(orvu.read("refs.bib")).toMatch(/@\w+\{knuth,[^]*TeXbook/);

  const folder = mkdtempSync(join(tmpdir(), "orvu-refs-"));
  writeFileSync(join(folder, "main.tex"), main);
  writeFileSync(join(folder, "refs.bib"), orvu.read("refs.bib"));
  const run = (program: string, ...args: string[]) =>
    execFileSync(program, args, { cwd: folder, stdio: "pipe" });
  const latex = ["-interaction=nonstopmode", "-halt-on-error", "main.tex"];
  run("pdflatex", ...latex);
  run("bibtex", "main");
  run("pdflatex", ...latex);
  run("pdflatex", ...latex);
  const pdf = execFileSync("pdftotext", ["main.pdf", "-"], { cwd: folder, encoding: "utf8" });
  expect(pdf).toMatch(/As in \[1\]/);
  expect(pdf).toMatch(/Knuth[^]*TeXbook/);
});

test("the arrows select a figure whole, go into a formula and a table, and Backspace after a figure joins nothing", async ({
  start,
}) => {
  const files = {
    "main.tex": paper(
      "\\usepackage{graphicx}\n",
      [
        "Before.",
        "\\begin{figure}\n  \\centering\n  \\includegraphics{plot.png}\n  \\caption{A plot.}\n\\end{figure}\nAfter.",
        "\\begin{equation}\n  x = 1\n\\end{equation}\nTail.",
        "\\begin{tabular}{ll}\n  a & b \\\\\n\\end{tabular}",
      ].join("\n\n"),
    ),
    "plot.png": PNG,
  };
  const orvu = await start({ project: files });
  await inBlocks(orvu);
  const cursorLine = () =>
    orvu.browser.execute(() => {
      const node = document.getSelection()?.focusNode;
      const at = node instanceof Element ? node : node?.parentElement;
      return at?.closest(".cm-line")?.textContent ?? null;
    });
  const figureSelected = () => orvu.browser.$(".cm-block-figure.cm-block-selected").isExisting();
  const onLine = async (text: string) =>
    expect.poll(async () => (await cursorLine())?.trim()).toBe(text);
  await orvu.browser.$("//div[contains(@class, 'cm-line')][. = 'Before.']").click();
  await orvu.press("ArrowDown", "ArrowDown");
  await expect.poll(figureSelected).toBe(true);
  await orvu.press("ArrowDown");
  await onLine("After.");
  await expect.poll(figureSelected).toBe(false);
  await orvu.press("Home", "Backspace");
  await expect.poll(figureSelected).toBe(true);
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    await orvu.screenshot(`blocks-figure-selected-${theme}`);
  }
  await orvu.press("ArrowDown", "ArrowDown", "ArrowDown");
  await onLine("x = 1");
  await orvu.find(".cm-block-math-line");
  await orvu.press("ArrowDown");
  await onLine("Tail.");
  await orvu.press("ArrowUp");
  await onLine("x = 1");
  await orvu.screenshot("blocks-formula-entered-dark");
  await orvu.press("ArrowDown", "ArrowDown", "ArrowDown");
  await orvu.find("[aria-label='Cell 1, 1']:focus");
  // In Visual mode the arrows select an equation, and Enter opens the equation editor on it.
  await orvu.changeSettings({ editorMode: "visual", autosave: false });
  await orvu.browser.$("//div[contains(@class, 'cm-line')][. = 'Tail.']").click();
  await orvu.press("ArrowUp");
  await orvu.find(".cm-block-preview.cm-block-selected");
  await orvu.press("Enter");
  await orvu.find("[aria-label='Equation source']");
  await orvu.press("Escape");
  await orvu.press("Ctrl+S");
  expect(orvu.read("main.tex")).toBe(files["main.tex"]);
});

test("headings carry the numbers of the PDF in both rich modes", async ({ start }) => {
  const orvu = await start({
    project: {
      "main.tex": paper(
        "",
        "\\section{Tides}\nWords.\n\n\\subsection{Shelf seas}\nMore words.\n\n\\section{Waves}\nLast.",
      ),
    },
  });
  const numbers = () =>
    orvu.browser.execute(() =>
      [...document.querySelectorAll(".cm-heading-number")].map((number) => number.textContent),
    );
  for (const mode of ["blocks", "visual"] as const) {
    await orvu.changeSettings({ editorMode: mode, autosave: false });
    await orvu.find(".cm-editor.cm-focused");
    // Away from the first heading, which Blocks mode shows as its source to the cursor.
    await orvu.press("Ctrl+End");
    await expect.poll(numbers).toEqual(["1", "1.1", "2"]);
    for (const theme of ["light", "dark"] as const) {
      await orvu.setTheme(theme);
      await orvu.screenshot(`heading-numbers-${mode}-${theme}`);
    }
  }
});

test("equations take the numbers that each build prints, in both rich modes", async ({ start }) => {
  // Only the build knows these numbers: the text alone counts 1 and 2.
  const preamble = "\\renewcommand{\\theequation}{A.\\arabic{equation}}\n";
  const equation = (label: string, formula: string) =>
    `\\begin{equation}\\label{${label}}\n  ${formula}\n\\end{equation}`;
  const body = `${equation("eq:tide", "a = b")}\nWords between.\n\n${equation("eq:wave", "c = d")}\nLast.`;
  const orvu = await start({ project: { "main.tex": paper(preamble, body) } });
  const numbers = () =>
    orvu.browser.execute(() =>
      [...document.querySelectorAll(".cm-block-number")].map((number) => number.textContent),
    );
  for (const mode of ["blocks", "visual"] as const) {
    await orvu.changeSettings({ editorMode: mode, autosave: false });
    await orvu.find(".cm-editor.cm-focused");
    await orvu.press("Ctrl+End");
    await expect.poll(numbers, { timeout: 60_000 }).toEqual(["(A.1)", "(A.2)"]);
  }
});

test("Tab from a theorem's text goes to its name field, and Escape comes back", async ({
  start,
}) => {
  const main = paper(
    "\\usepackage{amsthm}\n\\newtheorem{theorem}{Theorem}\n",
    "Before.\n\\begin{theorem}\n  Every tide turns.\n\\end{theorem}",
  );
  const orvu = await start({ project: { "main.tex": main } });
  await inBlocks(orvu);
  await orvu.browser.$("//div[contains(@class, 'cm-line')][. = 'Before.']").click();
  await orvu.press("ArrowDown", "Tab");
  await orvu.find("[aria-label='Theorem name']:focus");
  await orvu.press("Escape");
  await orvu.find(".cm-content:focus");
  await orvu.press("Ctrl+S");
  expect(orvu.read("main.tex")).toBe(main);
});

test("a build's problem is marked on its line in both rich modes, and goes with the build that no longer finds it", async ({
  start,
}) => {
  const main = paper("", "Tides turn twice a day, as Section~\\ref{sec:gone} shows.\n\nLast.");
  const orvu = await start({ project: { "main.tex": main } });
  const marked = () =>
    orvu.browser.execute(() =>
      [...document.querySelectorAll(".cm-content .cm-lintRange")].map(
        (mark) => mark.closest(".cm-line")?.textContent ?? "",
      ),
    );
  for (const mode of ["blocks", "visual"] as const) {
    await orvu.changeSettings({ editorMode: mode, autosave: false });
    await orvu.find(".cm-editor.cm-focused");
    await expect.poll(marked, { timeout: 60_000 }).toEqual([expect.stringContaining("Tides")]);
  }
  writeFileSync(
    join(orvu.project, "main.tex"),
    main.replace(", as Section~\\ref{sec:gone} shows", ""),
  );
  await expect.poll(marked, { timeout: 60_000 }).toEqual([]);
});

test("a build's problem inside a drawn formula or footnote mark underlines that drawing in both rich modes, and goes with the build that no longer finds it", async ({
  start,
}) => {
  const formula = "The pull is $g \\tidal m$ here.";
  const footnote = "Tides turn twice a day.\\footnote{As \\moonpull{} says.}";
  const body = (pull: string, tides: string) => `First.\n\n${pull}\n\n${tides}\n\nLast.`;
  const main = paper("", body(formula, footnote.replace("\\moonpull{} ", "")));
  const orvu = await start({ project: { "main.tex": main } });
  // What the writer sees of each drawing of `kind` on the line that holds `text`.
  const looks = (kind: string, text: string) =>
    orvu.browser.execute(
      (kind, text) => {
        const probe = document.body.appendChild(document.createElement("span"));
        probe.style.color = "var(--err)";
        const error = getComputedStyle(probe).color;
        probe.remove();
        return [...document.querySelectorAll<HTMLElement>(`.cm-content ${kind}`)]
          .filter((drawn) => drawn.closest(".cm-line")?.textContent?.includes(text))
          .map((drawn) => {
            const style = getComputedStyle(drawn);
            const shown =
              style.textDecorationLine.includes("underline") &&
              style.textDecorationStyle === "wavy" &&
              style.textDecorationColor === error;
            return shown ? "underlined" : "plain";
          });
      },
      kind,
      text,
    );
  const rewrite = (text: string) => writeFileSync(join(orvu.project, "main.tex"), text);

  for (const mode of ["blocks", "visual"] as const) {
    await orvu.changeSettings({ editorMode: mode, autosave: false });
    await orvu.find(".cm-editor.cm-focused");
    await expect.poll(() => looks(".cm-math", "pull"), { timeout: 60_000 }).toEqual(["underlined"]);
  }
  expect(await looks(".cm-visual-footnote", "Tides")).toEqual(["plain"]);
  // Its card tells the problem, as the mark's tooltip does.
  await waitFor("the formula's card with its problem", async () => {
    await orvu.browser.$(".cm-math").moveTo();
    const told = async () =>
      (await orvu.count(".cm-visual-hover")) > 0 &&
      /Undefined control sequence/.test(await orvu.text(".cm-tooltip .cm-visual-hover"));
    return waitFor("the card", told, 3_000).catch(() => false);
  });
  // Blocks mode shows a footnote as its text, where the line's own mark is drawn.
  rewrite(paper("", body(formula.replace(" \\tidal", ""), footnote)));
  await expect
    .poll(() => looks(".cm-visual-footnote", "Tides"), { timeout: 60_000 })
    .toEqual(["underlined"]);
  expect(await looks(".cm-math", "pull")).toEqual(["plain"]);
  rewrite(paper("", body(formula.replace(" \\tidal", ""), footnote.replace("\\moonpull{} ", ""))));
  await expect
    .poll(() => looks(".cm-visual-footnote", "Tides"), { timeout: 60_000 })
    .toEqual(["plain"]);
  expect(
    await orvu.browser.execute(() => document.querySelectorAll(".cm-widget-problem").length),
  ).toBe(0);
});

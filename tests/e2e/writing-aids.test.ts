import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { expect, onTestFinished } from "vitest";
import { Key } from "webdriverio";
import * as languageServer from "../stand-ins/language-server";
import type { Orvu } from "./harness/orvu";
import { runsOf } from "./harness/processes";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

type StandInServer = ReturnType<typeof languageServer.start>;

const EDITOR = ".cm-content";
const languageServerScript = fileURLToPath(
  new URL("../stand-ins/language-server.ts", import.meta.url),
);
const paper = (preamble: string, body: string) =>
  `\\documentclass{article}\n${preamble}\\begin{document}\n${body}\n\\end{document}\n`;

async function inSource(orvu: Orvu): Promise<void> {
  await orvu.changeSettings({ editorMode: "source", autosave: false });
  await (await orvu.find(EDITOR)).click();
}

const selection = (orvu: Orvu) =>
  orvu.browser.execute(() => document.getSelection()?.toString() ?? "");

test("a project replace changes the counted matches everywhere, one undo per file", async ({
  start,
}) => {
  const orvu = await start({
    project: {
      "main.tex": paper("", "\\input{closed}\n\\textit{one} and \\textit{two words}"),
      "closed.tex": "\\textit{three}\r\nline \\textit{four}\r\n",
      "notes.txt": "\\textit{never}",
    },
  });
  await inSource(orvu);
  await orvu.press("Ctrl+Shift+H");
  // Typed before the panel takes the focus, the first keys would go to the editor.
  await orvu.find("input[aria-label='Find in project']:focus");
  await orvu.type("\\\\textit\\{(\\w+)\\}");
  await orvu.press("Alt+R");
  await orvu.waitForText("3 matches in 2 files", "[aria-label='Find in project']");
  await orvu.click("Show replace");
  await orvu.fill("Replace with", "\\\\emph{$1}");

  await (await orvu.find("[role=option][id^='hit-closed.tex:']:nth-child(3)")).click();
  // The hit's file is read before its range is shown.
  await expect.poll(() => selection(orvu)).toBe("\\textit{four}");

  await orvu.click("Replace with");
  await orvu.press("Ctrl+Enter");
  await orvu.waitForText("Replace 3 matches in 2 files? You can undo the change in each file.");
  await orvu.click("Replace");
  await orvu.waitForText("No matches", "[aria-label='Find in project']");
  await orvu.press("Ctrl+S");
  await expect.poll(() => orvu.read("closed.tex")).toBe("\\emph{three}\r\nline \\emph{four}\r\n");
  expect(orvu.read("main.tex")).toContain("\\emph{one} and \\textit{two words}");
  expect(orvu.read("notes.txt")).toBe("\\textit{never}");

  await orvu.waitForText("\\emph{four}", EDITOR);
  await (await orvu.find(EDITOR)).click();
  await orvu.press("Ctrl+Z");
  await orvu.waitForText("\\textit{four}", EDITOR);
  expect(await orvu.text(EDITOR)).toContain("\\textit{three}");
});

test("the find bar counts, steps and replaces in the open file", async ({ start }) => {
  const orvu = await start({ project: { "main.tex": paper("", "cat cat Cat dog") } });
  await inSource(orvu);
  await orvu.press("Ctrl+F");
  await orvu.type("cat");
  await orvu.waitForText("1 of 3", "[aria-label='Find in file']");
  await orvu.press("Alt+C");
  await orvu.waitForText("1 of 2", "[aria-label='Find in file']");
  await orvu.press("Escape", "Ctrl+Alt+F");
  await orvu.find("[aria-label='Replace with']:focus");
  await orvu.type("cow");
  await orvu.press("Ctrl+Enter");
  await orvu.waitForText("Replaced 2 matches", "[aria-label='Find in file']");
  await orvu.waitForText("cow cow Cat dog", EDITOR);
});

test("misspelled prose is marked and corrected, and an added word stays", async ({ start }) => {
  const body = "We recieve it. $recieve$ % recieve\n\\cite{recieve} colour";
  const orvu = await start({ project: { "main.tex": paper("", body) } });
  await inSource(orvu);
  await orvu.press("Ctrl+End");
  const marked = () => orvu.text(".cm-misspelled");
  await expect.poll(marked, { timeout: 20_000 }).toBe("recieve\ncolour");

  const word = await orvu.find(".cm-misspelled");
  await word.click({ button: "right" });
  await orvu.waitForText("receive", ".cm-spellMenu");
  await (await orvu.find(".cm-spellMenu .cm-spellItem")).click();
  await orvu.waitForText("We receive it.", EDITOR);

  await (await orvu.find(".cm-misspelled")).click({ button: "right" });
  await (await orvu.find(".cm-spellAdd")).click();
  await expect.poll(() => orvu.count(".cm-misspelled")).toBe(0);
  await orvu.press("Ctrl+S");
  await expect.poll(() => orvu.read("main.tex")).toContain("We receive it.");
  expect(await orvu.quit()).toBe(0);

  const again = await start({ project: orvu.project });
  await inSource(again);
  // The word being typed is left alone until the cursor leaves it.
  await again.type("recieve recieve");
  await expect.poll(() => again.count(".cm-misspelled"), { timeout: 20_000 }).toBe(1);
  await again.type(" ");
  await expect.poll(() => again.text(".cm-misspelled")).toBe("recieve\nrecieve");
  expect(await again.text(EDITOR)).toContain("colour");
});

test("the document's languages choose the dictionary", async ({ start }) => {
  const orvu = await start({ project: { "main.tex": paper("", "colour recieve") } });
  await inSource(orvu);
  await orvu.press("Ctrl+End");
  const marked = () => orvu.text(".cm-misspelled");
  await expect.poll(marked, { timeout: 20_000 }).toBe("colour\nrecieve");
  // The verdicts of the American dictionary go with it.
  await orvu.press("Ctrl+Home", "ArrowDown");
  await orvu.type("\\usepackage[british]{babel}\n");
  await orvu.press("Ctrl+End");
  await expect.poll(marked, { timeout: 20_000 }).toBe("recieve");
  // German, loaded after British, becomes the main language, which has no dictionary here.
  await orvu.press("Ctrl+Home", "ArrowDown", "ArrowDown");
  await orvu.type("\\usepackage[ngerman]{babel}\n");
  await orvu.press("Ctrl+End");
  await expect.poll(() => orvu.count(".cm-misspelled"), { timeout: 20_000 }).toBe(0);
});

/** Runs in the page: the text of the editor line that holds the cursor. */
function cursorLine(): string | undefined {
  const node = document.getSelection()?.anchorNode;
  const element = node instanceof Element ? node : node?.parentElement;
  return element?.closest(".cm-line")?.textContent ?? undefined;
}

/** Clicks the first element of `selector` whose text holds `text`. */
async function clickFirst(orvu: Orvu, selector: string, text: string): Promise<void> {
  await orvu.waitForText(text, selector);
  const element = await orvu.browser.execute(
    (all, wanted) =>
      [...document.querySelectorAll(all)].find((found) => found.textContent?.includes(wanted)),
    selector,
    text,
  );
  await orvu.browser.$(element as unknown as WebdriverIO.Element).click();
}

/** Waits until the `started`th language server knows the open files. */
async function serverKnowsFiles(server: StandInServer, started: number): Promise<void> {
  await expect.poll(() => server.knowsFiles(started), { timeout: 20_000 }).toBe(true);
}

/** Chooses a completion with the pointer, which takes it however new the list is. When the list
 * is drawn again between finding the option and clicking it, the click is tried again. */
async function pick(orvu: Orvu, label: string): Promise<void> {
  await waitFor(`"${label}" picked`, async () => {
    await clickFirst(orvu, ".cm-tooltip-autocomplete [role=option]", label);
    return true;
  });
}

/** Runs in the page: the middle of `part` in the editor line that reads `line`. */
function placeOf(line: string, part: string): { x: number; y: number } | null {
  const found = [...document.querySelectorAll(".cm-line")].find(
    (element) => element.textContent === line,
  );
  const walker = found && document.createTreeWalker(found, NodeFilter.SHOW_TEXT);
  for (let node = walker?.nextNode(); node; node = walker?.nextNode()) {
    const at = node.textContent?.indexOf(part) ?? -1;
    if (at === -1) continue;
    const range = document.createRange();
    range.setStart(node, at);
    range.setEnd(node, at + part.length);
    const box = range.getBoundingClientRect();
    return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  }
  return null;
}

/** Clicks the middle of `part` in the editor line `line` with Ctrl held. */
async function ctrlClick(orvu: Orvu, line: string, part: string): Promise<void> {
  const place = await orvu.browser.execute(placeOf, line, part);
  expect(place).not.toBeNull();
  await orvu.browser.actions([
    orvu.browser.action("key").down(Key.Ctrl).pause(10).pause(10).up(Key.Ctrl),
    orvu.browser
      .action("pointer")
      .move({ ...place!, origin: "viewport" })
      .down()
      .up(),
  ]);
}

test("the language server completes a fresh label of another file and jumps to it", async ({
  start,
  desktop,
}) => {
  const server = languageServer.start();
  onTestFinished(server.close);
  const folder = desktop.home.write(
    {
      "main.tex": paper("", "\\input{chapter}\nSee "),
      "chapter.tex": "\\section{One}\nText.\n",
    },
    "my thèse",
  );
  const orvu = await start({ project: folder, env: server.environment });
  await serverKnowsFiles(server, 1);
  await inSource(orvu);
  await orvu.click("chapter.tex");
  await orvu.waitForText("Text.", EDITOR);
  await (await orvu.find(EDITOR)).click();
  await orvu.press("Ctrl+End");
  await orvu.type("\\label{sec:fresh}");

  await orvu.click("main.tex");
  await orvu.waitForText("See", EDITOR);
  await (await orvu.find(EDITOR)).click();
  await orvu.press("Ctrl+End", "ArrowUp", "ArrowUp", "End");
  await orvu.type("\\ref{");
  // Asked for outright: what the typing itself asks for may still be on its way.
  await orvu.press("Ctrl+Space");
  await pick(orvu, "sec:fresh");
  await orvu.waitForText("See \\ref{sec:fresh}", EDITOR);

  await ctrlClick(orvu, "See \\ref{sec:fresh}", "fresh");
  await orvu.waitForText("\\label{sec:fresh}", EDITOR);

  // Its own server only: the other windows under test have theirs.
  for (const id of runsOf(orvu.process.pid, languageServerScript)) process.kill(id, "SIGKILL");
  await (await orvu.find(EDITOR)).click();
  await orvu.press("Ctrl+End");
  await orvu.type("\nfig");
  await pick(orvu, "Figure");
  await orvu.type("plot");
  await orvu.press("Tab");
  await orvu.type("A plot");
  await orvu.press("Tab");
  await orvu.type("plot");
  await orvu.waitForText("\\caption{A plot}", EDITOR);
  expect(await orvu.text(EDITOR)).toContain("\\label{fig:plot}");
  expect(await orvu.text(EDITOR)).toContain("{plot}");
});

test("the outline and the word count follow what is typed", async ({ start }) => {
  const orvu = await start({
    project: { "main.tex": paper("", "\\section{Near}\nOne two three.") },
  });
  await inSource(orvu);
  const words = () => orvu.text("footer [aria-expanded] .value");
  await expect.poll(words).toBe("4");
  await orvu.press("Ctrl+End", "ArrowUp", "ArrowUp", "End");
  await orvu.type("\n\\section{Far away}\nFour five.");
  await orvu.waitForText("Far away", "[aria-label=Outline]");
  await expect.poll(words).toBe("8");
  await orvu.press("Backspace", "Backspace", "Backspace", "Backspace", "Backspace");
  await expect.poll(words).toBe("7");
});

test("the palette builds, opens a heading of an included file and runs actions", async ({
  start,
}) => {
  const chapter = "\\section{Near}\nText.\n\n\n\\section{Far away}\nMore.\n";
  const orvu = await start({
    project: { "main.tex": paper("", "\\input{chapter}"), "chapter.tex": chapter },
  });
  await inSource(orvu);
  await orvu.waitForText("Far away", "[aria-label=Outline]");
  const output = join(orvu.project, ".orvu/build");
  const lastBuild = () =>
    Math.max(0, ...readdirSync(output).map((name) => statSync(join(output, name)).mtimeMs));
  // The first build writes its files over a while: the one asked for comes after it.
  await orvu.waitForText("1 page", "section[aria-label=Preview]");
  const before = lastBuild();
  await orvu.press("Ctrl+K");
  await orvu.type("bn");
  await orvu.waitForText("Build now", "[role=option][aria-selected=true]");
  await orvu.press("Enter");
  await expect.poll(lastBuild, { timeout: 30_000 }).toBeGreaterThan(before);

  await orvu.press("Ctrl+K");
  await orvu.type("far away");
  await orvu.waitForText("Far away", "[role=option][aria-selected=true]");
  await orvu.press("Enter");
  await expect.poll(() => orvu.browser.execute(cursorLine)).toBe("\\section{Far away}");

  await orvu.press("Ctrl+K");
  await orvu.type("spell");
  await orvu.waitForText("Turn off spell check", "[role=option][aria-selected=true]");
  await orvu.press("Enter");
  for (const label of ["Show bibliography", "Hide bibliography"]) {
    await orvu.press("Ctrl+K");
    await orvu.type("bibliography");
    await orvu.waitForText(label, "[role=option][aria-selected=true]");
    await orvu.press("Enter");
  }
  await orvu.press("Ctrl+K");
  await orvu.type("nothing like this");
  await orvu.waitForText("Nothing matches “nothing like this”.");
});

test("a natbib citation and a theorem go into a paper that has both, and it still builds", async ({
  start,
}) => {
  const preamble = [
    "\\usepackage{amsthm}",
    "\\newtheorem{theorem}[section]{Theorem}",
    "\\bibliographystyle{plain}",
    "",
  ].join("\n");
  const body = "First.\n\\bibliography{refs}";
  const refs = "@book{vedir1984, author = {Ana Vedir}, title = {Type}, year = {1984}}\n";
  const orvu = await start({ project: { "main.tex": paper(preamble, body), "refs.bib": refs } });
  await inSource(orvu);
  await orvu.press("Ctrl+Home", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown");
  await orvu.press("End", "Space");
  const insert = async (query: string, title: string, text: string) => {
    await orvu.press("Ctrl+Shift+C");
    await orvu.fill("Search the cheat sheet", query);
    await orvu.waitForText(title, "[role=option][aria-selected=true]");
    await orvu.press("Enter");
    await orvu.type(text);
  };
  await insert("citet", "Textual citation", "vedir1984");
  await orvu.press("End", "Enter");
  await insert("theorem", "Theorem", "Euclid");
  await orvu.press("Ctrl+S");
  await expect.poll(() => orvu.read("main.tex")).toContain("Euclid");
  const main = orvu.read("main.tex");
  expect(main.match(/\\bibliographystyle/g)).toHaveLength(1);
  expect(main.match(/\\newtheorem/g)).toHaveLength(1);
  expect(main).toContain("\\usepackage[numbers]{natbib}");
  execFileSync("latexmk", ["-pdf", "-interaction=nonstopmode", "-halt-on-error", "main.tex"], {
    cwd: orvu.project,
    stdio: "ignore",
  });
  expect(readFileSync(join(orvu.project, "main.bbl"), "utf8")).toContain("Vedir");
});

const EXPLAINED = [
  [
    "\\usepackage{nosuchpackage}\n",
    "Text.",
    "Package or class file not found",
    "Install the package with the Install button in the preview.",
  ],
  [
    "",
    "See \\ref{nowhere}.",
    "Reference undefined",
    "The name in \\ref differs from the one in \\label.",
  ],
];

for (const [preamble, body, title, cause] of EXPLAINED) {
  test(`a build problem opens the note "${title}"`, async ({ start }) => {
    const orvu = await start({ project: { "main.tex": paper(preamble, body) } });
    await clickFirst(orvu, "[aria-label=Preview] button", preamble ? "error" : "warning");
    await clickFirst(orvu, "button", "What does this mean?");
    await orvu.waitForText(title, "[role=dialog] h2");
    await orvu.waitForText(cause, "[role=dialog]");
    await orvu.waitForText("Works", "[role=dialog]");
  });
}

test("after a switch to another project its language server still answers", async ({
  start,
  desktop,
}) => {
  const server = languageServer.start();
  onTestFinished(server.close);
  const thesis = desktop.home.write(
    { "main.tex": paper("", "\\section{A}\\label{sec:kept}\nSee ") },
    "my thèse",
  );
  const orvu = await start({
    project: { "main.tex": paper("", "Other.") },
    env: server.environment,
  });
  await inSource(orvu);
  await orvu.press("Ctrl+K");
  await orvu.type("open folder");
  await orvu.waitForText("Open folder", "[role=option][aria-selected=true]");
  await orvu.press("Enter");
  await desktop.pickPath(/./, thesis);
  await orvu.waitForText("See", EDITOR);
  await serverKnowsFiles(server, 2);
  await (await orvu.find(EDITOR)).click();
  await orvu.press("Ctrl+End", "ArrowUp", "ArrowUp", "End");
  await orvu.type("\\ref{");
  // Asked for outright: what the typing itself asks for may still be on its way.
  await orvu.press("Ctrl+Space");
  await pick(orvu, "sec:kept");
  await orvu.waitForText("See \\ref{sec:kept}", EDITOR);
  await orvu.press("ArrowLeft", "ArrowLeft", "F12");
  await expect.poll(() => orvu.browser.execute(cursorLine)).toBe("\\section{A}\\label{sec:kept}");
});

test("Insert Code Block puts a listing on a line of its own and loads its package", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": paper("", "Some text.") } });
  await inSource(orvu);
  await orvu.press("Ctrl+Home", "ArrowDown", "ArrowDown", "End");
  await orvu.runFromPalette("Insert code block");
  await orvu.press("Ctrl+S");
  await expect.poll(() => orvu.read("main.tex")).toContain("\\begin{lstlisting}[language=Python]");
  const saved = orvu.read("main.tex");
  expect(saved).toContain("Some text.\n\n\\begin{lstlisting}");
  expect(saved).toMatch(/\\usepackage(\[[^\]]*\])?\{listings\}/);
});

test("a long outline draws the rows near its view, and its keys and the cursor still reach every section", async ({
  start,
}) => {
  const body = Array.from({ length: 300 }, (_, index) => `\\section{Part ${index + 1}}\nText.\n`);
  const orvu = await start({ project: { "main.tex": paper("", body.join("\n")) } });
  await inSource(orvu);
  await orvu.waitForText("Part 1", "[aria-label=Outline]");
  expect(await orvu.count("[aria-label=Outline] li")).toBeLessThan(60);

  const current = "[aria-label=Outline] [aria-current=location]";
  await orvu.press("Ctrl+End");
  await orvu.waitForText("Part 300", current);
  expect(await (await orvu.find(current)).isDisplayed({ withinViewport: true })).toBe(true);

  const focused = () =>
    orvu.browser.execute(() => {
      const row = document.activeElement?.closest("[aria-label=Outline] li");
      return (
        row &&
        `${row.querySelector(".truncate")?.textContent} ${row.getAttribute("aria-posinset")}/${row.getAttribute("aria-setsize")}`
      );
    });
  await orvu.browser.execute(
    (selector) => document.querySelector<HTMLElement>(selector)?.focus(),
    current,
  );
  await orvu.press("Home");
  await expect.poll(focused).toBe("Part 1 1/300");
  await orvu.press("ArrowUp");
  await expect.poll(focused).toBe("Part 300 300/300");
  await orvu.press("ArrowUp", "ArrowUp");
  await expect.poll(focused).toBe("Part 298 298/300");
  await orvu.press("Enter");
  await expect
    .poll(() => orvu.browser.execute(() => document.activeElement?.closest(".cm-content") !== null))
    .toBe(true);
  await orvu.waitForText("Part 298", current);
});

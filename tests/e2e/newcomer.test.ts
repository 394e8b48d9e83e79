// A newcomer's first sitting, from the first start to quitting and coming back: once with the
// mouse as a person would, and once more with the keyboard alone.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { delimiter, join } from "node:path";
import { afterEach, expect } from "vitest";
import * as lookups from "../stand-ins/lookups";
import type { Orvu, StartOptions } from "./harness/orvu";
import { REPOSITORY } from "./harness/paths";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

const DIALOG = "[role=dialog]";
const PREVIEW = "section[aria-label=Preview]";
const SYNC = 'aside[aria-label^="Sync"]';
const BIBLIOGRAPHY = "aside[aria-label=Bibliography]";
const WITH_PANDOC = { PATH: [join(REPOSITORY, ".tools/bin"), process.env.PATH].join(delimiter) };
const TIDES = String.raw`@article{Moon_2020, title={Tides of the Moon}, volume={3},
 DOI={10.5555/tides}, journal={Sea}, author={Moon, Ada}, year={2020}}`;

const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNoAAAAggCBd81ytgAAAABJRU5ErkJggg==",
  "base64",
);

/** The words of the PDF that the preview of `project` last showed. */
function typeset(project: string): string {
  const pdf = join(project, ".orvu/build/main.pdf");
  if (!existsSync(pdf)) return "";
  try {
    return execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8", stdio: "pipe" });
  } catch {
    // Being written.
    return "";
  }
}

async function built(orvu: Orvu, timeout = 120_000): Promise<void> {
  await waitFor(
    "a page in the preview",
    async () => /\d+ pages?/.test(await orvu.text(PREVIEW)),
    timeout,
  );
  await waitFor(
    "the build",
    async () => !(await orvu.text(PREVIEW)).includes("Building..."),
    timeout,
  );
}

async function menu(orvu: Orvu, ...entries: string[]): Promise<void> {
  await orvu.click("Menu");
  for (const entry of entries) await orvu.click(entry);
}

/** Puts the cursor at the end of the line that starts with `text`, and a new line after it. */
async function atEndOf(orvu: Orvu, text: string, newLine = true): Promise<void> {
  await orvu.browser.$(`//div[contains(@class, 'cm-line')][starts-with(., '${text}')]`).click();
  await orvu.press("End");
  if (newLine) await orvu.press("Enter");
}

/** Answers the Word export's picker, and waits for the document. */
async function saveWord(orvu: Orvu): Promise<void> {
  const { desktop } = orvu;
  await desktop.pickPath(
    "Export as Word document",
    join(desktop.home.write({}, "Exports"), "Tides"),
  );
  await orvu.waitForText("Saved Tides.docx", DIALOG, 120_000);
}

/** Answers the submission's picker, and waits for the archive. */
async function savePackage(orvu: Orvu): Promise<void> {
  const { desktop } = orvu;
  await desktop.pickPath(
    "Save submission archive",
    join(desktop.home.path, "Exports", "tides-arxiv"),
  );
  await orvu.waitForText("Saved tides-arxiv.zip", DIALOG);
}

let closing: (() => Promise<void>)[] = [];
afterEach(async () => {
  await Promise.all(closing.map((close) => close()));
  closing = [];
});

/** The first start on a new desktop, with the DOI resolver standing by: the guide, built. */
async function firstStart(
  start: (options?: StartOptions) => Promise<Orvu>,
): Promise<{ orvu: Orvu; env: NodeJS.ProcessEnv }> {
  const server = await lookups.start();
  closing.push(() => server.close());
  server.addDoi("10.5555/tides", TIDES);
  const env = { ...server.environment, ...WITH_PANDOC };
  const orvu = await start({ env });
  await orvu.waitForText("main.tex", "h1");
  await built(orvu);
  return { orvu, env };
}

function git(folder: string, ...args: string[]): string {
  return execFileSync("git", args, { cwd: folder, encoding: "utf8" }).trimEnd();
}

test("a newcomer's sitting with the mouse", async ({ start, desktop }) => {
  const pictures = desktop.home.write({ "wave.png": PNG }, "Pictures");
  const { orvu, env } = await firstStart(start);

  // The first start opened the guide; now a new paper from a preset.
  await orvu.click("Menu");
  await orvu.click("File");
  await orvu.click("New Project...");
  await orvu.waitForText("Pick a layout for the new project.", DIALOG);
  await orvu.fill("Project name", "Tides");
  await orvu.click("Create project");
  await orvu.waitForText("1 page", PREVIEW, 120_000);
  const project = join(desktop.home.path, "Tides");

  // A formula, a table and a drawing from the slash menu, each on a line of its own.
  await atEndOf(orvu, "Start writing here.");
  await orvu.type("/equation");
  await orvu.find("[role=option][aria-selected=true]");
  await orvu.press("Enter");
  await orvu.type("E = mc^2");
  await orvu.press("ArrowDown", "ArrowDown");
  await atEndOf(orvu, "Cite a source");
  await orvu.type("/table");
  await orvu.press("Enter");
  await orvu.find("[aria-label='Cell 1, 1']:focus");
  await orvu.type("Moon");
  await orvu.press("Tab");
  await orvu.type("Height");
  await orvu.press("Escape");

  await atEndOf(orvu, "Cite a source");
  await orvu.type("/drawing");
  await orvu.press("Enter");
  await orvu.type("Sea");
  await atEndOf(orvu, "Cite a source");
  await orvu.type("/flowchart");
  await orvu.press("Enter");
  await expect.poll(() => existsSync(join(project, "diagrams/diagram.mmd"))).toBe(true);
  await atEndOf(orvu, "Cite a source");
  await orvu.type("/figure");
  await orvu.press("Enter");
  await orvu.waitForText("No image yet.");
  await (await orvu.find(".cm-block-picture-empty")).click();
  await orvu.press("Ctrl+/");
  await orvu.waitForText("Replace image...", ".cm-block-menu");
  await orvu.click("Replace image...");
  await desktop.pickPath("Replace image", join(pictures, "wave.png"));
  await waitFor("the picture", async () => !(await orvu.text()).includes("No image yet."));
  await built(orvu);
  await expect.poll(() => typeset(project), { timeout: 60_000 }).toMatch(/Moon\s+Height/);

  // A citation by DOI, from the bibliography panel.
  await atEndOf(orvu, "Start writing here.", false);
  await menu(orvu, "View", "Show Bibliography");
  await orvu.fill("DOI or arXiv id", "https://doi.org/10.5555/tides");
  await orvu.click("Find");
  await orvu.waitForText("Key moon2020tides, added to refs.bib", BIBLIOGRAPHY);
  await orvu.click("Add and cite");
  await expect
    .poll(() => readFileSync(join(project, "main.tex"), "utf8"))
    .toContain("here.\\cite{moon2020tides}");
  await expect.poll(() => typeset(project), { timeout: 60_000 }).toMatch(/Tides of the moon/i);

  // An error, and what it means.
  await atEndOf(orvu, "Start writing here.", false);
  await orvu.type(" Salt & pepper.");
  await orvu.click("1 error");
  await orvu.click("What does this mean?");
  await orvu.waitForText("Works", DIALOG);
  await orvu.press("Escape");
  await atEndOf(orvu, "Start writing here.", false);
  await orvu.press(...Array<string>(" Salt & pepper.".length).fill("Backspace"));
  await waitFor("the error to go", async () => !(await orvu.text(PREVIEW)).includes("1 error"));

  // A commit, pushed to a server.
  const server = join(desktop.home.path, "server.git");
  git(desktop.home.path, "init", "--quiet", "--bare", "--initial-branch=main", server);
  await orvu.click("Versions");
  await orvu.waitForText("Track this project with Git", SYNC);
  await orvu.click("Start tracking");
  await orvu.fill("Name", "Ada Lovelace");
  await orvu.fill("Email", "ada@example.org");
  await orvu.click("Start tracking");
  await orvu.waitForText("Orvu now keeps versions of this project.", SYNC);
  await orvu.fill("Share it by adding a server address", server);
  await orvu.click("Connect");
  await orvu.click("Publish branch");
  await orvu.waitForText("The branch is now on the server.", SYNC);
  expect(git(server, "log", "--format=%an", "main")).toBe("Ada Lovelace");

  // A research card, cited.
  await atEndOf(orvu, "Start writing here.", false);
  // The menu bar has no room for the board: it is found by its name.
  await orvu.click("Search or run");
  await orvu.type("research");
  await orvu.click("Show research");
  await orvu.find('[aria-label="Research board"]');
  await orvu.click("Add a note, link, quote or file");
  await orvu.press("ArrowDown", "Enter");
  await orvu.type("http://127.0.0.1:9/currents");
  await orvu.press("Enter");
  await orvu.waitForText("1 thing kept");
  await orvu.click("Cite in the paper");
  await expect
    .poll(() => readFileSync(join(project, "main.tex"), "utf8"))
    .toMatch(/here\.\\cite\{moon2020tides\}\\cite\w*\{/);

  // A Word document and an arXiv package.
  await menu(orvu, "File", "Export", "Word Document...");
  await orvu.waitForText("Headings, lists", DIALOG, 60_000);
  await orvu.click("Export...");
  await saveWord(orvu);
  await orvu.click("Done");
  await menu(orvu, "Build", "Package for Submission...");
  await orvu.waitForText("files, ", DIALOG);
  await orvu.click("Save zip...");
  await savePackage(orvu);
  await orvu.click("Close");

  // Quit, and come back to the paper as it was left.
  expect(await orvu.quit()).toBe(0);
  const again = await start({ env });
  await again.waitForText("main.tex", "h1");
  await again.waitForText("Start writing here.", ".cm-content");
  await built(again);
  await expect.poll(() => typeset(project), { timeout: 60_000 }).toMatch(/Moon\s+Height/);
});

/** What a keyboard user would read on the element that has the focus. */
function focusedName(orvu: Orvu): Promise<string> {
  return orvu.browser.execute(() => {
    const element = document.activeElement as HTMLInputElement | null;
    const label = element?.labels?.[0]?.innerText;
    const named = element?.getAttribute("aria-label") ?? label ?? element?.placeholder;
    return (named || element?.innerText || "").trim();
  });
}

/** Presses Tab until the control named `name` has the focus. */
async function tabTo(orvu: Orvu, name: string, chord = "Tab"): Promise<void> {
  const seen: string[] = [];
  for (let step = 0; step < 60; step++) {
    seen.push(await focusedName(orvu));
    if (seen.at(-1) === name) return;
    await orvu.press(chord);
  }
  throw new Error(
    `Tab never reached "${name}"; it went through ${seen.map((x) => x.slice(0, 30)).join(" | ")}`,
  );
}

test("the same sitting with the keyboard alone", async ({ start, desktop }) => {
  const { orvu, env } = await firstStart(start);

  await orvu.press("Ctrl+N");
  await orvu.waitForText("Pick a layout for the new project.", DIALOG);
  await tabTo(orvu, "Project name");
  await orvu.press("Ctrl+A");
  await orvu.type("Tides");
  await orvu.press("Ctrl+Enter");
  await orvu.waitForText("1 page", PREVIEW, 120_000);
  const project = join(desktop.home.path, "Tides");
  await orvu.find(".cm-editor.cm-focused");

  // To the end of the first paragraph, then the blocks.
  await orvu.runFromPalette("Introduction");
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("ArrowDown", "End", "Enter");
  await orvu.type("/equation");
  await orvu.press("Enter");
  await orvu.type("E = mc^2");
  await orvu.press("ArrowDown", "End", "Enter");
  await orvu.type("/table");
  await orvu.press("Enter");
  await orvu.find("[aria-label='Cell 1, 1']:focus");
  await orvu.type("Moon");
  await orvu.press("Escape");
  await orvu.find(".cm-editor.cm-focused");
  await expect
    .poll(() => readFileSync(join(project, "main.tex"), "utf8"))
    .toMatch(/E = mc\^2[^]*Moon/);

  // A citation by DOI.
  await orvu.runFromPalette("Introduction");
  await orvu.press("ArrowDown", "End");
  await orvu.press("Ctrl+Shift+B");
  await orvu.find("[placeholder='Paste a DOI or arXiv id']:focus");
  await orvu.type("10.5555/tides");
  await orvu.press("Enter");
  await orvu.waitForText("Key moon2020tides, added to refs.bib", BIBLIOGRAPHY);
  await orvu.press("Ctrl+Enter");
  await expect
    .poll(() => readFileSync(join(project, "main.tex"), "utf8"))
    .toContain("\\cite{moon2020tides}");

  // An error and its explanation.
  await orvu.runFromPalette("Introduction");
  await orvu.press("ArrowDown", "End");
  await orvu.type(" Salt & pepper.");
  await waitFor("the error", async () => (await orvu.text(PREVIEW)).includes("1 error"));
  // Tab leaves the text forward, past the page header drawn in it, for the tally of problems.
  await orvu.press("Escape");
  await tabTo(orvu, "1 error");
  await orvu.press("Enter");
  await tabTo(orvu, "What does this mean?");
  await orvu.press("Enter");
  await orvu.waitForText("Works", DIALOG);
  await orvu.press("Escape");
  await orvu.runFromPalette("Introduction");
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("ArrowDown", "End");
  await orvu.press(...Array<string>(" Salt & pepper.".length).fill("Backspace"));
  await waitFor("the error to go", async () => !(await orvu.text(PREVIEW)).includes("1 error"));

  // A commit and a push.
  const remote = join(desktop.home.path, "server.git");
  git(desktop.home.path, "init", "--quiet", "--bare", "--initial-branch=main", remote);
  await orvu.press("Ctrl+Alt+G");
  await orvu.waitForText("Track this project with Git", SYNC);
  await tabTo(orvu, "Start tracking");
  await orvu.press("Enter");
  await orvu.waitForText("records a name and email", SYNC);
  // The form that asks who commits takes the focus in its first field.
  await waitFor("the name field", async () => (await focusedName(orvu)) === "Name");
  await orvu.type("Ada Lovelace");
  await orvu.press("Tab");
  await orvu.type("ada@example.org");
  await tabTo(orvu, "Start tracking");
  await orvu.press("Enter");
  await orvu.waitForText("Orvu now keeps versions of this project.", SYNC);
  await tabTo(orvu, "Share it by adding a server address");
  await orvu.type(remote);
  await orvu.press("Enter");
  await orvu.waitForText("This branch isn't on the server yet.", SYNC);
  await tabTo(orvu, "Publish branch");
  await orvu.press("Enter");
  await orvu.waitForText("The branch is now on the server.", SYNC);

  // A Word document and an arXiv package.
  await orvu.runFromPalette("Export as Word document");
  await orvu.waitForText("Headings, lists", DIALOG, 60_000);
  await tabTo(orvu, "Export...");
  await orvu.press("Enter");
  await saveWord(orvu);
  await orvu.press("Escape");
  await orvu.runFromPalette("Package for submission", "Package for arXiv");
  await orvu.waitForText("files, ", DIALOG);
  await tabTo(orvu, "Save zip...");
  await orvu.press("Enter");
  await savePackage(orvu);
  await orvu.press("Escape");

  expect(await orvu.quit()).toBe(0);
  const again = await start({ env });
  await again.waitForText("Start writing here.", ".cm-content");
});

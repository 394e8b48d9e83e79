import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import { start as startZotero } from "../stand-ins/local-zotero";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

const DIALOG = "[role=dialog]";
const WAITING = "Pick the references in Zotero's citation window and press Return.";

const ADA =
  "@book{ada,\n  title = {Notes on the Analytical Engine},\n  author = {Lovelace, Ada},\n  year = {1843},\n}";
const BOB =
  "@article{bob,\n  title = {Difference Engines Explained},\n  author = {Babbage, Charles},\n  journal = {Engines},\n  year = {1822},\n  doi = {10.1000/Bab},\n}";

function paper(bibliography: string) {
  return {
    "main.tex": String.raw`\documentclass{article}
\begin{document}
Zotero says
\bibliographystyle{plain}
\bibliography{${bibliography}}
\end{document}
`,
  };
}

async function runCiteAction(orvu: Orvu): Promise<void> {
  await orvu.runFromPalette("Cite from Zotero");
}

/** Puts the cursor at the end of the line "Zotero says" and opens the dialog from the palette. */
async function openCiteDialog(orvu: Orvu): Promise<void> {
  await (await orvu.find(".cm-content")).click();
  await orvu.press("Ctrl+End", "ArrowUp", "ArrowUp", "ArrowUp", "ArrowUp", "End");
  await runCiteAction(orvu);
  await orvu.find(DIALOG);
}

const dialogClosed = (orvu: Orvu) =>
  waitFor("the dialog to close", async () => (await orvu.count(DIALOG)) === 0);

function pdfText(orvu: Orvu): string {
  const pdf = join(orvu.project, ".orvu/build/main.preview.pdf");
  return existsSync(pdf) ? execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" }) : "";
}

test("picked references are cited at the cursor, added once, and typeset", async ({ start }) => {
  const zotero = await startZotero();
  zotero.addRecord("ada", ADA);
  zotero.addRecord("bob", BOB);
  zotero.addRecord("babbage1822", BOB.replace("bob,", "babbage1822,").replace("Bab", "BAB"));
  zotero.addRecord("menabrea1842", "@article{menabrea1842,\n  doi = {10.1000/Sketch},\n}");
  const project = {
    ...paper("refs,sources"),
    "refs.bib": "@misc{old,\n  title = {Kept as it was},\n}\n",
    "sources.bib":
      "@misc{sketch,\n  title = {Sketch of the Engine},\n  doi = {10.1000/sketch},\n}\n",
  };
  const orvu = await start({ project, env: zotero.environment });
  await orvu.waitForText("1 page", "section[aria-label=Preview]");
  await orvu.changeSettings({ editorMode: "source" });

  // Inside \begin{document}, a citation would break it.
  await (await orvu.find(".cm-content")).click();
  await orvu.press("Ctrl+Home", "ArrowDown", "Home", "ArrowRight", "ArrowRight", "ArrowRight");
  await runCiteAction(orvu);
  await orvu.waitForText("Put the cursor in the text after \\begin{document} to cite from Zotero.");
  expect(await orvu.count(DIALOG)).toBe(0);

  await openCiteDialog(orvu);
  await orvu.waitForText(
    `${WAITING} Orvu cites them at the cursor and adds new ones to refs.bib.`,
    DIALOG,
  );
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      await orvu.screenshot(`cite-zotero-waiting-${theme}-${width}`);
    }
  }
  await zotero.pick(["ada", "bob"]);
  await orvu.waitForText("Cited ada, bob");
  await orvu.waitForText("Added 2 new entries to refs.bib.");
  await dialogClosed(orvu);
  expect(await orvu.text(".cm-content")).toContain("Zotero says\\cite{ada,bob}");
  const bib = await waitFor("the entries on disk", () => {
    const text = orvu.read("refs.bib");
    return text.includes("@article{bob") && text;
  });
  expect(bib).toBe(`@misc{old,\n  title = {Kept as it was},\n}\n\n${ADA}\n\n${BOB}\n`);
  const typeset = await waitFor(
    "both references in the PDF",
    () => {
      const text = pdfText(orvu);
      return text.includes("Babbage") && text;
    },
    90_000,
  );
  expect(typeset).toMatch(/Zotero says\s*\[\d, \d\]/);
  expect(typeset).toContain("Lovelace");

  // Known keys add nothing, and a work that is there under another key is cited by that key.
  await orvu.press("End");
  await openCiteDialog(orvu);
  await zotero.pick(["ada", "babbage1822", "menabrea1842"]);
  await orvu.waitForText("The bibliography already had every entry.");
  expect(await orvu.text(".cm-content")).toContain("\\cite{ada,bob}\\cite{ada,bob,sketch}");
  expect(orvu.read("refs.bib")).toBe(bib);
  const exports = zotero.requests().filter(({ target }) => target.endsWith("json-rpc"));
  expect(exports.map(({ body }) => JSON.parse(body).params[1])).toEqual([
    "Better BibTeX",
    "Better BibTeX",
  ]);
  await zotero.close();
});

test("Zotero missing, cancelled, unreadable or pending loses nothing", async ({ start }) => {
  const zotero = await startZotero();
  zotero.addRecord("ada", ADA);
  await zotero.close();
  const latin1 = Buffer.from("@book{old, author = {M\xfcller}, title = {Stra\xdfe}}\n", "latin1");
  const project = {
    ...paper("refs"),
    "main.tex": paper("refs")["main.tex"].replace(
      "article}",
      "article}\n\\usepackage[backend=biber]{biblatex}",
    ),
    "refs.bib": latin1,
  };
  const orvu = await start({
    project,
    env: zotero.environment,
  });
  await orvu.find(".cm-editor");
  await orvu.changeSettings({ editorMode: "source" });
  await (await orvu.find(".cm-content")).click();
  await orvu.press("Ctrl+Home");
  await runCiteAction(orvu);
  await orvu.waitForText("Put the cursor in the text after \\begin{document} to cite from Zotero.");

  await openCiteDialog(orvu);
  await orvu.waitForText(
    "Zotero isn't running. Open Zotero with the Better BibTeX add-on, then try again.",
    DIALOG,
  );
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      await orvu.screenshot(`cite-zotero-missing-${theme}-${width}`);
    }
  }
  await zotero.launch();
  zotero.force({ status: 404 });
  await orvu.click("Try again");
  await orvu.waitForText("Zotero is running, but Better BibTeX isn't installed.", DIALOG);
  await orvu.find(`${DIALOG} button.link-button`);
  zotero.force(null);
  await orvu.click("Try again");
  await orvu.waitForText(WAITING, DIALOG);

  // Cancel closes at once, and the late answer goes nowhere.
  await orvu.click("Cancel");
  await dialogClosed(orvu);
  await zotero.pick(["ada"]);

  // A bibliography that can't be read stays as it is, and nothing is cited.
  await openCiteDialog(orvu);
  await orvu.waitForText(WAITING, DIALOG);
  await zotero.pick(["ada"]);
  await orvu.waitForText("refs.bib", `${DIALOG} [role=alert]`);
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    await orvu.screenshot(`cite-zotero-error-${theme}`);
  }
  expect(readFileSync(join(orvu.project, "refs.bib")).equals(latin1)).toBe(true);
  expect(await orvu.text(".cm-content")).not.toContain("\\cite");
  const exports = zotero.requests().filter(({ target }) => target.endsWith("json-rpc"));
  expect(exports.map(({ body }) => JSON.parse(body).params[1])).toEqual(["Better BibLaTeX"]);

  // A pick that Zotero never answers doesn't hold up quitting.
  await orvu.click("Try again");
  await orvu.waitForText(WAITING, DIALOG);
  await zotero.waitForPickers(1);
  expect(await orvu.quit()).toBe(0);
  await zotero.close();
});

test("a citation chosen while a table cell is edited goes into that cell", async ({ start }) => {
  const zotero = await startZotero();
  zotero.addRecord("ada", ADA);
  zotero.addRecord("bob", BOB);
  const table = "\\begin{tabular}{ll}\nName & Share \\\\\nA & 1 \\\\\n\\end{tabular}\n";
  const project = {
    "main.tex": paper("refs")["main.tex"].replace("Zotero says\n", table),
    "refs.bib": "@misc{old,\n  title = {Kept as it was},\n}\n",
  };
  const orvu = await start({ project, env: zotero.environment });
  await orvu.changeSettings({ editorMode: "blocks" });
  await (await orvu.find('.cm-table-grid [role=gridcell][data-row="1"][data-column="1"]')).click();
  const edited = "[aria-label='Cell 2, 2']:focus";
  await orvu.find(edited);
  await orvu.press("End");
  const saved = async (cell: RegExp) => {
    await orvu.find(edited);
    await orvu.type(";");
    await orvu.press("Ctrl+S");
    await expect.poll(() => orvu.read("main.tex")).toMatch(cell);
    expect(orvu.read("main.tex")).toContain("\\begin{document}\n\\begin{tabular}{ll}\n");
  };

  await orvu.press("Ctrl+Shift+B");
  await orvu.click("Cite");
  await saved(/A +& 1\\cite\{old\}; +\\\\/);

  await orvu.press("Ctrl+Alt+C");
  await orvu.waitForText(WAITING, DIALOG);
  await zotero.pick(["ada"]);
  await orvu.waitForText("Cited ada");
  await dialogClosed(orvu);
  await saved(/A +& 1\\cite\{old\};\\cite\{ada\}; +\\\\/);

  await runCiteAction(orvu);
  await orvu.waitForText(WAITING, DIALOG);
  await zotero.pick(["bob"]);
  await orvu.waitForText("Cited bob");
  await dialogClosed(orvu);
  await saved(/A +& 1\\cite\{old\};\\cite\{ada\};\\cite\{bob\}; +\\\\/);
  await zotero.close();
});

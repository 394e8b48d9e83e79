import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import { makeReadOnly } from "./harness/folders";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";

const MAIN = "\\documentclass{article}\n\\begin{document}\nTides rise.\n\\end{document}\n";
const EDITOR = ".cm-content";

async function showHistory(orvu: Orvu): Promise<void> {
  await orvu.runFromPalette("file history");
  await orvu.find("[aria-label=Versions] [role=option]");
}

test("history compares, restores after keeping the current text, and names copies apart", async ({
  start,
}) => {
  const orvu = await start({ project: { "main.tex": MAIN } });
  await orvu.changeSettings({ editorMode: "source" });
  await (await orvu.find(EDITOR)).click();
  await orvu.press("Ctrl+Home", "ArrowDown", "ArrowDown", "End");
  await orvu.type(" Tides fall.");
  await expect.poll(() => orvu.read("main.tex"), { timeout: 10_000 }).toContain("Tides fall.");
  // Kept only in the editor, so that restoring has something to keep first.
  await orvu.changeSettings({ autosave: false });
  await orvu.type(" Tides turn.");

  await showHistory(orvu);
  await orvu.press("ArrowDown");
  await orvu.waitForText("Since this version: 1 line added, 1 line removed.");
  await orvu.waitForText("Tides rise. Tides fall. Tides turn.", "[aria-label=Differences]");
  await orvu.screenshot("history-compare");
  await orvu.click("Restore this version");
  await expect.poll(() => orvu.text(EDITOR)).not.toContain("Tides turn.");

  await showHistory(orvu);
  await orvu.waitForText("Before restore", "[aria-label=Versions]");
  await orvu.click("Restore as a copy");
  await expect.poll(() => existsSync(join(orvu.project, "main (restored).tex"))).toBe(true);
  // The copy opens; the second one is made from the main file again.
  await orvu.waitForText("main (restored).tex", "header");
  await (await orvu.find('[role=treeitem][title^="main.tex"]')).click();
  await expect.poll(async () => (await orvu.text("h1")).trim()).toBe("main.tex");
  await showHistory(orvu);
  await orvu.click("Restore as a copy");
  await expect.poll(() => existsSync(join(orvu.project, "main (restored 2).tex"))).toBe(true);
  expect(readFileSync(join(orvu.project, "main (restored).tex"), "utf8")).toContain("Tides");
});

test("a version that can't be kept, and a damaged history, are told once", async ({
  start,
  desktop,
}) => {
  const history = join(desktop.home.environment.XDG_DATA_HOME ?? "", "app.orvu.Orvu/history");
  mkdirSync(history, { recursive: true });
  const writable = await makeReadOnly(history);
  const project = desktop.home.write({ "main.tex": MAIN }, "paper");
  let orvu = await start({ project });
  await orvu.changeSettings({ editorMode: "source" });
  await (await orvu.find(EDITOR)).click();
  await orvu.press("Ctrl+End");
  await orvu.type("% one");
  await expect.poll(() => orvu.read("main.tex"), { timeout: 10_000 }).toContain("% one");
  await orvu.waitForText("Orvu couldn't keep a version of main.tex in the file history.");
  await writable();

  await orvu.press("Ctrl+End");
  await orvu.type(" two");
  await expect.poll(() => orvu.read("main.tex"), { timeout: 10_000 }).toContain(" two");
  // The dialog keeps the version that waits for its turn first.
  await showHistory(orvu);
  await orvu.quit();
  const [store] = readdirSync(history);
  writeFileSync(join(history, store, "index.json"), '{"next":');

  orvu = await start({ project });
  await orvu.changeSettings({ editorMode: "source" });
  await orvu.runFromPalette("file history");
  await orvu.waitForText("The file history is damaged, so its versions can't be shown.");
  expect(await orvu.text("[aria-label=Versions]")).not.toContain("JSON");
  await orvu.press("Escape");
  await (await orvu.find(EDITOR)).click();
  await orvu.press("Ctrl+End");
  await orvu.type(" three");
  await orvu.waitForText("The file history was damaged, so Orvu started it afresh.");
  await orvu.waitForText(join(history, store, "objects.damaged-"));
});

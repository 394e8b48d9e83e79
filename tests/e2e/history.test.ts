import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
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

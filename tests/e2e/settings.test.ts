import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";

function fieldShows(orvu: Orvu, label: string, value: string): Promise<unknown> {
  return waitFor(`${label} to show ${value}`, () =>
    orvu.browser.execute(
      (name, wanted) =>
        document.querySelector<HTMLInputElement>(`input[aria-label="${name}"]`)?.value === wanted,
      label,
      value,
    ),
  );
}

const PAPER = {
  "main.tex": "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n",
};

test("settings apply at once, find their rows, record chords and outlast a restart", async ({
  start,
}) => {
  const orvu = await start({ project: PAPER });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+,");
  await orvu.find('[aria-label="Search settings"]:focus');
  // This build has no update server, so nothing offers to update.
  expect(await orvu.text(".panel")).not.toContain("Check for updates");

  await orvu.click("Dark");
  await orvu.find("[data-theme=dark]");
  await orvu.click("Editor");
  await orvu.fill("Text size", "16.27");
  await orvu.press("Tab");
  await fieldShows(orvu, "Text size", "16.5");
  await orvu.click("Restore defaults");
  await fieldShows(orvu, "Text size", "15.5");
  await orvu.find("[data-theme=dark]");
  // The editor modes go round with the arrows of either axis, and the focus goes along.
  await orvu.click("Visual");
  await orvu.press("ArrowDown");
  await orvu.find('[aria-labelledby="editor-mode-source"][aria-checked=true]:focus');
  await orvu.press("ArrowLeft");
  await orvu.find('[aria-labelledby="editor-mode-visual"][aria-checked=true]:focus');

  await orvu.fill("Search settings", "spell");
  await orvu.waitForText("Spelling language", ".panel");
  await orvu.waitForText("Check spelling", ".panel");
  await orvu.find('[aria-label^="Toggle spell check: "]');

  await orvu.press("Escape");
  await orvu.find('[aria-label="Search settings"]:focus');
  await orvu.click("Keyboard shortcuts");
  await orvu.click("Bold: Ctrl+B. Press to change.");
  await orvu.press("Ctrl+C");
  await orvu.waitForText("Ctrl+C is Copy. Pick another combination.");
  await orvu.press("Ctrl+I");
  await orvu.waitForText("Moved from Italic (emphasis), which now has no shortcut.");
  await orvu.find('[aria-label="Bold: Ctrl+I. Press to change."]');

  await orvu.click("About");
  await orvu.waitForText("Version ");
  await orvu.fill("Filter by name or licence", "mit");
  await orvu.click("Libraries");
  await orvu.click("katex");
  await orvu.find('[aria-label="Licence text for katex"]');
  expect(await orvu.text('[aria-label="Licence text for katex"]')).toContain("MIT");

  await orvu.press("Escape", "Escape");
  expect(await orvu.count('[aria-label="Search settings"]')).toBe(0);
  expect(await orvu.quit()).toBe(0);

  const again = await start();
  await again.find("[data-theme=dark] .cm-editor");
  await again.press("Ctrl+,");
  await again.click("Keyboard shortcuts");
  await again.find('[aria-label="Bold: Ctrl+I. Press to change."]');
});

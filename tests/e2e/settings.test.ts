import { execFileSync } from "node:child_process";
import { chmodSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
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

/** The editor's text size and column width, as the page lays them out. */
function editorLooks(orvu: Orvu): Promise<{ size: string; width: string }> {
  return orvu.browser.execute(() => {
    const content = document.querySelector(".cm-content");
    const style = content ? getComputedStyle(content) : null;
    return { size: style?.fontSize ?? "", width: style?.maxWidth ?? "" };
  });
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
  await orvu.click("Wide");
  expect(await editorLooks(orvu)).toEqual({ size: "16.5px", width: "760px" });
  await orvu.click("Restore defaults");
  await fieldShows(orvu, "Text size", "15.5");
  expect(await editorLooks(orvu)).toEqual({ size: "15.5px", width: "600px" });
  await orvu.find("[data-theme=dark]");
  await orvu.fill("Text size", "18");
  await orvu.press("Tab");
  await orvu.click("Narrow");
  expect(await editorLooks(orvu)).toEqual({ size: "18px", width: "540px" });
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
  // The chord works in the editor as soon as it is recorded.
  await orvu.press("Escape");
  expect(await orvu.count('[aria-label="Search settings"]')).toBe(0);
  await (await orvu.find(".cm-content[contenteditable=true]")).click();
  await orvu.press("Ctrl+End", "Ctrl+I");
  await orvu.type("bold");
  await waitFor("the bold word in the file", () =>
    orvu.read("main.tex").includes("\\textbf{bold}"),
  );
  await orvu.press("Ctrl+,");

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
  // The editor comes back in Visual mode, which reads at 1.06 times the text size.
  expect(await editorLooks(again)).toEqual({ size: "19.08px", width: "540px" });
  await again.press("Ctrl+,");
  await again.click("Keyboard shortcuts");
  await again.find('[aria-label="Bold: Ctrl+I. Press to change."]');
});

test("the TeX row tells what TeX there is, and without any installs it with apt", async ({
  desktop,
  start,
}) => {
  const bin = dirname(execFileSync("which", ["latexmk"], { encoding: "utf8" }).trim());
  const orvu = await start({ project: PAPER });
  await orvu.press("Ctrl+,");
  await orvu.click("Building");
  await orvu.waitForText(`TeX Live in ${bin}, with pdfLaTeX, XeLaTeX, LuaLaTeX.`, ".panel");
  await orvu.waitForText("Biber works", ".panel");
  // Nothing is left to install where TeX Live is.
  expect(await orvu.text(".panel")).not.toContain("Install TeX Live");
  expect(await orvu.quit()).toBe(0);

  // A computer without TeX, where apt and the password prompt are stand-ins: the prompt prints a
  // line, waits for the test, and then fails as apt does.
  const tools = join(desktop.home.path, "tools");
  const go = join(desktop.home.path, "go");
  execFileSync("mkfifo", [go]);
  desktop.home.write({ "apt-get": "#!/bin/sh\nexit 0\n" }, "tools");
  desktop.home.write(
    {
      pkexec:
        "#!/bin/sh\n" +
        'echo "Reading package lists..."\n' +
        `read line < '${go}'\n` +
        'echo "E: Unable to locate package texlive-luatex"\n' +
        "exit 100\n",
    },
    "tools",
  );
  for (const name of ["apt-get", "pkexec"]) chmodSync(join(tools, name), 0o755);

  const bare = await start({ project: PAPER, env: { PATH: tools } });
  await bare.press("Ctrl+,");
  await bare.click("Building");
  await bare.waitForText("No TeX distribution found.", ".panel");
  await bare.waitForText("With TeX Live, Orvu builds with a full TeX distribution.", ".panel");
  await bare.waitForText("sudo apt-get install latexmk texlive-latex-extra", ".panel");
  await bare.waitForText(
    "Installs TeX Live with apt. You'll be asked for your password.",
    ".panel",
  );
  expect(await bare.text(".panel")).not.toContain("Biber");
  await bare.click("Install TeX Live");
  await bare.waitForText("Reading package lists...", ".panel");
  writeFileSync(go, "\n");
  await bare.waitForText(
    "The installation stopped: E: Unable to locate package texlive-luatex",
    ".panel",
  );
  await bare.click("Try again");
  await bare.waitForText("Reading package lists...", ".panel");
  writeFileSync(go, "\n");
  await bare.waitForText("Try again", ".panel");
});

test("the settings dialog takes most of the window, and a narrow one cuts nothing short", async ({
  desktop,
  start,
}) => {
  // Without TeX, so that the row shows the command that installs it.
  const tools = join(desktop.home.path, "tools");
  desktop.home.write({ "apt-get": "#!/bin/sh\nexit 0\n" }, "tools");
  chmodSync(join(tools, "apt-get"), 0o755);
  const orvu = await start({ project: PAPER, env: { PATH: tools } });
  await orvu.waitForText("Hello.", ".cm-content");
  await orvu.press("Ctrl+,");
  await orvu.find("[role=dialog]");
  const size = await orvu.browser.execute(() => {
    const box = document.querySelector("[role=dialog]")?.getBoundingClientRect();
    return { width: box?.width ?? 0, height: box?.height ?? 0 };
  });
  expect(size.width).toBeGreaterThanOrEqual(1000);
  expect(size.height).toBeGreaterThanOrEqual(760);

  await orvu.click("Building");
  await orvu.waitForText("sudo apt-get install", ".panel");
  await orvu.resize(720, 900);
  const hidden = () =>
    orvu.browser.execute(() =>
      [...document.querySelectorAll(".panel code")].map(
        (code) => code.scrollWidth - code.clientWidth,
      ),
    );
  expect(await hidden()).toEqual([0]);
  await settingsScreenshots(orvu, "building");

  await orvu.click("About");
  await (await orvu.find(".panel button.entry")).click();
  await orvu.find(".panel pre");
  // Each line of a licence stays one line on the screen: the box scrolls instead.
  const lines = await orvu.browser.execute(() => {
    const pre = document.querySelector<HTMLElement>(".panel pre");
    if (!pre) return null;
    const style = getComputedStyle(pre);
    const padding = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
    const shown = Math.round((pre.scrollHeight - padding) / parseFloat(style.lineHeight));
    const written = (pre.textContent ?? "").replace(/\n$/, "").split("\n").length;
    return { shown, written };
  });
  expect(lines?.written).toBeGreaterThan(10);
  expect(lines?.shown).toBeLessThanOrEqual(lines?.written ?? 0);
  await settingsScreenshots(orvu, "about");
});

/** The dialog in both themes, at both widths. */
async function settingsScreenshots(orvu: Orvu, name: string): Promise<void> {
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      await orvu.screenshot(`settings-${name}-${theme}-${width}`);
    }
  }
}

import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { runsOf } from "./harness/processes";
import { waitFor } from "./harness/wait";

const PAPER = {
  "main.tex": "\\documentclass{article}\n\\begin{document}\n\\input{intro}\n\\end{document}\n",
  "intro.tex": "Some words.\n\\section{Motivation}\nMore words.\n",
};

function focused(orvu: Orvu): Promise<string | null | undefined> {
  return orvu.browser.execute(() => {
    const element = document.activeElement;
    return element?.getAttribute("aria-label") ?? element?.textContent?.trim();
  });
}

async function runFromPalette(orvu: Orvu, query: string): Promise<void> {
  await orvu.runFromPalette(query);
}

test("a dialog closed on a busy page leaves the cursor where it was", async ({ start }) => {
  const orvu = await start({ project: PAPER });
  await orvu.changeSettings({ editorMode: "source" });
  await runFromPalette(orvu, "intro.tex");
  await orvu.waitForText("intro.tex", "h1");
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+Home", "End");
  // The page is busy right after every change of focus, as it may be on a loaded computer.
  await orvu.browser.execute(() =>
    addEventListener("focusin", () => {
      const until = Date.now() + 400;
      while (Date.now() < until);
    }),
  );
  await orvu.searchPalette("");
  await orvu.press("Escape");
  await orvu.find(".cm-editor.cm-focused");
  await orvu.type(" More.");
  await orvu.waitForText("Some words. More.", ".cm-content");
});

test("the window is worked from the keyboard and comes back as it was left", async ({
  start,
  desktop,
}) => {
  const orvu = await start({ project: PAPER });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+Alt+1");

  await runFromPalette(orvu, "motivation");
  await orvu.waitForText("intro.tex", "h1");
  await orvu.type("%");
  await orvu.find("[data-typing]");

  await orvu.click("Menu");
  expect(await orvu.count("[data-typing]")).toBe(0);
  await orvu.press("ArrowRight", "End");
  expect(await focused(orvu)).toBe("Exit");
  await orvu.press("Escape");
  expect(await focused(orvu)).toBe("File");
  for (const entry of ["View", "Appearance", "Dark"]) await orvu.click(entry);
  await orvu.find("[data-theme=dark] .cm-editor.cm-focused");

  await orvu.browser.execute(() => document.querySelector<HTMLElement>(".splitter")?.focus());
  await orvu.press("ArrowLeft", "ArrowLeft");
  await runFromPalette(orvu, "intro.tex");
  await orvu.type(" ");
  await desktop.close(await orvu.windowId());
  expect(await orvu.process.exited).toBe(0);
  expect(orvu.read("intro.tex")).toContain("% \\section{Motivation}");

  const again = await start();
  await again.waitForText("main.tex", "h1");
  await again.find('[data-theme=dark] [aria-label="Resize preview"][aria-valuenow="548"]');
});

test("text that can't be saved holds the project open", async ({ start, desktop }) => {
  const orvu = await start({ project: PAPER });
  await orvu.find(".cm-editor.cm-focused");
  await orvu.press("Ctrl+Alt+1", "Ctrl+Home");
  // A folder in the place of the file defeats even a user who may write anywhere.
  const main = join(orvu.project, "main.tex");
  await orvu.type("% mine\n");
  rmSync(main);
  mkdirSync(main);

  await desktop.close(await orvu.windowId());
  await orvu.waitForText("1 file has unsaved changes.");
  await orvu.press("Tab");
  expect(await focused(orvu)).toBe("Cancel");
  await orvu.press("Shift+Tab", "Ctrl+K", "Enter");
  await orvu.waitForText("Couldn't save: ", "[role=alertdialog]");
  await orvu.press("Escape");
  await orvu.waitForText("Your changes are still here", "[role=alert]");
  await orvu.type("% still editable\n");

  rmSync(main, { recursive: true });
  await runFromPalette(orvu, "close project");
  await orvu.click("Save");
  await orvu.waitForText("Start writing");
  expect(orvu.read("main.tex")).toMatch(/^% mine\n% still editable\n/);

  // A build of the closed project may still be writing its last files. A warm TeX process only
  // waits, with its scratch files, for a next build, and writes nothing until one comes.
  await expect
    .poll(() => runsOf(orvu.process.pid, "latex", "warm.tex"), { timeout: 60_000 })
    .toEqual([]);
  // A warm process just started still writes its first files, so removing may take a few tries.
  await expect
    .poll(
      () => {
        try {
          rmSync(orvu.project, { recursive: true });
          return true;
        } catch {
          return false;
        }
      },
      { timeout: 30_000 },
    )
    .toBe(true);
  await orvu.click(orvu.project);
  await orvu.waitForText(`Couldn't open ${orvu.project}: `, "[role=alert]");
  expect(await orvu.count("[aria-label=Recent]")).toBe(0);
});

test("a first start opens the guide, built cleanly, and the next start reopens it", async ({
  start,
  desktop,
}) => {
  const guideCopies = () =>
    readdirSync(desktop.home.path, { recursive: true, encoding: "utf8" }).filter((path) =>
      path.endsWith("Orvu Guide/main.tex"),
    );
  const builtCleanly = async (orvu: Orvu) => {
    const preview = "section[aria-label=Preview]";
    await waitFor("the guide's PDF", async () => /\d+ pages/.test(await orvu.text(preview)));
    await waitFor("the build", async () => !(await orvu.text(preview)).includes("Building..."));
    // Errors and warnings, unresolved citations among them, would be tallied on a button.
    expect(await orvu.text(preview)).not.toMatch(/\d+ (errors?|warnings?)/);
  };

  const first = await start();
  await first.waitForText("main.tex", "h1");
  await builtCleanly(first);
  await runFromPalette(first, "guide");
  await first.waitForText("The Orvu Guide is already open.");
  expect(await first.quit()).toBe(0);

  const second = await start();
  await second.waitForText("main.tex", "h1");
  await builtCleanly(second);
  expect(guideCopies()).toHaveLength(1);
});

test("a file that a merge left in conflict says so below the editor, and leads to the choice", async ({
  start,
  desktop,
}) => {
  const project = desktop.home.write(PAPER, "paper");
  const git = (...args: string[]) =>
    execFileSync("git", ["-c", "user.name=A", "-c", "user.email=a@example.org", ...args], {
      cwd: project,
      stdio: "pipe",
    });
  git("init", "-q", "-b", "main");
  git("commit", "-qam", "Start", "--allow-empty");
  git("add", ".");
  git("commit", "-qm", "Paper");
  git("switch", "-qc", "other");
  writeFileSync(join(project, "intro.tex"), "Their words.\n");
  git("commit", "-qam", "Theirs");
  git("switch", "-q", "main");
  writeFileSync(join(project, "intro.tex"), "Our words.\n");
  git("commit", "-qam", "Ours");
  expect(() => git("merge", "-q", "other")).toThrow();

  const orvu = await start({ project });
  await orvu.changeSettings({ editorMode: "source" });
  await orvu.waitForText("main.tex", "h1");
  expect(await orvu.count("[role=alert]")).toBe(0);
  await runFromPalette(orvu, "intro.tex");
  const banner = "This file has merge conflicts. Choose what to keep in a side-by-side view.";
  await orvu.waitForText(banner, "[role=alert]");
  await orvu.click("Resolve conflicts");
  await orvu.waitForText("Resolve conflicts in intro.tex", "[role=dialog]");
});

test("on a narrow window the sidebar floats beside an open panel, and the panel stays", async ({
  start,
}) => {
  const orvu = await start({ project: PAPER });
  await orvu.resize(720, 700);
  // The chord does nothing until the project is shown.
  await orvu.find(".cm-editor");
  await orvu.press("Ctrl+Shift+B");
  await orvu.find(".column.side-panel.floating");
  await orvu.press("Ctrl+Alt+S");
  await orvu.find(".column.sidebar.floating");
  const [sidebar, panel] = await orvu.browser.execute(() =>
    [".column.sidebar", ".column.side-panel"].map((selector) => {
      const { left, right } = document.querySelector(selector)!.getBoundingClientRect();
      return { left, right };
    }),
  );
  expect(panel.left).toBeGreaterThanOrEqual(sidebar.right);
  expect(panel.right).toBeLessThanOrEqual(720);
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    await orvu.screenshot(`sidebar-beside-panel-${theme}`);
  }
});

test("a chord pressed in a menu runs its action in the menu's place", async ({ start }) => {
  const orvu = await start({ project: PAPER });
  await orvu.click("Switch project");
  await orvu.find("[role=menu]");
  await orvu.press("ArrowDown");
  expect(await focused(orvu)).toContain("New project...");
  await orvu.press("Ctrl+K");
  await orvu.find('[placeholder="Search actions, sections and files"]');
  expect(await orvu.count("[role=menu]")).toBe(0);
});

import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";

const MAIN = "\\documentclass{article}\n\\begin{document}\n\\input{text/one}\n\\end{document}\n";
const ONE = "text/one.tex";
const PAPER = { "main.tex": MAIN, [ONE]: "\\section{Tides}\r\nFirst.\r\nSecond.\r\n" };
const EDITOR = ".cm-content";
const PIXEL =
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC";

const row = (path: string) => `[role=treeitem][title^="${path}"]`;
const onDisk = (orvu: Orvu, path: string) =>
  expect.poll(() => orvu.read(path), { timeout: 10_000 });

async function clickRow(orvu: Orvu, path: string): Promise<void> {
  await (await orvu.find(row(path))).click();
}

async function showChapter(orvu: Orvu): Promise<void> {
  await orvu.changeSettings({ editorMode: "source" });
  await orvu.click("Tides, in text/one.tex");
  await orvu.waitForText("First.", EDITOR);
}

test("outside changes and unsaved edits never cost each other a word", async ({ start }) => {
  const orvu = await start({ project: PAPER });
  const git = (...args: string[]) =>
    execFileSync("git", ["-c", "user.name=A", "-c", "user.email=a@example.org", ...args], {
      cwd: orvu.project,
      encoding: "utf8",
    });
  git("init", "-q");
  git("add", "main.tex", ONE);
  git("commit", "-qm", "Start");

  await showChapter(orvu);
  await orvu.press("ArrowDown");
  await orvu.type("Very ");
  await onDisk(orvu, ONE).toContain("\r\nVery First.\r\n");
  expect(git("diff", "--numstat")).toBe(`1\t1\t${ONE}\n`);

  writeFileSync(join(orvu.project, "main.tex"), `% theirs\n${MAIN}`);
  git("checkout", "--", ONE);
  await expect.poll(() => orvu.text(EDITOR), { timeout: 10_000 }).not.toContain("Very");
  await clickRow(orvu, "main.tex");
  await orvu.waitForText("% theirs", EDITOR);

  await orvu.changeSettings({ autosave: false });
  // The project opened in a rich mode, which put the cursor below the preamble.
  await orvu.press("Ctrl+Home");
  await orvu.type("% mine ");
  writeFileSync(join(orvu.project, "main.tex"), MAIN);
  await orvu.click("Use the version on disk");
  await expect.poll(() => orvu.text(EDITOR)).not.toContain("% mine");

  await orvu.runFromPalette("file history");
  await orvu.waitForText("Since this version: 1 line removed.");
  await orvu.click("Restore this version");
  await orvu.waitForText("% mine", EDITOR);
});

test("files are renamed, split off and dropped in, and the paper still builds", async ({
  start,
  desktop,
}) => {
  const orvu = await start({ project: PAPER });
  await showChapter(orvu);
  await clickRow(orvu, "text");
  await orvu.press("F2");
  await orvu.type("parts");
  await orvu.press("Enter");
  await orvu.click("Update References");
  await onDisk(orvu, "main.tex").toContain("\\input{parts/one}");

  // The outline names the file anew a moment after the rename; its menu acts on the entry shown.
  await (await orvu.control("Tides, in parts/one.tex")).click({ button: "right" });
  await orvu.click("Move to its own file");
  await orvu.click("Open");
  await onDisk(orvu, "parts/one.tex").toBe("\\input{sections/tides}\r\n");

  const outside = desktop.home.write({ "notes.txt": "kept" }, "outside");
  writeFileSync(join(outside, "plot.png"), Buffer.from(PIXEL, "base64"));
  await orvu.dropFiles([join(outside, "plot.png")], EDITOR);
  await onDisk(orvu, "sections/tides.tex").toContain("{figures/plot.png}");
  await onDisk(orvu, "main.tex").toContain("\\usepackage{graphicx}");
  const labels = async () =>
    String(await orvu.call("read_output", { project: orvu.project, file: "main.aux" }));
  await expect.poll(labels, { timeout: 30_000 }).toContain("fig:plot");

  await orvu.dropFiles([join(outside, "notes.txt"), outside], row("parts"));
  await orvu.waitForText("outside is a folder. Drop the files inside it instead.");
  await orvu.click("OK");
  await orvu.find(`${row("parts/notes.txt")}:focus`);
  await orvu.press("Ctrl+Delete");
  await expect.poll(() => existsSync(join(orvu.project, "parts/notes.txt"))).toBe(false);
});

test("a file that another program saves in Latin-1 is named at once, and the writer's text can be kept", async ({
  start,
  desktop,
}) => {
  const orvu = await start({ project: PAPER });
  await showChapter(orvu);
  const latin = Buffer.from("\\section{Tides}\nCaf\xe9 au lait.\n", "latin1");
  writeFileSync(join(orvu.project, ONE), latin);
  await orvu.waitForText(
    "one.tex was changed by another program and is no longer UTF-8 text.",
    "body",
    10_000,
  );
  expect(await orvu.text("body")).not.toContain("Couldn't save");
  // In a narrow window the choices move below the sentence together, not one by one.
  const [width, height] = await orvu.browser.execute(() => [innerWidth, innerHeight]);
  await orvu.resize(720, height);
  const tops = await orvu.browser.execute(() =>
    [...document.querySelectorAll(".banner button")].map((b) => b.getBoundingClientRect().top),
  );
  expect(tops).toHaveLength(2);
  expect(tops[0]).toBe(tops[1]);
  await orvu.resize(width, height);
  await orvu.press("Ctrl+End");
  await orvu.type("Third.");
  await orvu.press("Ctrl+S");
  expect(readFileSync(join(orvu.project, ONE))).toEqual(latin);

  await orvu.click("Keep Orvu's text");
  await onDisk(orvu, ONE).toContain("Second.\r\nThird.");
  const trash = join(desktop.home.environment.XDG_DATA_HOME ?? "", "Trash/files");
  expect(readFileSync(join(trash, "one.tex"))).toEqual(latin);
  // The banner goes once the save has answered, which may come after the bytes are on disk.
  await expect.poll(() => orvu.text("body")).not.toContain("no longer UTF-8");

  // One that was never UTF-8 text doesn't open, and says why in the same words.
  writeFileSync(join(orvu.project, "text/two.tex"), latin);
  await clickRow(orvu, "text/two.tex");
  await orvu.waitForText("two.tex isn't UTF-8 text, so Orvu can't open it.");
});

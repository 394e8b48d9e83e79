import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";
import { commitFiles, commitInPanel, DIALOG, git, keptTexts, openPanel, PANEL } from "./sync-steps";

const FIGURE = Uint8Array.from({ length: 300 }, (_, at) => (at * 7) % 256);
const DRAWN = FIGURE.map((byte) => 255 - byte);
const SCRIBBLED = FIGURE.map((byte) => byte ^ 1);

function version(number: number): string {
  return `\\documentclass{article}\n\\begin{document}\nVersion ${number}.\n\\end{document}\n`;
}

function newRepository(folder: string): void {
  git(folder, "init", "--quiet", "--initial-branch=main");
  git(folder, "config", "user.name", "Ada Lovelace");
  git(folder, "config", "user.email", "ada@example.org");
}

/** The summaries of the commits that the History view lists. */
function listedCommits(orvu: Orvu): Promise<string[]> {
  return orvu.browser.execute(
    (selector) => [...document.querySelectorAll(selector)].map((shown) => shown.textContent ?? ""),
    `${PANEL} .commit .summary`,
  );
}

/** Opens the commit from the History view and selects one of its files. */
async function showVersionOf(orvu: Orvu, summary: string, path: string): Promise<void> {
  await orvu.click(summary);
  // The commit's files come from Git, which on a busy machine may take longer than the driver waits.
  await orvu.clickOn(`${DIALOG} [role=option] [title="${path}"]`);
  await orvu.waitForText(path, `${DIALOG} h3`);
}

async function waitForCommits(orvu: Orvu, count: number): Promise<string[]> {
  return waitFor(`${count} commits in the history`, async () => {
    const listed = await listedCommits(orvu);
    return listed.length === count && listed;
  });
}

test("a renamed file's history pages through each commit once, and old versions come back", async ({
  start,
  desktop,
}) => {
  // 90 commits of the file, renamed halfway, each followed by one of another file.
  const project = desktop.home.write({ "notes.tex": "Notes.\n", "figure.png": FIGURE }, "paper");
  newRepository(project);
  for (let number = 1; number <= 90; number++) {
    if (number === 46) git(project, "mv", "draft.tex", "main.tex");
    const name = number < 46 ? "draft.tex" : "main.tex";
    commitFiles(project, { [name]: version(number) }, `Edit ${number}`);
    commitFiles(project, { "notes.tex": `Note ${number}.\n` }, `Note ${number}`);
  }
  git(project, "rm", "--quiet", "figure.png");
  git(project, "commit", "--quiet", "-m", "Remove the figure");

  const orvu = await start({ project });
  await orvu.waitForText("Version 90.", ".cm-content");
  await openPanel(orvu);
  await orvu.click("History");
  await orvu.click("Only main.tex");
  await orvu.control("Show all");
  await waitForCommits(orvu, 40);
  await orvu.click("Show older commits");
  await waitForCommits(orvu, 80);
  await orvu.click("Show older commits");
  const listed = await waitForCommits(orvu, 90);
  expect(listed).toEqual(Array.from({ length: 90 }, (_, at) => `Edit ${90 - at}`));
  expect(await orvu.text(PANEL)).not.toContain("Show older commits");

  await orvu.click("Edit 10");
  await orvu.waitForText("Puts this version into main.tex.", DIALOG);
  await orvu.click("Restore this file from this version");
  await orvu.waitForText("Version 10.", ".cm-content");
  await orvu.waitForText("Undo in the editor brings back the text before.", PANEL);
  await orvu.browser.$(".cm-content").click();
  await orvu.press("Ctrl+Z");
  await orvu.waitForText("Version 90.", ".cm-content");

  await orvu.click("Show all");
  await orvu.click("Remove the figure");
  await orvu.waitForText("This commit deleted the file.", DIALOG);
  await orvu.click("Restore the deleted file");
  await waitFor("the figure to come back", () =>
    readFileSync(join(project, "figure.png")).equals(FIGURE),
  );
});

test("a project in a folder of a repository sees only its own files, by their own paths", async ({
  start,
  desktop,
}) => {
  const repository = desktop.home.write(
    { "other.tex": "Other.\n", "paper/main.tex": version(1), "paper/notes.tex": "Notes.\n" },
    "repository",
  );
  newRepository(repository);
  commitFiles(repository, {}, "Start");
  commitFiles(repository, { "other.tex": "Other, revised.\n" }, "Outside only");
  commitFiles(repository, { "paper/notes.tex": "Notes, revised.\n" }, "Inside");
  const project = join(repository, "paper");

  const orvu = await start({ project });
  await openPanel(orvu);
  writeFileSync(join(repository, "other.tex"), "Other, edited.\n");
  writeFileSync(join(project, "notes.tex"), "Notes, edited.\n");
  await orvu.waitForText("Commit 1 file", PANEL);
  await orvu.click("Show the changes in notes.tex");
  await orvu.waitForText("Notes, edited.", DIALOG);
  expect(await orvu.count('[aria-label="Changes in notes.tex since the last commit"]')).toBe(1);
  await orvu.press("Escape");

  await orvu.click("History");
  await waitForCommits(orvu, 2);
  expect(await listedCommits(orvu)).toEqual(["Inside", "Start"]);
  await orvu.click("Inside");
  await orvu.waitForText("Notes, revised.", DIALOG);
  expect(await orvu.count('[aria-label="Changes to notes.tex in this commit"]')).toBe(1);
  expect(await orvu.text(DIALOG)).not.toContain("paper/");
  await orvu.press("Escape");

  await orvu.click("Changes");
  await commitInPanel(orvu, "Edit the notes", "1 file");
  expect(git(repository, "show", "--name-only", "--format=", "HEAD")).toBe("paper/notes.tex");
  expect(git(repository, "status", "--porcelain", "--untracked-files=no")).toBe(" M other.tex");
});

test("a restore keeps what the file held first: in the editor's undo, the file history or the Trash", async ({
  start,
  desktop,
}) => {
  const project = desktop.home.write({ "main.tex": version(1) }, "paper");
  newRepository(project);
  const first = {
    "chapter.tex": "Chapter one.\n",
    "notes.md": "First notes.\n",
    "figure.png": FIGURE,
  };
  commitFiles(project, first, "First notes");
  const second = {
    "chapter.tex": "Chapter two.\n",
    "notes.md": "Second notes.\n",
    "figure.png": DRAWN,
  };
  commitFiles(project, second, "Second notes");
  writeFileSync(join(project, "notes.md"), "Mine, not committed.\n");
  writeFileSync(join(project, "figure.png"), SCRIBBLED);

  const orvu = await start({ project });
  await orvu.waitForText("Version 1.", ".cm-content");
  await openPanel(orvu);
  await orvu.click("History");
  // Never shown before, yet the editor takes the restore back.
  await showVersionOf(orvu, "First notes", "chapter.tex");
  await orvu.waitForText("Puts this version into chapter.tex. You can undo it in the editor.");
  await orvu.click("Restore this file from this version");
  await orvu.waitForText("Chapter one.", ".cm-content");
  await orvu.browser.$(".cm-content").click();
  await orvu.press("Ctrl+Z");
  await orvu.waitForText("Chapter two.", ".cm-content");

  await showVersionOf(orvu, "First notes", "notes.md");
  await orvu.waitForText("Puts this version into notes.md. A copy stays in Orvu's file history.");
  await orvu.click("Restore this file from this version");
  await waitFor("the first notes", () => orvu.read("notes.md") === "First notes.\n");
  expect(keptTexts(desktop, "notes.md")).toEqual(["Mine, not committed.\n"]);

  await showVersionOf(orvu, "First notes", "figure.png");
  await orvu.waitForText("Unless the last commit has the file there now, it goes to the Trash.");
  await orvu.click("Restore this file from this version");
  await waitFor("the first figure", () => readFileSync(join(project, "figure.png")).equals(FIGURE));
  const trash = join(desktop.home.environment.XDG_DATA_HOME ?? "", "Trash/files");
  expect(readFileSync(join(trash, "figure.png")).equals(SCRIBBLED)).toBe(true);
});

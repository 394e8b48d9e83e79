import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import { test } from "./harness/test";
import {
  commitFiles,
  commitInPanel,
  DIALOG,
  git,
  keptTexts,
  MAIN,
  openPanel,
  PANEL,
  publish,
  screenshots,
  switchToBranch,
  trackedProject,
} from "./sync-steps";

const LINES = ["one", "two", "three", "four", "five", "six", "seven"];

/** A document of seven lines, each of which a side may have rewritten in its own words. */
function document(edits: Record<string, string> = {}): string {
  const lines = LINES.map((line) => edits[line] ?? `Line ${line}.`);
  return ["\\documentclass{article}", "\\begin{document}", ...lines, "\\end{document}", ""].join(
    "\n",
  );
}

/** A picture whose bytes differ by `shade`, and which Git takes for binary. */
function picture(shade: number): Uint8Array {
  return Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, shade]);
}

function bytes(path: string): number[] {
  return [...readFileSync(path)];
}

test("a pull that conflicts in a text and a picture is resolved and finished, or aborted", async ({
  start,
  desktop,
}) => {
  const { project, server } = trackedProject(desktop, {
    "main.tex": document(),
    "figure.png": picture(1),
  });
  const orvu = await start({ project });
  await openPanel(orvu);
  await publish(orvu, server);
  const other = join(desktop.home.path, "other");
  git(desktop.home.path, "clone", "--quiet", server, other);

  const theirs = { one: "Their line one.", seven: "Their line seven." };
  commitFiles(other, { "main.tex": document(theirs), "figure.png": picture(2) }, "Their edits");
  git(other, "push", "--quiet");
  const ours = { one: "Our line one.", four: "Our line four." };
  writeFileSync(join(project, "main.tex"), document(ours));
  writeFileSync(join(project, "figure.png"), picture(3));
  await orvu.waitForText("Commit 2 files", PANEL);
  await commitInPanel(orvu, "Our edits", "2 files");

  await orvu.click("Pull");
  await orvu.waitForText("1 conflict", PANEL);
  await orvu.waitForText("Needs a choice", PANEL);
  await orvu.click("Resolve");
  await orvu.waitForText("Resolve conflicts in main.tex", DIALOG);
  await orvu.waitForText("0 of 1 resolved, 2 other changes were combined automatically.", DIALOG);
  await orvu.waitForText("Conflict 1 of 1", DIALOG);
  await orvu.click("Keep yours");
  await orvu.click("Save and mark resolved");
  await orvu.waitForText("Resolved", PANEL);

  await orvu.click("Resolve");
  await orvu.waitForText("Both sides changed this file, and it isn't text", DIALOG);
  await screenshots(orvu, "choice");
  await orvu.click("Keep incoming");
  await orvu.waitForText("Every conflict is resolved.", PANEL);
  await orvu.click("Finish merge");
  await orvu.waitForText("Merge finished.", PANEL);

  expect(git(project, "log", "-1", "--format=%P").split(" ")).toHaveLength(2);
  expect(git(project, "status", "--porcelain")).toBe("");
  const merged = { one: "Our line one.", four: "Our line four.", seven: "Their line seven." };
  expect(orvu.read("main.tex")).toBe(document(merged));
  expect(bytes(join(project, "figure.png"))).toEqual([...picture(2)]);

  // Once more, and this time the merge is given up.
  git(other, "pull", "--quiet", "--no-rebase");
  commitFiles(
    other,
    { "main.tex": document({ ...merged, two: "Their line two." }), "figure.png": picture(4) },
    "Their second edits",
  );
  git(other, "push", "--quiet");
  const before = document({ ...merged, two: "Our line two." });
  writeFileSync(join(project, "main.tex"), before);
  writeFileSync(join(project, "figure.png"), picture(5));
  await orvu.waitForText("Commit 2 files", PANEL);
  await commitInPanel(orvu, "Our second edits", "2 files");
  await orvu.click("Pull");
  await orvu.waitForText("Needs a choice", PANEL);
  expect(orvu.read("main.tex")).toContain("<<<<<<<");
  await orvu.click("Abort merge");
  await orvu.waitForText("The merge was stopped.", PANEL);
  expect(orvu.read("main.tex")).toBe(before);
  expect(bytes(join(project, "figure.png"))).toEqual([...picture(5)]);
  expect(git(project, "status", "--porcelain")).toBe("");
});

test("a switch that would overwrite an edit names the file, and a server's branch is tracked", async ({
  start,
  desktop,
}) => {
  const { project, server } = trackedProject(desktop);
  git(project, "switch", "--quiet", "-c", "review");
  commitFiles(project, { "main.tex": document({ one: "Reviewed." }) }, "Review");
  git(project, "switch", "--quiet", "main");
  const orvu = await start({ project });
  await openPanel(orvu);
  await publish(orvu, server);

  const edited = `${orvu.read("main.tex")}An edit of ours.\n`;
  writeFileSync(join(project, "main.tex"), edited);
  await orvu.waitForText("Commit 1 file", PANEL);
  await orvu.click("Branches");
  await switchToBranch(orvu, "review");
  await orvu.waitForText("Your uncommitted changes to main.tex would be lost.", PANEL);
  await orvu.control("Commit first");
  expect(git(project, "branch", "--show-current")).toBe("main");
  expect(orvu.read("main.tex")).toBe(edited);
  expect(git(project, "status", "--porcelain")).toBe(" M main.tex");

  const other = join(desktop.home.path, "other");
  git(desktop.home.path, "clone", "--quiet", server, other);
  git(other, "switch", "--quiet", "-c", "figures");
  commitFiles(other, { "figures.tex": "Figures.\n" }, "Add the figures");
  git(other, "push", "--quiet", "--set-upstream", "origin", "figures");
  // Opening the panel asks the server what is new.
  await orvu.press("Ctrl+Alt+G");
  await openPanel(orvu);
  await orvu.click("Branches");
  await orvu.waitForText("figures", PANEL);
  await switchToBranch(orvu, "figures");
  await orvu.waitForText("Switched to figures.", PANEL);
  expect(git(project, "rev-parse", "--abbrev-ref", "figures@{upstream}")).toBe("origin/figures");
  expect(orvu.read("figures.tex")).toBe("Figures.\n");
  expect(orvu.read("main.tex")).toBe(edited);
});

test("a conflict in a file that the editor doesn't open keeps the file as it was when saved", async ({
  start,
  desktop,
}) => {
  const { project } = trackedProject(desktop, { "main.tex": MAIN, "notes.md": "a\nb\nc\n" });
  git(project, "switch", "--quiet", "-c", "theirs");
  commitFiles(project, { "notes.md": "a\nTheirs\nc\n" }, "Their notes");
  git(project, "switch", "--quiet", "main");
  commitFiles(project, { "notes.md": "a\nOurs\nc\n" }, "Our notes");
  expect(() => git(project, "merge", "--quiet", "theirs")).toThrow();

  const orvu = await start({ project });
  await openPanel(orvu);
  await orvu.click("Resolve");
  await orvu.waitForText("Conflict 1 of 1", DIALOG);
  // Another program writes the file while the resolver shows what it read before.
  writeFileSync(join(project, "notes.md"), "Edited while resolving.\n");
  await orvu.click("Keep yours");
  await orvu.click("Save and mark resolved");
  await orvu.waitForText("Every conflict is resolved.", PANEL);
  expect(orvu.read("notes.md")).toBe("a\nOurs\nc\n");
  expect(keptTexts(desktop, "notes.md")).toEqual(["Edited while resolving.\n"]);
});

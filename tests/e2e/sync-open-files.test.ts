import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";
import {
  commitFiles,
  commitInPanel,
  DIALOG,
  git,
  MAIN,
  openPanel,
  PANEL,
  publish,
  pushFromElsewhere,
  screenshots,
  switchToBranch,
  trackedProject,
} from "./sync-steps";

const EDITOR = ".cm-content";
/** The workspace's question about a file that changed on disk under unsaved edits. */
const DISK_QUESTION = "Keep Orvu's version";

function caretLine(orvu: Orvu): Promise<string> {
  return orvu.browser.execute(() => {
    const node = getSelection()?.focusNode;
    const element = node instanceof Element ? node : node?.parentElement;
    return element?.closest(".cm-line")?.textContent ?? "";
  });
}

/** Types at the end of the editor's line that holds `line`. */
async function typeAfter(orvu: Orvu, line: string, text: string): Promise<void> {
  await orvu.find(EDITOR);
  await orvu.browser.$(EDITOR).click();
  await orvu.press("Ctrl+Home");
  await waitFor(`the caret on "${line}"`, async () => {
    if ((await caretLine(orvu)).startsWith(line)) return true;
    await orvu.press("ArrowDown");
    return false;
  });
  await orvu.press("End");
  await orvu.type(text);
}

test("unsaved edits in an open file are written before a pull, a conflict in it is resolved through the editor, and a switch keeps them", async ({
  start,
  desktop,
}) => {
  const { project, server } = trackedProject(desktop);
  const orvu = await start({ project });
  await orvu.changeSettings({ autosave: false, editorMode: "source" });
  await orvu.waitForText("The opening line.", EDITOR);
  await openPanel(orvu);
  await publish(orvu, server);

  pushFromElsewhere(desktop, server, "The opening line.", "Their opening line.");
  await typeAfter(orvu, "The opening line.", " Ours.");
  // The pull writes the open file first, and Git then refuses to overwrite it.
  await orvu.click("Pull");
  await orvu.waitForText("would be lost", PANEL);
  await orvu.waitForText("main.tex", PANEL);
  expect(orvu.read("main.tex")).toContain("The opening line. Ours.");
  await orvu.click("Commit first");
  await orvu.type("Our opening");
  await orvu.click("Commit 1 file");
  await orvu.waitForText("Committed 1 file.", PANEL);

  await orvu.waitForText("1 to pull", PANEL);
  await orvu.click("Pull 1");
  await orvu.waitForText("1 conflict", PANEL);
  // Git's markers reach the open editor, which had nothing unsaved.
  await orvu.waitForText("<<<<<<<", EDITOR);
  await orvu.waitForText("This file has merge conflicts.");
  await screenshots(orvu, "conflict-banner");
  await orvu.click("Resolve conflicts");
  await orvu.waitForText("Resolve conflicts in main.tex", DIALOG);
  await orvu.click("Keep both, yours first");
  await orvu.click("Save and mark resolved");
  await orvu.waitForText("Every conflict is resolved.", PANEL);
  await waitFor("the banner to go", async () => !(await orvu.text()).includes("merge conflicts"));
  const merged = MAIN.replace("The opening line.", "The opening line. Ours.\nTheir opening line.");
  expect(orvu.read("main.tex")).toBe(merged);
  expect(await orvu.text(EDITOR)).not.toContain("<<<<<<<");
  await orvu.waitForText("Their opening line.", EDITOR);
  await orvu.click("Finish merge");
  await orvu.waitForText("Merge finished.", PANEL);
  expect(git(project, "log", "-1", "--format=%P").split(" ")).toHaveLength(2);
  expect(await orvu.text("body")).not.toContain(DISK_QUESTION);

  // A branch whose main file differs; switching to it carries no unsaved edit away unseen.
  await orvu.click("Branches");
  await orvu.fill("New branch", "review");
  await orvu.click("Create");
  await orvu.waitForText("You're now on the new branch review.", PANEL);
  commitFiles(project, { "main.tex": merged.replace("The closing line.", "Reviewed.") }, "Review");
  await orvu.waitForText("Reviewed.", EDITOR);
  await switchToBranch(orvu, "main");
  await orvu.waitForText("Switched to main.", PANEL);
  await orvu.waitForText("The closing line.", EDITOR);

  await typeAfter(orvu, "The closing line.", " Unsaved.");
  await switchToBranch(orvu, "review");
  await orvu.waitForText("Your uncommitted changes to main.tex would be lost.", PANEL);
  expect(git(project, "branch", "--show-current")).toBe("main");
  expect(orvu.read("main.tex")).toContain("The closing line. Unsaved.");
  expect(await orvu.text(EDITOR)).toContain("The closing line. Unsaved.");
  await screenshots(orvu, "switch-refused");

  // Once committed, the switch goes through and the editor shows the branch's text.
  await orvu.click("Commit first");
  await commitInPanel(orvu, "Close differently", "1 file");
  await orvu.click("Branches");
  await switchToBranch(orvu, "review");
  await orvu.waitForText("Switched to review.", PANEL);
  await orvu.waitForText("Reviewed.", EDITOR);
  expect(await orvu.text(EDITOR)).not.toContain("Unsaved.");
  expect(await orvu.text("body")).not.toContain(DISK_QUESTION);
  expect(orvu.read("main.tex")).toContain("Reviewed.");

  // The panel's own close button hands the focus back to the editor.
  await orvu.click("Close sync");
  await waitFor("the editor to have the focus", () =>
    orvu.browser.execute(() => document.activeElement?.closest(".cm-editor") != null),
  );
});

test("a Git operation with an open file that can't be saved changes nothing, and names the file", async ({
  start,
  desktop,
}) => {
  const { project } = trackedProject(desktop);
  git(project, "branch", "review");
  const orvu = await start({ project });
  await orvu.changeSettings({ autosave: false, editorMode: "source" });
  await orvu.waitForText("The opening line.", EDITOR);
  await openPanel(orvu);

  await typeAfter(orvu, "The opening line.", " Mine.");
  const theirs = MAIN.replace("The closing line.", "Another program's line.");
  writeFileSync(join(project, "main.tex"), theirs);
  await orvu.click("Decide later");
  await orvu.click("Branches");
  await switchToBranch(orvu, "review");
  await orvu.waitForText("Orvu couldn't save main.tex, so nothing was changed.", PANEL);
  // The save that the switch asked for puts the question again.
  await orvu.waitForText("main.tex changed on disk", "[role=alertdialog]");
  expect(git(project, "branch", "--show-current")).toBe("main");
  expect(orvu.read("main.tex")).toBe(theirs);
  expect(await orvu.text(EDITOR)).toContain("The opening line. Mine.");
});

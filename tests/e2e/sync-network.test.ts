import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import { isRunning, processTree } from "./harness/processes";
import { test } from "./harness/test";
import { waitFor } from "./harness/wait";
import { start as startSite } from "../stand-ins/web-site";
import { commitInPanel, git, openPanel, PANEL, publish, trackedProject } from "./sync-steps";

/** The Git programs among those that Orvu started. */
function gitsOf(pid: number): number[] {
  const isGit = (member: number) => {
    try {
      return readFileSync(`/proc/${member}/comm`, "utf8").trim().startsWith("git");
    } catch {
      return false;
    }
  };
  return processTree(pid).filter((member) => isGit(member) && isRunning(member));
}

test("a pull from a stalling server can be cancelled, and leaves nothing in the way", async ({
  start,
  desktop,
}) => {
  const site = await startSite();
  try {
    const { project, server } = trackedProject(desktop);
    const orvu = await start({ project });
    await orvu.waitForText("The opening line.", ".cm-content");
    await openPanel(orvu);
    await publish(orvu, server);
    await orvu.press("Ctrl+Alt+G");

    site.serve("/thesis.git/info/refs?service=git-upload-pack", { fault: "stall-head" });
    git(project, "remote", "set-url", "origin", `${site.http}/thesis.git`);
    await openPanel(orvu);
    await orvu.click("Pull");
    await orvu.waitForText("Pulling...", PANEL);
    await waitFor("Git to ask the server", () => site.requests().length > 0);

    await orvu.browser.$(".cm-content").click();
    await orvu.press("Ctrl+End");
    await orvu.type("Typed while pulling.");
    await orvu.waitForText("Typed while pulling.", ".cm-content");

    await orvu.click("Cancel");
    await orvu.waitForText("Cancelled. Nothing was changed on the server.", PANEL);
    await waitFor("no Git to run", () => gitsOf(orvu.process.pid).length === 0);
    expect(existsSync(join(project, ".git/index.lock"))).toBe(false);

    await orvu.waitForText("Commit 1 file", PANEL);
    await commitInPanel(orvu, "Type while pulling", "1 file");
    expect(git(project, "show", "HEAD:main.tex")).toContain("Typed while pulling.");
  } finally {
    await site.close();
  }
});

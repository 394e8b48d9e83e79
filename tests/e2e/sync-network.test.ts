import { chmodSync, existsSync, readFileSync } from "node:fs";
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
    await orvu.waitForText("Pull cancelled. Nothing was changed here.", PANEL);
    await waitFor("no Git to run", () => gitsOf(orvu.process.pid).length === 0);
    expect(existsSync(join(project, ".git/index.lock"))).toBe(false);

    await orvu.waitForText("Commit 1 file", PANEL);
    await commitInPanel(orvu, "Type while pulling", "1 file");
    expect(git(project, "show", "HEAD:main.tex")).toContain("Typed while pulling.");
  } finally {
    await site.close();
  }
});

test("a clone's own file system monitor and ssh command run only once the user pushes", async ({
  start,
  desktop,
}) => {
  const { project, server } = trackedProject(desktop);
  git(project, "remote", "add", "origin", server);
  git(project, "push", "--quiet", "--set-upstream", "origin", "main");
  // Programs that the repository's own configuration names, which mark that they ran. The shell
  // for the server runs Git's command on this computer, as ssh would run it on the server.
  const tools = desktop.home.write(
    {
      monitor: '#!/bin/sh\ntouch "$0.ran"\n',
      "remote-shell": '#!/bin/sh\ntouch "$0.ran"\nshift\nexec sh -c "$1"\n',
    },
    "tools",
  );
  for (const name of ["monitor", "remote-shell"]) chmodSync(join(tools, name), 0o755);
  git(project, "config", "core.fsmonitor", join(tools, "monitor"));
  git(project, "config", "core.sshCommand", join(tools, "remote-shell"));
  git(project, "remote", "set-url", "origin", `ssh://example.invalid${server}`);
  const ran = (name: string) => existsSync(join(tools, `${name}.ran`));

  const orvu = await start({ project });
  await orvu.waitForText("The opening line.", ".cm-content");
  await orvu.browser.$(".cm-content").click();
  await orvu.press("Ctrl+End");
  await orvu.type("Edited here.");
  await openPanel(orvu);
  await orvu.waitForText("Commit 1 file", PANEL);
  await orvu.waitForText("The server wasn't checked.", PANEL);
  expect(ran("monitor")).toBe(false);
  expect(ran("remote-shell")).toBe(false);

  await commitInPanel(orvu, "Edit", "1 file");
  await orvu.click("Push 1");
  await orvu.waitForText("Your commits are on the server.", PANEL);
  expect(ran("remote-shell")).toBe(true);
  expect(git(server, "rev-parse", "main")).toBe(git(project, "rev-parse", "HEAD"));
});

/** Repositories on disk and the steps of the sync panel that its tests share. */
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import type { Desktop } from "./harness/desktop";
import type { Files } from "./harness/home";
import type { Orvu } from "./harness/orvu";
import { waitFor } from "./harness/wait";

export const PANEL = 'aside[aria-label^="Sync"]';
export const DIALOG = "[role=dialog]";

export const MAIN = String.raw`\documentclass{article}
\begin{document}
The opening line.
The closing line.
\end{document}
`;

export const AUTHOR = ["-c", "user.name=Grace Hopper", "-c", "user.email=grace@example.org"];

export function git(folder: string, ...args: string[]): string {
  return execFileSync("git", args, { cwd: folder, encoding: "utf8" }).trimEnd();
}

/** A project that is already a repository with one commit, and an empty server beside it. */
export function trackedProject(
  desktop: Desktop,
  files: Files = { "main.tex": MAIN, "notes.tex": "Notes.\n" },
): { project: string; server: string } {
  const project = desktop.home.write(files, "paper");
  const server = join(desktop.home.path, "server.git");
  git(desktop.home.path, "init", "--quiet", "--bare", "--initial-branch=main", server);
  git(project, "init", "--quiet", "--initial-branch=main");
  git(project, "config", "user.name", "Ada Lovelace");
  git(project, "config", "user.email", "ada@example.org");
  writeFileSync(join(project, ".gitignore"), "*.pdf\n*.aux\n*.log\n*.synctex.gz\n.orvu/\n");
  git(project, "add", ".");
  git(project, "commit", "--quiet", "-m", "First version");
  return { project, server };
}

/** A second clone of the server that commits a change to `main.tex` and pushes it. */
export function pushFromElsewhere(
  desktop: Desktop,
  server: string,
  from: string,
  to: string,
): void {
  const other = join(desktop.home.path, "other");
  git(desktop.home.path, "clone", "--quiet", server, other);
  const main = join(other, "main.tex");
  writeFileSync(main, readFileSync(main, "utf8").replace(from, to));
  git(other, ...AUTHOR, "commit", "--quiet", "-am", "Second clone's edit");
  git(other, "push", "--quiet");
}

/** Writes `files` into a clone and commits all that changed there as another author. */
export function commitFiles(folder: string, files: Files, message: string): string {
  for (const [name, contents] of Object.entries(files)) {
    mkdirSync(dirname(join(folder, name)), { recursive: true });
    writeFileSync(join(folder, name), contents);
  }
  git(folder, "add", "--all");
  git(folder, ...AUTHOR, "commit", "--quiet", "-m", message);
  return git(folder, "rev-parse", "HEAD");
}

/** The texts that Orvu's file history keeps of `path`, in the stores of all projects. */
export function keptTexts(desktop: Desktop, path: string): string[] {
  const root = join(desktop.home.environment.XDG_DATA_HOME ?? "", "app.orvu.Orvu/history");
  if (!existsSync(root)) return [];
  return readdirSync(root).flatMap((name) => {
    const store = join(root, name);
    const index = JSON.parse(readFileSync(join(store, "index.json"), "utf8")) as {
      entries: { file: string; object: string }[];
    };
    return index.entries
      .filter((entry) => entry.file === path)
      .map((entry) => readFileSync(join(store, "objects", entry.object), "utf8"));
  });
}

/** Opens the sync panel; a chord pressed before the window has started is lost, so it is pressed
 * again until the panel shows. */
export async function openPanel(orvu: Orvu): Promise<void> {
  await waitFor("the sync panel", async () => {
    await orvu.press("Ctrl+Alt+G");
    return waitFor("the panel to open", () => orvu.count(PANEL), 3000).catch(() => false);
  });
}

export async function publish(orvu: Orvu, server: string): Promise<void> {
  await orvu.waitForText("Only on this computer", PANEL);
  await orvu.fill("Share it by adding a server address", server);
  await orvu.click("Connect");
  await orvu.waitForText("This branch isn't on the server yet.", PANEL);
  await orvu.click("Publish branch");
  await orvu.waitForText("The branch is now on the server.", PANEL);
}

export async function commitInPanel(orvu: Orvu, message: string, files: string): Promise<void> {
  await orvu.click("Describe what you changed");
  await orvu.type(message);
  await orvu.click(`Commit ${files}`);
  await orvu.waitForText(`Committed ${files}.`, PANEL);
}

export async function screenshots(orvu: Orvu, name: string): Promise<void> {
  for (const theme of ["light", "dark"] as const) {
    await orvu.setTheme(theme);
    for (const width of [1440, 720]) {
      await orvu.resize(width, 900);
      await orvu.screenshot(`git-${name}-${theme}-${width}`);
    }
  }
  await orvu.resize(1440, 900);
}

/** Clicks "Switch" on the branch of this name, in the local list or the server's. */
export async function switchToBranch(orvu: Orvu, name: string): Promise<void> {
  const named = `@title="${name}" or @title="origin/${name}"`;
  const button = `//li[.//span[contains(@class, "name") and (${named})]]//button[.="Switch"]`;
  // The list comes from Git, which on a busy machine may take longer than the driver waits.
  await waitFor(`the branch ${name}`, () => orvu.browser.$(button).isExisting());
  await orvu.browser.$(button).click();
}

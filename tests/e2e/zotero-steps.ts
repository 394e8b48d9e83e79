/** The Zotero stand-in and the steps that the Zotero tests share. */
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { start as startZotero } from "../stand-ins/zotero-web";
import type { Desktop } from "./harness/desktop";
import type { Orvu, StartOptions } from "./harness/orvu";

export type Zotero = Awaited<ReturnType<typeof startZotero>>;

/** Starts the Zotero stand-in and a keyring, runs `body`, and closes the stand-in in any case. */
export async function withZotero(
  desktop: Desktop,
  body: (zotero: Zotero) => Promise<void>,
): Promise<void> {
  const zotero = await startZotero();
  try {
    await desktop.startKeyring();
    await body(zotero);
  } finally {
    await zotero.close();
  }
}

/** Starts the program on `project`, talking to the stand-in, and waits for its editor. */
export async function openWith(
  start: (options?: StartOptions) => Promise<Orvu>,
  zotero: Zotero,
  project: StartOptions["project"],
): Promise<Orvu> {
  const orvu = await start({ project, env: zotero.environment });
  await orvu.find(".cm-editor");
  return orvu;
}

/** Connects the stand-in's account with its key in Settings. */
export async function connectInSettings(orvu: Orvu, zotero: Zotero): Promise<void> {
  await orvu.press("Ctrl+,");
  await orvu.click("Zotero");
  await orvu.fill("Paste the key", zotero.key);
  await orvu.click("Connect");
  await orvu.waitForText("Connected as ada.", ".panel");
}

/** Every file of a folder with its bytes, as text; one that a build removes meanwhile is left out. */
export function snapshot(folder: string): Record<string, string> {
  const files: Record<string, string> = {};
  for (const name of readdirSync(folder, { recursive: true, encoding: "utf8" })) {
    try {
      if (statSync(join(folder, name)).isFile()) {
        files[name] = readFileSync(join(folder, name), "latin1");
      }
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== "ENOENT") throw error;
    }
  }
  return files;
}

/** The files below `folder` whose bytes hold `text`. */
export function filesHolding(folder: string, text: string): string[] {
  return Object.entries(snapshot(folder))
    .filter(([, bytes]) => bytes.includes(text))
    .map(([name]) => name);
}

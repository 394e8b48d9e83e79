// What the real program asks of Zotero's web API, and writes, when it syncs a space that has
// nothing new, against the stand-in over HTTPS.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { Desktop } from "../tests/e2e/harness/desktop";
import type { Files } from "../tests/e2e/harness/home";
import { Orvu } from "../tests/e2e/harness/orvu";
import { start as startZotero } from "../tests/stand-ins/zotero-web";
import type { Figure } from "./runner/figure";

const CARDS = 200;

function project(): Files {
  const files: Files = { "main.tex": "\\documentclass{article}\n" };
  for (let n = 0; n < CARDS; n++) {
    const id = `k2${String(n).padStart(6, "0")}`;
    files[`research/${id}.md`] =
      `---\nid: ${id}\nkind: link\ntitle: Paper number ${n}\nurl: https://example.org/${n}\n` +
      `created: 2024-01-01T00:00:00Z\n---\n\nSome **bold** words.\n`;
  }
  return files;
}

/** When each file of the research folder and of the project's own folder was last written. */
function writeTimes(root: string): Map<string, number> {
  const times = new Map<string, number>();
  for (const folder of ["research", ".orvu"]) {
    for (const name of readdirSync(join(root, folder), { recursive: true, encoding: "utf8" })) {
      const path = join(folder, name);
      if (path.startsWith(join(".orvu", "build"))) continue;
      const stat = statSync(join(root, path));
      if (stat.isFile()) times.set(path, stat.mtimeMs);
    }
  }
  return times;
}

export default async function* (): AsyncIterable<Figure> {
  const zotero = await startZotero();
  const desktop = await Desktop.start();
  try {
    await desktop.startKeyring();
    const orvu = await Orvu.start(desktop, { project: project(), env: zotero.environment });
    await orvu.find(".cm-editor");
    const root = orvu.project;
    await orvu.call("zotero_connect", { key: zotero.key });
    await orvu.call("zotero_enable", { root, library: { type: "user", id: 7 }, name: "Bench" });
    const sync = () => orvu.call("zotero_sync", { root, uploadFiles: true });

    const started = performance.now();
    await sync();
    yield {
      name: `first sync of ${CARDS} cards over HTTPS`,
      value: performance.now() - started,
      unit: "ms",
      target: 4000,
    };
    await sync();

    const asked = zotero.requests().length;
    const before = writeTimes(root);
    await sync();
    yield {
      name: "requests of a sync with nothing to do, at the API",
      value: zotero.requests().length - asked,
      unit: "requests",
      target: 3,
    };
    const after = writeTimes(root);
    const written = [...after].filter(([path, time]) => before.get(path) !== time);
    const others = written.filter(([path]) => path !== join(".orvu", "zotero.json"));
    yield {
      name: "files but the state file written by a sync with nothing to do",
      value: others.length,
      unit: "files",
      target: 0,
    };
    const state = readFileSync(join(root, ".orvu", "zotero.json"), "utf8");
    if (!state.includes('"version"')) throw new Error("The sync state file is not where expected");
  } finally {
    await desktop.stop();
    await zotero.close();
  }
}

import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as pause } from "node:timers/promises";
import { expect } from "vitest";
import type { Orvu } from "./harness/orvu";
import { isRunning, processTree } from "./harness/processes";
import { test } from "./harness/test";
import { loadBoard } from "./research-steps";

// The ordinary run kills a few times; `ORVU_KILLS=200` is the long run, and `ORVU_KILL_SEED`
// repeats the moments of one that failed.
const KILLS = Number(process.env.ORVU_KILLS ?? 3);
const SEED = Number(process.env.ORVU_KILL_SEED ?? Math.floor(Math.random() * 2 ** 31));

const MAIN = "\\documentclass{article}\n\\begin{document}\nTides.\n\\end{document}\n";
const CARD = "research/aaaa1111-note.md";
const LAYOUT = "research/layout.json";
const PROJECT = {
  "main.tex": MAIN,
  [CARD]:
    "---\nid: aaaa1111\nkind: note\ntitle: Tide 10000\ncreated: 2026-01-02T10:00:00Z\n---\n\nHigh water.\n",
  [LAYOUT]: JSON.stringify({ version: 1, cards: { aaaa1111: { x: 10000, y: 0 } }, groups: [] }),
};
// What the typing adds at the end of the main file, on from wherever the disk stopped.
const TYPED = "the sea comes in and goes out again ".repeat(400);
// The five digits that every card save and layout save changes.
const FIRST_STEP = 10000;

/** A small generator of numbers in [0, 1), the same for the same seed. */
function randomness(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let mixed = Math.imul(state ^ (state >>> 15), 1 | state);
    mixed ^= mixed + Math.imul(mixed ^ (mixed >>> 7), 61 | mixed);
    return ((mixed ^ (mixed >>> 14)) >>> 0) / 2 ** 32;
  };
}

/** The bytes of a file that differ between its versions only in the five digits of a step. */
class Versions {
  private readonly pattern: RegExp;
  constructor(template: string) {
    const escaped = template.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    this.pattern = new RegExp(`^${escaped.replace(String(FIRST_STEP), "(\\d{5})")}$`);
  }

  /** The step that `bytes` were written for, or null when they are no whole version. */
  step(bytes: string): number | null {
    const found = this.pattern.exec(bytes);
    return found ? Number(found[1]) : null;
  }
}

/** Whether the main file holds the start and a part of the typing, as some moment's text did. */
const isMainVersion = (bytes: string) =>
  bytes.startsWith(MAIN) && TYPED.startsWith(bytes.slice(MAIN.length));

interface Drive {
  steps: number;
  typed: number;
  /** Kills that left a new temporary of a write behind, and so came in the middle of one. */
  midWrite: number;
  temporaries: Set<string>;
}

/** Sends a command without waiting for it, so that several writes overlap in the core. */
async function send(orvu: Orvu, name: string, args: object): Promise<void> {
  await orvu.browser.execute(
    (command, body) => {
      void fetch(`ipc://localhost/${command}`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body,
      }).catch(() => undefined);
    },
    name,
    JSON.stringify(args),
  );
}

/** Types, saves, edits the card, moves it and records versions until the program is gone. */
async function driveSaves(orvu: Orvu, drive: Drive, random: () => number): Promise<void> {
  const { path, card, layout } = await loadBoard(orvu);
  for (;;) {
    const choice = random();
    if (choice < 0.4) {
      const chunk = TYPED.slice(drive.typed, drive.typed + 1 + Math.floor(random() * 4));
      await orvu.type(chunk);
      drive.typed += chunk.length;
      if (random() < 0.5) await orvu.press("Ctrl+S");
    } else if (choice < 0.65) {
      drive.steps += 1;
      const title = `Tide ${FIRST_STEP + drive.steps}`;
      await send(orvu, "research_save", { project: orvu.project, path, card: { ...card, title } });
    } else if (choice < 0.9) {
      drive.steps += 1;
      layout.cards.aaaa1111.x = FIRST_STEP + drive.steps;
      await send(orvu, "research_save_layout", { project: orvu.project, layout });
    } else {
      const contents = MAIN + TYPED.slice(0, drive.typed);
      const snapshot = { project: orvu.project, path: "main.tex", contents, reason: "save" };
      await send(orvu, "history_snapshot", snapshot);
    }
  }
}

/** The visible names in a folder: a temporary is hidden, and never takes a real name. */
const shownNames = (folder: string) =>
  readdirSync(folder)
    .filter((name) => !name.startsWith("."))
    .sort();

function historyStores(data: string): string[] {
  const root = join(data, "app.orvu.Orvu/history");
  return existsSync(root) ? readdirSync(root).map((name) => join(root, name)) : [];
}

/** Checks every file that the program writes, after it was killed at any moment. */
function expectWhole(
  folder: string,
  data: string,
  versions: Record<string, Versions>,
  drive: Drive,
) {
  expect(shownNames(folder).filter((name) => !name.endsWith(".pdf"))).toEqual([
    "main.tex",
    "research",
  ]);
  expect(shownNames(join(folder, "research"))).toEqual(["aaaa1111-note.md", "layout.json"]);
  const stores = historyStores(data).flatMap((store) => [store, join(store, "objects")]);
  const temporaries = [folder, join(folder, "research"), ...stores].flatMap((place) =>
    readdirSync(place)
      .filter((name) => name.startsWith(".") && name !== ".orvu")
      .map((name) => `${name} ${statSync(join(place, name)).ino}`),
  );
  if (temporaries.some((temporary) => !drive.temporaries.has(temporary))) drive.midWrite += 1;
  for (const temporary of temporaries) drive.temporaries.add(temporary);
  const main = readFileSync(join(folder, "main.tex"), "utf8");
  expect(isMainVersion(main), `main.tex is torn: ${JSON.stringify(main.slice(-80))}`).toBe(true);
  for (const [name, known] of Object.entries(versions)) {
    const bytes = readFileSync(join(folder, name), "utf8");
    const step = known.step(bytes);
    expect(step, `${name} is no version: ${JSON.stringify(bytes)}`).not.toBeNull();
    expect(step).toBeLessThanOrEqual(FIRST_STEP + drive.steps);
  }
  for (const store of historyStores(data)) {
    const index = JSON.parse(readFileSync(join(store, "index.json"), "utf8")) as {
      entries: { object: string; size: number }[];
    };
    for (const { object, size } of index.entries) {
      expect(statSync(join(store, "objects", object)).size).toBe(size);
    }
    for (const object of shownNames(join(store, "objects"))) {
      const bytes = readFileSync(join(store, "objects", object), "utf8");
      expect(isMainVersion(bytes), `the history holds a torn ${object}`).toBe(true);
      expect(Buffer.byteLength(bytes).toString(16)).toBe(object.split("-")[1]);
    }
  }
}

/** Waits for the project to open as it should: its text shown, its card and layout read. */
async function expectOpens(orvu: Orvu): Promise<void> {
  await orvu.find(".cm-editor.cm-focused");
  await orvu.waitForText("Tides.", ".cm-content");
  const board = await orvu.call<{ cards: unknown[]; problems: unknown[] }>("research_load", {
    project: orvu.project,
  });
  expect(board).toMatchObject({ cards: [expect.anything()], problems: [] });
  await orvu.call("history_list", { project: orvu.project, path: "main.tex" });
  expect(await orvu.text("[role=alert]")).not.toMatch(/couldn't/i);
}

test(
  "killed at random moments while it saves, Orvu leaves each file whole and starts again",
  { timeout: 120_000 + KILLS * 20_000 },
  async ({ start, desktop }) => {
    console.log(`Killing Orvu ${KILLS} times; ORVU_KILL_SEED=${SEED} repeats these moments.`);
    const random = randomness(SEED);
    const folder = desktop.home.write(PROJECT, "paper");
    const data = desktop.home.environment.XDG_DATA_HOME ?? "";
    const drive: Drive = { steps: 0, typed: 0, midWrite: 0, temporaries: new Set() };

    // One clean save of each kind gives the bytes that all later versions follow.
    const first = await start({ project: folder });
    await expectOpens(first);
    await first.changeSettings({ editorMode: "source" });
    const { path, card, layout } = await loadBoard(first);
    await first.call("research_save", { project: folder, path, card });
    await first.call("research_save_layout", { project: folder, layout });
    const versions = {
      [CARD]: new Versions(readFileSync(join(folder, CARD), "utf8")),
      [LAYOUT]: new Versions(readFileSync(join(folder, LAYOUT), "utf8")),
    };
    expect(await first.quit()).toBe(0);

    for (let kill = 0; kill < KILLS; kill++) {
      const orvu = await start({ project: folder });
      await expectOpens(orvu);
      await orvu.press("Ctrl+End");
      drive.typed = readFileSync(join(folder, "main.tex"), "utf8").length - MAIN.length;
      const moment = 150 + random() * 2500;
      const driving = driveSaves(orvu, drive, random).catch(() => {
        // The program was killed in the middle of a step.
      });
      await pause(moment);
      const started = processTree(orvu.process.pid);
      await orvu.kill();
      await driving;
      expectWhole(folder, data, versions, drive);
      // The guard that outlives the program ends its children, and then itself.
      await expect.poll(() => started.filter(isRunning), { timeout: 10_000 }).toEqual([]);
    }

    console.log(
      `${drive.steps} card and layout saves sent, ${drive.typed} characters typed; ` +
        `${drive.midWrite} of ${KILLS} kills came in the middle of a write.`,
    );
    const last = await start({ project: folder });
    await expectOpens(last);
    expect(await last.quit()).toBe(0);
  },
);

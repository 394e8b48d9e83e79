import { readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import { makeReadOnly, onSmallDisk, seenBy } from "./harness/folders";
import type { Home } from "./harness/home";
import type { Orvu } from "./harness/orvu";
import { test } from "./harness/test";
import { loadBoard } from "./research-steps";

const MAIN = "\\documentclass{article}\n\\begin{document}\nTides.\n\\end{document}\n";
const CARD = "research/aaaa1111-note.md";
const PAPER = {
  "main.tex": MAIN,
  [CARD]:
    "---\nid: aaaa1111\nkind: note\ntitle: Neap\ncreated: 2026-01-02T10:00:00Z\n---\n\nLow.\n",
};
const EDITOR = ".cm-content";
const BANNER = "[role=alert]";

interface Fault {
  name: string;
  /** The program to start, or why this system can't have the fault. */
  executable: (home: Home) => Promise<string | undefined | { refused: string }>;
  /** Where the test finds a file of the project. */
  seen: (orvu: Orvu, path: string) => string;
  /** Brings the fault about, and answers what ends it. */
  begin: (orvu: Orvu, seen: (path: string) => string) => Promise<() => Promise<void>>;
  /** What the system says of it. */
  reason: RegExp;
}

/** Fills the disk that `folder` lies on, and answers what frees it. */
function fillDisk(folder: string): () => Promise<void> {
  const filler = join(folder, "filler");
  const piece = Buffer.alloc(64 * 1024, 1);
  try {
    for (;;) writeFileSync(filler, piece, { flag: "a" });
  } catch (failure) {
    if ((failure as NodeJS.ErrnoException).code !== "ENOSPC") throw failure;
  }
  // Whatever is left is less than a piece, and may still hold a small write.
  for (let count = 0; ; count++) {
    try {
      writeFileSync(join(folder, `filler-${count}`), Buffer.alloc(1024, 1));
    } catch {
      break;
    }
  }
  return async () => {
    for (const name of readdirSync(folder).filter((entry) => entry.startsWith("filler"))) {
      rmSync(join(folder, name));
    }
  };
}

const FAULTS: Fault[] = [
  {
    name: "a full disk",
    executable: (home) => onSmallDisk(home, 16 * 1024 * 1024),
    seen: (orvu, path) => seenBy(orvu.process.pid, join(orvu.project, path)),
    begin: async (_, seen) => fillDisk(seen("")),
    reason: /No space left on device \(os error 28\)/,
  },
  {
    name: "a read-only folder",
    executable: async () => undefined,
    seen: (orvu, path) => join(orvu.project, path),
    // The files themselves stay writable: only their folders stop a new file.
    begin: async (orvu) => {
      const ends = [
        await makeReadOnly(orvu.project),
        await makeReadOnly(join(orvu.project, "research")),
      ];
      return async () => void (await Promise.all(ends.map((end) => end())));
    },
    reason: /(Permission denied \(os error 13\)|Operation not permitted \(os error 1\))/,
  },
];

/** The card as the board would send it, with a new title. */
async function cardWithTitle(orvu: Orvu, title: string) {
  const { path, card } = await loadBoard(orvu);
  return { project: orvu.project, path, card: { ...card, title }, changed: ["title"] };
}

for (const fault of FAULTS) {
  test(`on ${fault.name} Orvu says why it can't save, keeps the text and saves once it can`, async ({
    start,
    desktop,
    skip,
  }) => {
    const executable = await fault.executable(desktop.home);
    if (typeof executable === "object") return skip(executable.refused);
    const orvu = await start({ project: PAPER, executable });
    const seen = (path: string) => fault.seen(orvu, path);
    const onDisk = (path: string) => readFileSync(seen(path), "utf8");
    await orvu.find(".cm-editor.cm-focused");
    await orvu.changeSettings({ editorMode: "source" });
    await orvu.press("Ctrl+End");
    await orvu.type("Ebb.\n");
    await expect.poll(() => onDisk("main.tex"), { timeout: 10_000 }).toBe(`${MAIN}Ebb.\n`);
    const savedCard = onDisk(CARD);

    const end = await fault.begin(orvu, seen);
    try {
      await orvu.type("Flow.\n");
      await orvu.waitForText("Couldn't save main.tex: ", BANNER);
      expect(await orvu.text(BANNER)).toMatch(fault.reason);
      expect(await orvu.text(BANNER)).toContain("Your changes are still here");
      expect(await orvu.text(EDITOR)).toContain("Flow.");
      const refused = await orvu
        .call("research_save", await cardWithTitle(orvu, "Spring"))
        .catch((failure: unknown) => failure);
      expect(JSON.stringify(refused)).toMatch(/Couldn't save the card/);
      expect(JSON.stringify(refused)).toMatch(fault.reason);
      expect(onDisk("main.tex")).toBe(`${MAIN}Ebb.\n`);
      expect(onDisk(CARD)).toBe(savedCard);
      expect(readdirSync(seen("")).filter((name) => !/^(\.|filler)/.test(name))).toEqual([
        "main.tex",
        "research",
      ]);
    } finally {
      await end();
    }

    await orvu.click("Try again");
    await expect.poll(() => onDisk("main.tex"), { timeout: 10_000 }).toBe(`${MAIN}Ebb.\nFlow.\n`);
    await expect.poll(() => orvu.count(BANNER)).toBe(0);
    await orvu.call("research_save", await cardWithTitle(orvu, "Spring"));
    expect(onDisk(CARD)).toMatch(/title: Spring/);
    expect(await orvu.quit()).toBe(0);
  });
}

import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Orvu } from "../tests/e2e/harness/orvu";
import { median, type Figure } from "./runner/figure";
import { withOrvu } from "./runner/program";

const LINES = 10_000;
const OPENINGS = 7;
/** More rows than the tallest window shows. */
const SCREEN_ROWS = 60;

function draft(word: string): string {
  return Array.from({ length: LINES }, (_, at) => `Line ${at} of the ${word} draft.\n`).join("");
}

/** A repository whose one big file had every line rewritten since the last commit. */
function rewrittenProject(): string {
  const folder = mkdtempSync(join(tmpdir(), "orvu-diff-"));
  const git = (...args: string[]) => execFileSync("git", args, { cwd: folder });
  writeFileSync(join(folder, "main.tex"), "\\documentclass{article}\n");
  writeFileSync(join(folder, "long.tex"), draft("first"));
  git("init", "--quiet", "--initial-branch=main");
  git("add", ".");
  git("-c", "user.name=Ada", "-c", "user.email=ada@example.org", "commit", "--quiet", "-m", "1");
  writeFileSync(join(folder, "long.tex"), draft("second"));
  return folder;
}

/** Timed in the page: from the press to the frame that shows the diff's first screen. */
function openDiff(rows: number): Promise<number> {
  const start = performance.now();
  document.querySelector<HTMLElement>('button[title="Show the changes in long.tex"]')?.click();
  return new Promise((resolve) => {
    const drawn = () => document.querySelectorAll("[role=dialog] .row").length >= rows;
    const check = () => {
      if (!drawn()) return void requestAnimationFrame(check);
      requestAnimationFrame(() => resolve(performance.now() - start));
    };
    check();
  });
}

async function* measure(orvu: Orvu): AsyncIterable<Figure> {
  await orvu.press("Ctrl+Alt+G");
  await orvu.find('button[title="Show the changes in long.tex"]');
  const times: number[] = [];
  for (let run = 0; run <= OPENINGS; run++) {
    times.push(await orvu.browser.execute(openDiff, SCREEN_ROWS));
    await orvu.press("Escape");
    await orvu.find('button[title="Show the changes in long.tex"]');
  }
  yield {
    name: `opening a diff of ${(2 * LINES).toLocaleString("en")} lines`,
    value: median(times.slice(1)),
    unit: "ms",
    target: 300,
  };
}

export default async function* (): AsyncIterable<Figure> {
  const project = rewrittenProject();
  try {
    yield* withOrvu({ project }, measure);
  } finally {
    rmSync(project, { recursive: true, force: true });
  }
}

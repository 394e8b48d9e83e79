import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as pause } from "node:timers/promises";
import type { Orvu } from "../tests/e2e/harness/orvu";
import { REPOSITORY } from "../tests/e2e/harness/paths";
import { waitFor } from "../tests/e2e/harness/wait";
import { median, medianTime, type Figure } from "./runner/figure";
import { timeKeyTill } from "./runner/keystrokes";
import { megabytesUsed } from "./runner/processes";
import { withOrvu } from "./runner/program";

const EDITED_WORD = "draft";
/** Long enough for an autosave, the build that follows it, and the next warm process. */
const PAUSE_BETWEEN_EDITS_MS = 3000;
const REBUILDS = 200;
const WARM_UP_REBUILDS = 20;

const readPaper = (name: string) => readFileSync(join(REPOSITORY, "bench/paper", name), "utf8");
const ARTICLE = { "main.tex": readPaper("main.tex"), "refs.bib": readPaper("refs.bib") };

const MORE_TOPICS = Array.from({ length: 65 }, (_, n) => `\\topic{${n}th}\n`).join("");
const THESIS = {
  ...ARTICLE,
  "main.tex": ARTICLE["main.tex"].replace("\\bibliographystyle", `${MORE_TOPICS}$&`),
};

/** Puts the cursor at the end of the line that the measurements edit. */
async function prepareTyping(orvu: Orvu): Promise<void> {
  await orvu.changeSettings({ editorMode: "source" });
  await orvu.find(".pdf-page canvas");
  await (await orvu.find(".cm-content")).$(`.cm-line*=${EDITED_WORD}`).click();
  await orvu.press("End");
}

/** The first page's painting at the key has been replaced. */
const REPAINTED = { replaced: ".pdf-page canvas" };

/**
 * Types a letter, or takes the last one away, with a real key, and answers the milliseconds from
 * the key's event to the frame that shows the first page anew.
 */
function timeKeystroke(orvu: Orvu, erase = false): Promise<number> {
  return timeKeyTill(orvu, erase ? "Backspace" : "i", REPAINTED);
}

function timeLatexmk(orvu: Orvu): Promise<number> {
  let text = ARTICLE["main.tex"];
  return medianTime(() => {
    text = text.replace(EDITED_WORD, `${EDITED_WORD}i`);
    const cwd = orvu.desktop.home.write({ ...ARTICLE, "main.tex": text }, "yardstick");
    execFileSync("latexmk", ["-pdf", "-norc", "main.tex"], { cwd, stdio: "ignore" });
  }, 5);
}

async function* measureTyping(orvu: Orvu): AsyncIterable<Figure> {
  await prepareTyping(orvu);
  const times: number[] = [];
  while (times.length < 9) {
    await pause(PAUSE_BETWEEN_EDITS_MS);
    times.push(await timeKeystroke(orvu));
  }
  const latexmk = await timeLatexmk(orvu);
  yield {
    name: "From a key's event to the frame with the page repainted",
    value: median(times),
    unit: "ms",
    target: 0.35 * latexmk,
    yardstick: `latexmk -pdf: ${Math.round(latexmk)} ms`,
  };
}

/**
 * The median over some rebuilds, since the garbage collector makes single readings swing. Every
 * other edit takes the letter before it away again, so that the document keeps its length and
 * what grows is only what the rebuilds leave behind.
 */
async function memoryWhileRebuilding(orvu: Orvu, rebuilds: number): Promise<number> {
  const readings: number[] = [];
  while (readings.length < rebuilds) {
    await timeKeystroke(orvu, readings.length % 2 === 1);
    readings.push(await waitFor("a reading", () => megabytesUsed(orvu.process.pid)));
  }
  return median(readings.slice(-WARM_UP_REBUILDS));
}

async function* measureMemory(orvu: Orvu): AsyncIterable<Figure> {
  await prepareTyping(orvu);
  const early = await memoryWhileRebuilding(orvu, 2 * WARM_UP_REBUILDS);
  const late = await memoryWhileRebuilding(orvu, REBUILDS);
  const pages = await orvu.count(".pdf-page");
  yield { name: `memory with a PDF of ${pages} pages`, value: late, unit: "MB", target: 700 };
  const growth = 100 * (late / early - 1);
  yield { name: `its growth over ${REBUILDS} rebuilds`, value: growth, unit: "%", target: 10 };
}

export default async function* (): AsyncIterable<Figure> {
  yield* withOrvu({ project: ARTICLE }, measureTyping);
  yield* withOrvu({ project: THESIS }, measureMemory);
}

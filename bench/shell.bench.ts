import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as pause } from "node:timers/promises";
import type { Orvu } from "../tests/e2e/harness/orvu";
import { median, type Figure } from "./runner/figure";
import { processTree } from "../tests/e2e/harness/processes";
import { withOrvu } from "./runner/program";

/** Timed inside the page, and in batches, since its clock counts whole milliseconds. */
async function callTime(orvu: Orvu, name: string, args: object, batch = 1): Promise<number> {
  const timeBatch = async (url: string, body: string, calls: number) => {
    const headers = { "Content-Type": "application/json" };
    const start = performance.now();
    for (let done = 0; done < calls; done++) {
      const response = await fetch(url, { method: "POST", headers, body });
      if (!response.ok) throw new Error(await response.text());
      await response.arrayBuffer();
    }
    return (performance.now() - start) / calls;
  };
  const url = `ipc://localhost/${name}`;
  const times: number[] = [];
  while (times.length < 11) {
    times.push(await orvu.browser.execute(timeBatch, url, JSON.stringify(args), batch));
  }
  return median(times);
}

/** The processor time of a process and all below it, in milliseconds. */
function processorTime(pid: number): number {
  const ticks = processTree(pid).flatMap((member) => {
    const fields = readFileSync(`/proc/${member}/stat`, "utf8").split(") ")[1].split(" ");
    return fields.slice(11, 13).map(Number);
  });
  return 10 * ticks.reduce((sum, userOrSystem) => sum + userOrSystem);
}

async function idleLoad(orvu: Orvu): Promise<number> {
  // A first start builds the guide and draws it; idle begins once its pages are on the screen
  // and the caret, the editor's and the page's below it, has stopped blinking.
  await orvu.find("section[aria-label=Preview] .pdf-page canvas");
  await orvu.find(".cm-editor.cm-caret-rests");
  const span = 5000;
  await pause(span);
  const before = processorTime(orvu.process.pid);
  await pause(span);
  return (100 * (processorTime(orvu.process.pid) - before)) / span;
}

async function* measure(orvu: Orvu): AsyncIterable<Figure> {
  // At rest means after the first build of the guide, whose TeX would count otherwise.
  await orvu.find("section[aria-label=Preview] canvas");
  yield { name: "processor use when idle", value: await idleLoad(orvu), unit: "%", target: 0.5 };
  yield {
    name: "a call with a small answer",
    value: await callTime(orvu, "documents_dir", {}, 100),
    unit: "ms",
    target: 1,
    yardstick: "a bare WebKitGTK program: 0.5 ms",
  };

  const chapters = Array.from({ length: 5000 }, (_, n) => [`part${n % 50}/${n}.tex`, "Text.\n"]);
  const project = orvu.desktop.home.write(
    {
      "main.tex": "\\documentclass{book}\n",
      "plot.pdf": new Uint8Array(5_000_000),
      ...Object.fromEntries(chapters),
    },
    "large",
  );
  yield {
    name: "a call with a 5 MB answer",
    value: await callTime(orvu, "read_figure", { project, path: "plot.pdf" }),
    unit: "ms",
    target: 100,
    yardstick: "a bare WebKitGTK program: 45 ms",
  };
  yield {
    name: "opening a project of 5,000 files",
    value: await callTime(orvu, "open_project", { path: project }),
    unit: "ms",
    target: 300,
  };
}

/** GTK reads the settings of the desktop from the system's configuration folders too. */
async function* withoutBlinking(): AsyncIterable<Figure> {
  const settings = mkdtempSync(join(tmpdir(), "orvu-bench-"));
  mkdirSync(join(settings, "gtk-3.0"));
  writeFileSync(join(settings, "gtk-3.0", "settings.ini"), "[Settings]\ngtk-cursor-blink=false\n");
  try {
    yield* withOrvu({ env: { XDG_CONFIG_DIRS: settings } }, async function* (orvu) {
      yield {
        name: "processor use when idle, the desktop's caret not blinking",
        value: await idleLoad(orvu),
        unit: "%",
        target: 0.5,
      };
    });
  } finally {
    rmSync(settings, { recursive: true, force: true });
  }
}

export default async function* (): AsyncIterable<Figure> {
  yield* withOrvu({}, measure);
  yield* withoutBlinking();
}

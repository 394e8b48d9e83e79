/**
 * Fuzzes the interface's LaTeX readers and edits with generated and cut texts, for a given time.
 *
 *   tsx fuzz/interface/run.ts [--minutes 10] [--seed N] [--group readers|blocks|edits]
 *
 * Each group runs for the given minutes. Every fault is printed once, with its text minimized;
 * the seed and the case number make the run again. The exit status is 1 when a fault was found.
 */
import { parseArgs } from "node:util";
import { Worker } from "node:worker_threads";
import { caseText } from "./inputs";
import { mixed } from "./random";
import { faultKey, HANG_MS, type Fault } from "./fault";
import type { Beat, Request } from "./worker";

/** A call still running after this long is stopped: its thread can't be interrupted otherwise. */
const STOP_MS = 10 * HANG_MS;
/** Minimizing one fault takes at most this long. */
const MINIMIZING_MS = 120_000;

interface Found {
  fault: Fault;
  number: number;
  seen: number;
}

const WORKER = new URL("./worker.ts", import.meta.url).href;

/** One worker thread and its heartbeat. */
class Runner {
  readonly beat: Beat = {
    state: new Int32Array(new SharedArrayBuffer(16)),
    since: new Float64Array(new SharedArrayBuffer(8)),
  };
  // Node gives a thread's entry file to no loader, so the entry imports the TypeScript.
  readonly worker = new Worker(
    `import("tsx/esm/api").then(({ tsImport }) => tsImport(${JSON.stringify(WORKER)}, ${JSON.stringify(WORKER)}))`,
    { eval: true, workerData: this.beat },
  );
  /** The names of each group's targets, once the worker has loaded them. */
  readonly ready: Promise<Record<string, string[]>>;

  constructor() {
    this.ready = new Promise((resolve, reject) => {
      this.worker.once("error", reject);
      this.worker.once("message", (message: { targetNames: Record<string, string[]> }) =>
        resolve(message.targetNames),
      );
    });
  }

  send(request: Request): void {
    this.worker.postMessage(request);
  }

  /** Whether the current call has run longer than `limit`. */
  stuck(limit: number): boolean {
    return this.beat.state[2] === 1 && Date.now() - this.beat.since[0] > limit;
  }

  async stop(): Promise<void> {
    await this.worker.terminate();
  }
}

const { values } = parseArgs({
  options: {
    minutes: { type: "string", default: "10" },
    seed: { type: "string" },
    group: { type: "string" },
  },
});
const seed = values.seed === undefined ? Math.floor(Math.random() * 2 ** 32) : Number(values.seed);
const minutes = Number(values.minutes);

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Runs the cases of `group` until `until`, noting each new fault; the number of cases done. */
async function runGroup(group: string, until: number, found: Map<string, Found>): Promise<number> {
  let next = 0;
  let done = 0;
  const note = (fault: Fault, number: number) => {
    const known = found.get(faultKey(fault));
    if (known) known.seen++;
    else {
      found.set(faultKey(fault), { fault, number, seen: 1 });
      console.log(`  case ${number}: ${fault.target}, ${fault.kind}: ${fault.message}`);
    }
  };
  while (Date.now() < until) {
    const runner = new Runner();
    const names = await runner.ready;
    runner.worker.on("message", (message: { type: string; fault: Fault; number: number }) => {
      if (message.type === "fault") note(message.fault, message.number);
    });
    runner.send({ type: "run", group, seed, first: next });
    while (Date.now() < until && !runner.stuck(STOP_MS)) await sleep(100);
    const stuck = runner.stuck(STOP_MS);
    const [number, index, , cases] = runner.beat.state;
    done += cases;
    await runner.stop();
    if (!stuck) break;
    const text = caseText(seed, number);
    const message = `still running after ${STOP_MS} ms`;
    const target = names[group][index];
    const hang = { group, target, message, detail: "", context: [], place: "", text };
    note({ ...hang, kind: "hang", milliseconds: STOP_MS }, number);
    next = number + 1;
  }
  return done;
}

/** Single trials in a worker of their own, which a hang replaces. */
class Prober {
  #runner: Runner | null = null;

  /** The fault of target `index` on `text`; a hang also when the call had to be stopped. */
  async probe(group: string, index: number, text: string, seed: number): Promise<Fault | null> {
    this.#runner ??= new Runner();
    const runner = this.#runner;
    await runner.ready;
    const answer = new Promise<Fault | null>((resolve) =>
      runner.worker.once("message", (message: { fault: Fault | null }) => resolve(message.fault)),
    );
    runner.send({ type: "probe", group, index, text, seed });
    const limit = 3 * HANG_MS;
    const stopped = new Promise<"stopped">((resolve) => {
      const watch = setInterval(() => {
        if (!runner.stuck(limit)) return;
        clearInterval(watch);
        resolve("stopped");
      }, 50);
      void answer.then(() => clearInterval(watch));
    });
    const outcome = await Promise.race([answer, stopped]);
    if (outcome !== "stopped") return outcome;
    this.#runner = null;
    await runner.stop();
    const message = `still running after ${limit} ms`;
    const base = { group, target: "", message, detail: "", context: [], place: "", text };
    return { ...base, kind: "hang", milliseconds: limit };
  }

  async stop(): Promise<void> {
    await this.#runner?.stop();
  }
}

/** The shortest text found in the time given that still shows the fault: chunks taken out, halving. */
async function minimized(text: string, shows: (text: string) => Promise<boolean>): Promise<string> {
  const until = Date.now() + MINIMIZING_MS;
  let current = text;
  for (let chunk = Math.max(1, current.length >> 1); chunk >= 1; chunk >>= 1) {
    for (let at = 0; at < current.length && Date.now() < until;) {
      const shorter = current.slice(0, at) + current.slice(at + chunk);
      if (await shows(shorter)) current = shorter;
      else at += chunk;
    }
  }
  return current;
}

async function report(group: string, names: string[], found: Map<string, Found>): Promise<void> {
  const prober = new Prober();
  for (const [key, { fault, number, seen }] of found) {
    const index = names.indexOf(fault.target);
    const caseSeed = mixed(seed, number);
    const shows = async (text: string) => {
      const again = await prober.probe(group, index, text, caseSeed);
      return again !== null && faultKey({ ...again, target: fault.target }) === key;
    };
    const smallest = await minimized(fault.text, shows);
    const last = await prober.probe(group, index, smallest, caseSeed);
    console.log(`\n${fault.target}: ${fault.kind}, seen ${seen} times, first in case ${number}`);
    console.log(`  ${last?.message ?? fault.message} ${last?.detail ?? fault.detail}`);
    for (const what of last?.context ?? fault.context) console.log(`  in ${what}`);
    if (last?.place) console.log(`  at ${last.place}`);
    console.log(`  text (${fault.text.length} characters, minimized): ${JSON.stringify(smallest)}`);
  }
  await prober.stop();
}

/** The names of each group's targets, from a worker that has loaded them. */
async function targetNames(): Promise<Record<string, string[]>> {
  const runner = new Runner();
  const names = await runner.ready;
  await runner.stop();
  return names;
}

console.log(`seed ${seed}, ${minutes} minutes per group`);
let faults = 0;
const names = await targetNames();
for (const group of values.group ? [values.group] : Object.keys(names)) {
  const found = new Map<string, Found>();
  const started = Date.now();
  const cases = await runGroup(group, started + minutes * 60_000, found);
  const seconds = Math.round((Date.now() - started) / 1000);
  console.log(`${group}: ${cases} cases in ${seconds} s, ${found.size} faults`);
  await report(group, names[group], found);
  faults += found.size;
}
process.exitCode = faults > 0 ? 1 : 0;

// A thread that runs the cases of one group, or single trials, while the main thread watches it.

import { fileURLToPath } from "node:url";
import { parentPort, workerData } from "node:worker_threads";
import { createServer } from "vite";
import { caseText } from "./inputs";
import { mixed } from "./random";

export type Request =
  | { type: "run"; group: string; seed: number; first: number }
  | { type: "probe"; group: string; index: number; text: string; seed: number };

/** Shared with the main thread: the case and target being run, whether one is, and since when. */
export interface Beat {
  /** [case, target, busy, cases done] */
  state: Int32Array;
  /** [the start of the current call, in ms since the epoch] */
  since: Float64Array;
}

// Loaded through Vite, so that the interface's modules import as they do in its tests.
const vite = await createServer({
  logLevel: "warn",
  server: { middlewareMode: true, ws: false, watch: null },
  optimizeDeps: { noDiscovery: true },
});
const { trial, targetNames } = (await vite.ssrLoadModule(
  fileURLToPath(new URL("./trial.ts", import.meta.url)),
)) as typeof import("./trial");

const port = parentPort!;
const beat = workerData as Beat;

async function run(group: string, seed: number, first: number): Promise<never> {
  for (let number = first; ; number++) {
    const text = caseText(seed, number);
    for (let index = 0; index < targetNames[group].length; index++) {
      beat.state[0] = number;
      beat.state[1] = index;
      beat.since[0] = Date.now();
      beat.state[2] = 1;
      const fault = trial(group, index, text, mixed(seed, number));
      beat.state[2] = 0;
      if (fault) port.postMessage({ type: "fault", fault, number });
    }
    beat.state[3]++;
    // Lets the messages out and the main thread's requests in.
    if (number % 20 === 0) await new Promise((resolve) => setImmediate(resolve));
  }
}

port.on("message", (request: Request) => {
  if (request.type === "run") void run(request.group, request.seed, request.first);
  else {
    beat.since[0] = Date.now();
    beat.state[2] = 1;
    const fault = trial(request.group, request.index, request.text, request.seed);
    beat.state[2] = 0;
    port.postMessage({ type: "probed", fault });
  }
});
port.postMessage({ type: "ready", targetNames });

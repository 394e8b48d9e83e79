// One call of one target on one text, and what went wrong with it.

import { Broken, contextOf, Slow } from "./checks";
import type { Fault } from "./fault";
import { mixed, Random } from "./random";
import { GROUPS } from "./targets";

function placeOf(failure: Error): string {
  const frames = (failure.stack ?? "").split("\n").slice(1);
  const own = frames.find((frame) => frame.includes("/src/")) ?? frames[0] ?? "";
  return own.replace(/^.*\/src\//, "").replace(/:\d+\)?$/, "");
}

/** Runs target `index` of `group` on `text`, its choices seeded by `seed`; null when all held. */
export function trial(group: string, index: number, text: string, seed: number): Fault | null {
  const target = GROUPS[group][index];
  const base = { group, target: target.name, text };
  const started = performance.now();
  try {
    target.run(text, new Random(mixed(seed, index)));
  } catch (failure) {
    const milliseconds = performance.now() - started;
    const error = failure instanceof Error ? failure : new Error(String(failure));
    return {
      ...base,
      kind: error instanceof Slow ? "hang" : error instanceof Broken ? "property" : "exception",
      message: `${error.name}: ${error.message.split("\n")[0].slice(0, 300)}`,
      detail: error instanceof Broken ? error.detail : "",
      context: contextOf(error),
      place: error instanceof Broken ? "" : placeOf(error),
      milliseconds,
    };
  }
  return null;
}

/** The names of each group's targets, in order. */
export const targetNames: Record<string, string[]> = Object.fromEntries(
  Object.entries(GROUPS).map(([name, targets]) => [name, targets.map((target) => target.name)]),
);
